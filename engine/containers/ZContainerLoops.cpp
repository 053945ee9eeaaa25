#include "ZContainerLoops.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZFieldType.h"
#include "ZMField.h"

size_t ZContainerLoops::c_kept = 0;

namespace {

// What is known of a loop: the references from outside it that its members
// held at its last count, less those released since (0: to be counted at
// the next release of a member); and how many members share this record.
struct Loop {
  uint32_t outside = 0;
  uint32_t members = 0;
};

struct Member {
  Loop* loop = nullptr;
  bool queued = false;  // to be counted once the count under way ends
};

struct Table {
  std::unordered_map<const ZContainer*, Member> members;
  // Members whose loops are to be counted once the count under way ends
  // (a count lets go of loops, which releases other members).
  std::vector<ZContainer*> queued;
};

// Never destroyed: a container may be released after this library's static
// destructors have run.
Table& TheTable() {
  static Table* const c_table = new Table;
  return *c_table;
}

thread_local bool t_counting = false;

void Leave(Member& member) {
  if (member.loop && --member.loop->members == 0) delete member.loop;
  member.loop = nullptr;
}

void Join(Member& member, Loop* loop) {
  if (member.loop == loop) return;
  Leave(member);
  member.loop = loop;
  ++loop->members;
}

// Calls single(value) with the pointer of each container field of the
// container (a reference each, or null), and array(block, elements) for
// the block of each container array (one reference to each element that is
// not null, whatever the number of fields that share the block).
template <class Single, class Array>
void ForEachReference(ZContainer* container, Single&& single, Array&& array) {
  ZContainerClass* record = container->GetContainerClass();
  const uint32_t fields = record->GetFlattenedFieldCount();
  for (uint32_t i = 0; i < fields; ++i) {
    const ZFieldDescriptor* field = record->GetEnumField(i);
    if (!field || field->GetType() != &ZFieldType::c_CtrType) continue;
    void* slot = field->FieldAddress(container);
    if (!field->IsArray()) {
      single(*static_cast<ZContainer**>(slot));
      continue;
    }
    auto* countWord = *static_cast<ZM<ZContainer*>**>(slot);
    if (!countWord || ZuvIsDefaultMField(countWord)) continue;
    ZMFData* block = ZuvMFBlockOf(countWord);
    if (block->kind == kZMFContainer) array(block, countWord->Data());
  }
}

// Counts the loop of the member: the kept containers that it reaches and
// that reach it, and the references to them from outside. A loop that
// nothing outside holds is let go of; one that is held remembers how many
// references hold it; a member in no loop is no longer kept.
void Count(Table& table, ZContainer* start) {
  // The kept containers the member reaches, and the references between
  // them (from[e] holds to[e]).
  std::unordered_map<const ZContainer*, uint32_t> at{{start, 0}};
  std::vector<ZContainer*> nodes{start};
  std::vector<uint32_t> from, to;
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    const auto reach = [&](ZContainer* target) {
      if (!target || !table.members.count(target)) return;
      const auto added = at.emplace(target, static_cast<uint32_t>(nodes.size()));
      if (added.second) nodes.push_back(target);
      from.push_back(i);
      to.push_back(added.first->second);
    };
    ForEachReference(
        nodes[i], [&](ZContainer*& value) { reach(value); },
        [&](ZMFData* block, ZContainer** elements) {
          for (uint32_t k = 0; k < block->count; ++k) reach(elements[k]);
        });
  }

  // Those that reach it back: the loop.
  const auto n = static_cast<uint32_t>(nodes.size());
  std::vector<uint32_t> first(size_t{n} + 1, 0), into(from.size());
  for (uint32_t target : to) ++first[target + 1];
  for (uint32_t k = 0; k < n; ++k) first[k + 1] += first[k];
  {
    std::vector<uint32_t> cursor(first.begin(), first.end() - 1);
    for (size_t e = 0; e < from.size(); ++e) into[cursor[to[e]]++] = from[e];
  }
  std::vector<uint8_t> inLoop(n, 0);
  std::vector<uint32_t> pending{0};
  inLoop[0] = 1;
  uint32_t members = 1;
  bool selfHeld = false;
  while (!pending.empty()) {
    const uint32_t v = pending.back();
    pending.pop_back();
    for (uint32_t e = first[v]; e < first[v + 1]; ++e) {
      const uint32_t holder = into[e];
      if (holder == 0 && v == 0) selfHeld = true;
      if (inLoop[holder]) continue;
      inLoop[holder] = 1;
      ++members;
      pending.push_back(holder);
    }
  }
  if (members == 1 && !selfHeld) {
    const auto found = table.members.find(start);
    Leave(found->second);
    table.members.erase(found);
    return;
  }

  // The references the members hold to each other. An array block counts
  // only when members' fields hold every share of it.
  const auto member = [&](const ZContainer* c) -> int64_t {
    const auto found = c ? at.find(c) : at.end();
    return found != at.end() && inLoop[found->second] ? int64_t{found->second} : -1;
  };
  std::vector<uint32_t> inside(n, 0);
  std::unordered_map<ZMFData*, uint32_t> sharers;
  for (uint32_t i = 0; i < n; ++i) {
    if (!inLoop[i]) continue;
    ForEachReference(
        nodes[i],
        [&](ZContainer*& value) {
          const int64_t k = member(value);
          if (k >= 0) ++inside[k];
        },
        [&](ZMFData* block, ZContainer**) { ++sharers[block]; });
  }
  const auto wholly = [&](ZMFData* block) {
    const auto found = sharers.find(block);
    return found != sharers.end() && found->second == block->share;
  };
  for (const auto& [block, count] : sharers) {
    if (count != block->share) continue;
    auto* elements = reinterpret_cast<ZM<ZContainer*>*>(&block->count)->Data();
    for (uint32_t k = 0; k < block->count; ++k) {
      const int64_t m = member(elements[k]);
      if (m >= 0) ++inside[m];
    }
  }
  uint64_t outside = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (!inLoop[i]) continue;
    const uint32_t count = nodes[i]->GetRefCount();
    // More references inside than the count: something holds one without
    // counting it; the loop is left alone.
    outside += count >= inside[i] ? count - inside[i] : 1;
  }

  if (outside > 0) {
    auto* loop = new Loop;
    loop->outside = static_cast<uint32_t>(std::min<uint64_t>(outside, 0xFFFFFFFFu));
    for (uint32_t i = 0; i < n; ++i)
      if (inLoop[i]) Join(table.members.find(nodes[i])->second, loop);
    return;
  }

  // Nothing outside holds the loop: its members are no longer kept, drop
  // the references they hold to each other, and go as those are released.
  for (uint32_t i = 0; i < n; ++i) {
    if (!inLoop[i]) continue;
    const auto found = table.members.find(nodes[i]);
    Leave(found->second);
    table.members.erase(found);
  }
  std::vector<ZContainer*> held;
  for (uint32_t i = 0; i < n; ++i) {
    if (!inLoop[i]) continue;
    ForEachReference(
        nodes[i],
        [&](ZContainer*& value) {
          if (member(value) < 0) return;
          held.push_back(value);
          value = nullptr;
        },
        [&](ZMFData* block, ZContainer** elements) {
          if (!wholly(block)) return;
          for (uint32_t k = 0; k < block->count; ++k) {
            if (member(elements[k]) < 0) continue;
            held.push_back(elements[k]);
            elements[k] = nullptr;
          }
        });
  }
  for (ZContainer* reference : held) reference->Release();
}

}  // namespace

void ZContainerLoops::Keep(ZContainer* const* members, uint32_t count) {
  if (!members || count == 0) return;
  Table& table = TheTable();
  auto* loop = new Loop;
  for (uint32_t i = 0; i < count; ++i)
    if (members[i]) Join(table.members[members[i]], loop);
  if (loop->members == 0) delete loop;
  c_kept = table.members.size();
}

bool ZContainerLoops::IsKept(const ZContainer* container) {
  return c_kept != 0 && TheTable().members.count(container) != 0;
}

void ZContainerLoops::Released(ZContainer* container) {
  Table& table = TheTable();
  const auto found = table.members.find(container);
  if (found == table.members.end()) return;
  Loop* loop = found->second.loop;
  if (loop->outside > 1) {
    --loop->outside;
    return;
  }
  loop->outside = 0;
  if (!found->second.queued) {
    found->second.queued = true;
    table.queued.push_back(container);
  }
  if (t_counting) return;
  t_counting = true;
  while (!table.queued.empty()) {
    ZContainer* next = table.queued.back();
    table.queued.pop_back();
    // One destroyed since, or counted with a member queued before it, is
    // passed over.
    const auto member = table.members.find(next);
    if (member == table.members.end() || !member->second.queued) continue;
    member->second.queued = false;
    if (member->second.loop->outside != 0) continue;
    Count(table, next);
  }
  t_counting = false;
  c_kept = table.members.size();
}

void ZContainerLoops::Forget(const ZContainer* container) {
  Table& table = TheTable();
  const auto found = table.members.find(container);
  if (found == table.members.end()) return;
  Leave(found->second);
  table.members.erase(found);
  c_kept = table.members.size();
}

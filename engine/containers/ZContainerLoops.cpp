#include "ZContainerLoops.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZFieldType.h"
#include "ZMField.h"

size_t ZContainerLoops::c_entries = 0;
size_t ZContainerLoops::c_watched = 0;
size_t ZContainerLoops::c_orphans = 0;

// The table and the counts, with access to the figures the header reads.
struct ZContainerLoopsState {
  // A watched container whose count must be counted at its next release.
  static constexpr uint32_t kAtNextRelease = 0xFFFFFFFFu;

  struct Entry {
    uint32_t back = 0;       // references back up the graph that name it
    uint32_t threshold = 0;  // watched: counted when its count falls to this or below
    bool watched = false;
    bool queued = false;  // to be counted once the count under way ends
    // Held by nothing but references back up, from outside what it reaches:
    // what is put below it may close a loop through them.
    bool orphan = false;
  };
  using Entries = std::unordered_map<const ZContainer*, Entry>;

  struct Table {
    Entries entries;
    std::vector<ZContainer*> queued;
  };

  // Never destroyed: a container may be released after this library's
  // static destructors have run.
  static Table& TheTable() {
    static Table* const c_table = new Table;
    return *c_table;
  }

  static void Sync(const Table& table) { ZContainerLoops::c_entries = table.entries.size(); }

  static void Watch(Entry& entry, uint32_t threshold) {
    if (!entry.watched) ++ZContainerLoops::c_watched;
    entry.watched = true;
    entry.threshold = threshold;
  }

  static void SetOrphan(Entry& entry, bool orphan) {
    if (entry.orphan != orphan) orphan ? ++ZContainerLoops::c_orphans : --ZContainerLoops::c_orphans;
    entry.orphan = orphan;
  }

  // Drops the entry's watch, and the entry when nothing is left of it.
  static void Unwatch(Table& table, Entries::iterator found) {
    Entry& entry = found->second;
    if (entry.watched) --ZContainerLoops::c_watched;
    entry.watched = false;
    SetOrphan(entry, false);
    DropIfEmpty(table, found);
  }

  static void DropIfEmpty(Table& table, Entries::iterator found) {
    const Entry& entry = found->second;
    if (entry.back == 0 && !entry.watched && !entry.queued) table.entries.erase(found);
  }

  static void Erase(Table& table, Entries::iterator found) {
    if (found->second.watched) --ZContainerLoops::c_watched;
    SetOrphan(found->second, false);
    table.entries.erase(found);
  }

  // Whether the container's count calls for a count of what it reaches:
  // held by no more than the references back up that name it, or, watched,
  // fallen to its threshold.
  static bool Due(const ZContainer* container, const Entry& entry) {
    const uint32_t count = container->GetRefCount();
    return entry.watched ? count <= entry.threshold : entry.back != 0 && count <= entry.back;
  }

  static void Queue(Table& table, ZContainer* container, Entry& entry) {
    if (entry.queued) return;
    entry.queued = true;
    table.queued.push_back(container);
  }

  static void Run(Table& table);
  static void Count(Table& table, ZContainer* start);
};

namespace {

using State = ZContainerLoopsState;

thread_local bool t_counting = false;
thread_local uint32_t t_batches = 0;

// Calls single(value) with the pointer of each container field of the
// container (a reference each, or null), and array(block) for the block of
// each container array (one reference to each element that is not null,
// whatever the number of fields that share the block).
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
    if (ZuvIsContainerKind(block->kind)) array(block);
  }
}

ZContainer** ElementsOf(ZMFData* block) {
  return reinterpret_cast<ZM<ZContainer*>*>(&block->count)->Data();
}

// What a container reaches through its container fields and arrays: the
// containers and the array blocks (nodes), and the references between them
// (from holder to held: a container to what its fields hold and to its
// blocks, a block to its elements).
struct Reach {
  struct Node {
    ZContainer* container;  // or null for a block
    ZMFData* block;
    uint32_t sharers;  // a block's: the fields of the nodes that hold it
  };
  std::vector<Node> nodes;
  std::unordered_map<const void*, uint32_t> index;
  std::vector<uint32_t> from, to;

  uint32_t Add(ZContainer* container, ZMFData* block) {
    const void* key = container ? static_cast<const void*>(container) : block;
    const auto added = index.emplace(key, static_cast<uint32_t>(nodes.size()));
    if (added.second) nodes.push_back(Node{container, block, 0});
    return added.first->second;
  }
  void Link(uint32_t holder, uint32_t held) {
    from.push_back(holder);
    to.push_back(held);
  }

  explicit Reach(ZContainer* start) {
    Add(start, nullptr);
    for (uint32_t i = 0; i < nodes.size(); ++i) {
      if (ZContainer* container = nodes[i].container) {
        ForEachReference(
            container,
            [&](ZContainer*& value) {
              if (value) Link(i, Add(value, nullptr));
            },
            [&](ZMFData* block) {
              const uint32_t b = Add(nullptr, block);
              ++nodes[b].sharers;
              Link(i, b);
            });
      } else {
        ZMFData* block = nodes[i].block;
        ZContainer** elements = ElementsOf(block);
        for (uint32_t k = 0; k < block->count; ++k)
          if (elements[k]) Link(i, Add(elements[k], nullptr));
      }
    }
  }

  // Whether every share of the block is held by the fields of the nodes.
  bool Wholly(uint32_t b) const { return nodes[b].sharers >= nodes[b].block->share; }

  // The references as lists by node: out of it (forward) or into it.
  void Lists(bool forward, std::vector<uint32_t>& first, std::vector<uint32_t>& list) const {
    const auto n = static_cast<uint32_t>(nodes.size());
    const std::vector<uint32_t>& key = forward ? from : to;
    const std::vector<uint32_t>& value = forward ? to : from;
    first.assign(size_t{n} + 1, 0);
    for (uint32_t k : key) ++first[k + 1];
    for (uint32_t k = 0; k < n; ++k) first[k + 1] += first[k];
    list.resize(key.size());
    std::vector<uint32_t> cursor(first.begin(), first.end() - 1);
    for (size_t e = 0; e < key.size(); ++e) list[cursor[key[e]]++] = value[e];
  }
};

// The nodes on a loop among those marked `in` (strongly connected with
// another, or holding themselves), found without recursion.
std::vector<uint8_t> OnLoops(const Reach& reach, const std::vector<uint8_t>& in,
                             const std::vector<uint32_t>& first,
                             const std::vector<uint32_t>& out) {
  const auto n = static_cast<uint32_t>(reach.nodes.size());
  constexpr uint32_t kNone = 0xFFFFFFFFu;
  std::vector<uint32_t> order(n, 0), low(n, 0), part(n, kNone), size;
  std::vector<uint32_t> open;
  std::vector<uint8_t> selfHeld(n, 0);
  struct Step {
    uint32_t node;
    uint32_t next;
  };
  std::vector<Step> path;
  uint32_t counter = 0;
  for (uint32_t root = 0; root < n; ++root) {
    if (!in[root] || order[root] != 0) continue;
    order[root] = low[root] = ++counter;
    open.push_back(root);
    path.push_back(Step{root, first[root]});
    while (!path.empty()) {
      const uint32_t v = path.back().node;
      if (path.back().next < first[v + 1]) {
        const uint32_t w = out[path.back().next++];
        if (!in[w]) continue;
        if (w == v) selfHeld[v] = 1;
        if (order[w] == 0) {
          order[w] = low[w] = ++counter;
          open.push_back(w);
          path.push_back(Step{w, first[w]});
        } else if (part[w] == kNone) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      path.pop_back();
      if (!path.empty()) low[path.back().node] = std::min(low[path.back().node], low[v]);
      if (low[v] != order[v]) continue;
      const auto id = static_cast<uint32_t>(size.size());
      size.push_back(0);
      uint32_t w = 0;
      do {
        w = open.back();
        open.pop_back();
        part[w] = id;
        ++size[id];
      } while (w != v);
    }
  }
  std::vector<uint8_t> onLoop(n, 0);
  for (uint32_t v = 0; v < n; ++v)
    if (in[v] && (selfHeld[v] || size[part[v]] > 1)) onLoop[v] = 1;
  return onLoop;
}

}  // namespace

// Counts what the container reaches: the references its nodes hold to each
// other against their reference counts. A node held from outside (more
// references than those inside, or an array shared with a field outside)
// keeps what it reaches; what nothing outside keeps drops its references to
// each other and goes. What is kept and leads to a loop is watched.
void ZContainerLoopsState::Count(Table& table, ZContainer* start) {
  const Reach reach(start);
  const auto n = static_cast<uint32_t>(reach.nodes.size());
  const auto isBlock = [&](uint32_t v) { return reach.nodes[v].container == nullptr; };

  // The references to each container from inside, and the holds from
  // outside of each node.
  std::vector<uint32_t> inside(n, 0);
  for (size_t e = 0; e < reach.from.size(); ++e) {
    const uint32_t holder = reach.from[e], held = reach.to[e];
    if (isBlock(held)) continue;
    if (!isBlock(holder) || reach.Wholly(holder)) ++inside[held];
  }
  std::vector<uint8_t> outside(n, 0);
  for (uint32_t v = 0; v < n; ++v)
    outside[v] = isBlock(v) ? !reach.Wholly(v)
                            // More references inside than the count: something
                            // holds one without counting it; it is kept.
                            : reach.nodes[v].container->GetRefCount() != inside[v];

  // What the holds from outside keep.
  std::vector<uint32_t> first, out;
  reach.Lists(true, first, out);
  std::vector<uint8_t> kept(outside);
  std::vector<uint32_t> pending;
  for (uint32_t v = 0; v < n; ++v)
    if (kept[v]) pending.push_back(v);
  while (!pending.empty()) {
    const uint32_t v = pending.back();
    pending.pop_back();
    for (uint32_t e = first[v]; e < first[v + 1]; ++e)
      if (!kept[out[e]]) {
        kept[out[e]] = 1;
        pending.push_back(out[e]);
      }
  }

  // The references each kept container loses when what goes lets go.
  std::vector<uint32_t> lost(n, 0);
  for (size_t e = 0; e < reach.from.size(); ++e)
    if (!kept[reach.from[e]] && !isBlock(reach.to[e])) ++lost[reach.to[e]];

  // What is kept and leads to a loop is watched: counted again when its
  // count falls to its references from inside that stay (all its holds
  // from outside gone), or below where it is (one held from inside only).
  std::vector<uint8_t> onLoop = OnLoops(reach, kept, first, out);
  std::vector<uint32_t> firstIn, in;
  reach.Lists(false, firstIn, in);
  std::vector<uint8_t> leads(onLoop);
  for (uint32_t v = 0; v < n; ++v)
    if (leads[v]) pending.push_back(v);
  while (!pending.empty()) {
    const uint32_t v = pending.back();
    pending.pop_back();
    for (uint32_t e = firstIn[v]; e < firstIn[v + 1]; ++e) {
      const uint32_t holder = in[e];
      if (!kept[holder] || leads[holder]) continue;
      leads[holder] = 1;
      pending.push_back(holder);
    }
  }
  for (uint32_t v = 0; v < n; ++v) {
    ZContainer* container = reach.nodes[v].container;
    if (!container || !kept[v]) continue;
    auto found = table.entries.find(container);
    const int64_t count = int64_t{container->GetRefCount()} - lost[v];
    // Kept by references back up alone, from outside: watched, counted
    // again at a release below where it is, and what is stored in an array
    // meanwhile likewise (it may be put below it, closing a loop).
    const bool orphan = v == 0 && !leads[v] && found != table.entries.end() &&
                        count <= int64_t{found->second.back};
    if (!leads[v] && !orphan) {
      if (found != table.entries.end()) Unwatch(table, found);
      continue;
    }
    const int64_t stays = int64_t{inside[v]} - lost[v];
    const int64_t threshold = std::max<int64_t>(0, std::min(stays, count - 1));
    if (found == table.entries.end()) found = table.entries.emplace(container, Entry{}).first;
    Watch(found->second, static_cast<uint32_t>(orphan ? std::max<int64_t>(0, count - 1) : threshold));
    SetOrphan(found->second, orphan);
  }

  // What nothing outside keeps: no longer counted, its references to each
  // other dropped, released once all are dropped.
  const auto goes = [&](const ZContainer* container) {
    if (!container) return false;
    const auto found = reach.index.find(container);
    return found != reach.index.end() && !kept[found->second];
  };
  std::vector<ZContainer*> held;
  for (uint32_t v = 0; v < n; ++v) {
    ZContainer* container = reach.nodes[v].container;
    if (!container || kept[v]) continue;
    const auto found = table.entries.find(container);
    if (found != table.entries.end()) Erase(table, found);
  }
  for (uint32_t v = 0; v < n; ++v) {
    ZContainer* container = reach.nodes[v].container;
    if (!container || kept[v]) continue;
    ForEachReference(
        container,
        [&](ZContainer*& value) {
          if (!goes(value)) return;
          held.push_back(value);
          value = nullptr;
        },
        [&](ZMFData* block) {
          // A block that a kept field shares keeps its elements.
          if (kept[reach.index.at(block)]) return;
          ZContainer** elements = ElementsOf(block);
          for (uint32_t k = 0; k < block->count; ++k) {
            if (!goes(elements[k])) continue;
            held.push_back(elements[k]);
            elements[k] = nullptr;
          }
        });
  }
  Sync(table);
  for (ZContainer* reference : held) reference->Release();
}

void ZContainerLoopsState::Run(Table& table) {
  if (t_counting || t_batches != 0) return;
  t_counting = true;
  while (!table.queued.empty()) {
    ZContainer* next = table.queued.back();
    table.queued.pop_back();
    // One destroyed since is passed over; one held again since is left.
    auto found = table.entries.find(next);
    if (found == table.entries.end() || !found->second.queued) continue;
    found->second.queued = false;
    if (Due(next, found->second)) {
      Count(table, next);
      found = table.entries.find(next);
      if (found == table.entries.end()) continue;
    }
    DropIfEmpty(table, found);
  }
  t_counting = false;
  Sync(table);
}

void ZContainerLoops::BackReferenceTaken(ZContainer* container) {
  State::Table& table = State::TheTable();
  State::Entry& entry = table.entries[container];
  ++entry.back;
  // A new reference back up may close a loop through a watched container.
  if (entry.watched) entry.threshold = State::kAtNextRelease;
  State::Sync(table);
}

void ZContainerLoops::BackReferenceDropped(ZContainer* container) {
  State::Table& table = State::TheTable();
  const auto found = table.entries.find(container);
  if (found == table.entries.end()) return;
  if (found->second.back != 0) --found->second.back;
  State::DropIfEmpty(table, found);
  State::Sync(table);
}

void ZContainerLoops::ReferenceStored(ZContainer* container) {
  State::Table& table = State::TheTable();
  auto found = table.entries.find(container);
  if (found != table.entries.end() && found->second.orphan) {
    // Held from below an array now: an orphan no more.
    if (container->GetRefCount() > found->second.back) State::Unwatch(table, found);
    return;
  }
  if (found != table.entries.end() && found->second.watched) {
    found->second.threshold = State::kAtNextRelease;
    return;
  }
  // While a container is held by references back up alone, what is stored
  // may be put below it: counted at its next release below where it is.
  if (c_orphans == 0) return;
  if (found == table.entries.end()) found = table.entries.emplace(container, State::Entry{}).first;
  State::Watch(found->second, container->GetRefCount() - 1u);
  State::Sync(table);
}

void ZContainerLoops::SharedBlockReleased(const ZMFData* block) {
  if (!Any()) return;
  State::Table& table = State::TheTable();
  ZContainer** elements = ElementsOf(const_cast<ZMFData*>(block));
  for (uint32_t k = 0; k < block->count; ++k) {
    const auto found = elements[k] ? table.entries.find(elements[k]) : table.entries.end();
    if (found == table.entries.end()) continue;
    // A watched container may have been held through the share that went.
    if (found->second.watched) found->second.threshold = State::kAtNextRelease;
    if (State::Due(elements[k], found->second)) State::Queue(table, elements[k], found->second);
  }
  State::Run(table);
}

void ZContainerLoops::Released(ZContainer* container) {
  State::Table& table = State::TheTable();
  const auto found = table.entries.find(container);
  if (found == table.entries.end() || !State::Due(container, found->second)) return;
  State::Queue(table, container, found->second);
  State::Run(table);
}

void ZContainerLoops::Forget(const ZContainer* container) {
  State::Table& table = State::TheTable();
  const auto found = table.entries.find(container);
  if (found == table.entries.end()) return;
  State::Erase(table, found);
  State::Sync(table);
}

ZContainerLoops::Batch::Batch() { ++t_batches; }

ZContainerLoops::Batch::~Batch() {
  if (--t_batches == 0 && !t_counting) {
    State::Table& table = State::TheTable();
    if (!table.queued.empty()) State::Run(table);
  }
}

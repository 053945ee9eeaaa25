#include "ZContainerLoops.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <vector>

#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZFieldType.h"
#include "ZMField.h"

uint8_t ZContainerLoops::c_watch = 0;
size_t ZContainerLoops::c_backBlocks = 0;
size_t ZContainerLoops::c_noted = 0;
uint32_t ZContainerLoops::c_made = 0;
size_t ZContainerLoops::c_bound = kLeastBound;
size_t ZContainerLoops::c_walks = 0;

namespace {

// An open-addressing table keyed by pointers (linear probing, removal by
// shifting the entries after back), each key with a 32-bit value: the
// registry of blocks of references back up the graph and a walk's index of
// its nodes. A lookup is a few loads, and the table allocates only when it
// grows or shrinks: it shrinks when an erase leaves it less than an eighth
// full, so that its room (what a walk over its keys reads, and its memory)
// follows what it holds, not what it once held.
class PointerTable {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  PointerTable() { Reset(); }

  size_t Size() const { return m_size; }
  size_t Room() const { return m_slots.size(); }

  // Room for that many entries without growing. A table filled with the
  // keys of another in that one's slot order (sorted by hash) must have it
  // first: grown on the way, its first keys would all lie at its start and
  // each insert would walk every one of them.
  void Reserve(size_t entries) {
    if (entries * 2 > m_slots.size()) Rehash(std::bit_ceil(entries * 2));
  }

  // The key's value, kNone when it is absent.
  uint32_t Find(const void* key) const {
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      if (m_slots[i].key == key) return m_slots[i].value;
      if (!m_slots[i].key) return kNone;
    }
  }

  // Adds the key with the value unless it is there; the key's value.
  uint32_t Insert(const void* key, uint32_t value) {
    if ((m_size + 1) * 2 > m_slots.size()) Grow();
    size_t i = Home(key);
    for (; m_slots[i].key; i = (i + 1) & Mask())
      if (m_slots[i].key == key) return m_slots[i].value;
    m_slots[i] = Slot{key, value};
    ++m_size;
    return value;
  }

  // Whether the key was there.
  bool Erase(const void* key) {
    size_t hole = Home(key);
    for (;; hole = (hole + 1) & Mask()) {
      if (!m_slots[hole].key) return false;
      if (m_slots[hole].key == key) break;
    }
    // Each entry after the hole whose probe passed over it moves into it.
    for (size_t i = (hole + 1) & Mask(); m_slots[i].key; i = (i + 1) & Mask()) {
      if (((i - Home(m_slots[i].key)) & Mask()) < ((i - hole) & Mask())) continue;
      m_slots[hole] = m_slots[i];
      hole = i;
    }
    m_slots[hole] = Slot{};
    --m_size;
    // To a quarter full at most: growing again takes as many inserts as
    // there are entries, so that neither way is paid for twice in a row.
    if (m_slots.size() > kFirstRoom && m_size * 8 < m_slots.size())
      Rehash(std::max(kFirstRoom, std::bit_ceil(m_size * 4)));
    return true;
  }

  // Empty, with the room of a new table (a large one's memory goes).
  void Reset() {
    std::vector<Slot>(kFirstRoom).swap(m_slots);
    m_shift = 64 - kFirstBits;
    m_size = 0;
  }

  template <class Fn>
  void ForEachKey(Fn&& fn) const {
    for (const Slot& slot : m_slots)
      if (slot.key) fn(slot.key);
  }

 private:
  struct Slot {
    const void* key = nullptr;
    uint32_t value = 0;
  };
  static constexpr unsigned kFirstBits = 6;
  static constexpr size_t kFirstRoom = size_t{1} << kFirstBits;

  size_t Mask() const { return m_slots.size() - 1; }
  // Every bit of the address mixed into the top bits (the finaliser of
  // MurmurHash3): containers of one class lie in a row a fixed stride
  // apart, and a plain product of such addresses left runs of them in
  // neighbouring slots, which linear probing then walked.
  size_t Home(const void* key) const {
    uint64_t h = reinterpret_cast<uintptr_t>(key);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<size_t>(h >> m_shift);
  }

  void Grow() { Rehash(m_slots.size() * 2); }

  // Every entry moved into a table of `room` slots (a power of two, at least
  // twice the entries).
  void Rehash(size_t room) {
    std::vector<Slot> old(room);
    old.swap(m_slots);
    m_shift = 64 - static_cast<unsigned>(std::countr_zero(room));
    m_size = 0;
    for (const Slot& slot : old)
      if (slot.key) Insert(slot.key, slot.value);
  }

  std::vector<Slot> m_slots;
  unsigned m_shift = 64;
  size_t m_size = 0;
};

// The blocks of references back up the graph that live. Never destroyed: a
// block may be freed after this library's static destructors have run.
PointerTable& BackBlocks() {
  static PointerTable* const c_blocks = new PointerTable;
  return *c_blocks;
}

bool c_collecting = false;
size_t c_lastWalked = 0;
bool c_boundFixed = false;
// The bound the engine chose (what the last collection kept, at least
// kLeastBound), which c_bound holds unless a program fixed it. Back to
// kLeastBound once nothing is tracked: what that collection kept is gone.
size_t c_engineBound = ZContainerLoops::kLeastBound;

// Where a class keeps its references to containers: the offsets of its
// single container fields and of its container arrays.
struct Layout {
  const ZContainerClass* record = nullptr;
  std::vector<uint32_t> singles, arrays;
};

// The layouts of the classes a collection meets, each read from the class's
// field descriptors once (a walk meets few classes and many containers).
class Layouts {
 public:
  const Layout& Of(ZContainer* container) {
    const ZContainerClass* record = container->GetContainerClass();
    if (m_last && m_last->record == record) return *m_last;
    for (Layout& layout : m_layouts)
      if (layout.record == record) return *(m_last = &layout);
    Layout& layout = m_layouts.emplace_back();
    layout.record = record;
    const uint32_t fields = record->GetFlattenedFieldCount();
    for (uint32_t i = 0; i < fields; ++i) {
      const ZFieldDescriptor* field = record->GetEnumField(i);
      if (!field || field->GetType() != &ZFieldType::c_CtrType) continue;
      (field->IsArray() ? layout.arrays : layout.singles).push_back(field->GetOffset());
    }
    return *(m_last = &layout);
  }

 private:
  std::deque<Layout> m_layouts;
  Layout* m_last = nullptr;
};

// Calls single(slot) with the slot of each container field of the container
// (a counted reference, or null), and array(block) with the block of each of
// its container arrays (a counted reference to each element that is not
// null, whatever the number of fields that share the block).
template <class Single, class Array>
void ForEachReference(Layouts& layouts, ZContainer* container, Single&& single, Array&& array) {
  const Layout& layout = layouts.Of(container);
  char* base = reinterpret_cast<char*>(container);
  for (uint32_t offset : layout.singles) single(*reinterpret_cast<ZContainer**>(base + offset));
  for (uint32_t offset : layout.arrays) {
    auto* countWord = *reinterpret_cast<ZM<ZContainer*>**>(base + offset);
    if (!countWord || ZuvIsDefaultMField(countWord)) continue;
    ZMFData* block = ZuvMFBlockOf(countWord);
    if (ZuvIsContainerKind(block->kind)) array(block);
  }
}

ZContainer** ElementsOf(ZMFData* block) {
  return reinterpret_cast<ZM<ZContainer*>*>(&block->count)->Data();
}

// What the walk's first blocks reach: the containers and array blocks
// (nodes), each with its count (a block's is its share count) less the
// references to it found among the nodes, and the references out of each
// node.
struct Walk {
  Layouts layouts;
  PointerTable index;
  std::vector<void*> nodes;
  std::vector<uint8_t> blocks;  // whether the node is a block
  std::vector<int64_t> outside;
  std::vector<uint32_t> first;  // the references out of node v: to[first[v]] .. to[first[v + 1] - 1]
  std::vector<uint32_t> to;

  uint32_t Add(void* node, bool block) {
    const auto next = static_cast<uint32_t>(nodes.size());
    const uint32_t at = index.Insert(node, next);
    if (at != next) return at;
    nodes.push_back(node);
    blocks.push_back(block);
    outside.push_back(block ? int64_t{static_cast<ZMFData*>(node)->share}
                            : int64_t{static_cast<ZContainer*>(node)->GetRefCount()});
    return at;
  }

  void Link(uint32_t held) {
    to.push_back(held);
    --outside[held];
  }

  // Walks breadth first: the references out of each node are listed when the
  // node's turn comes, so that they lie together.
  void Run() {
    for (uint32_t v = 0; v < nodes.size(); ++v) {
      first.push_back(static_cast<uint32_t>(to.size()));
      if (blocks[v]) {
        auto* block = static_cast<ZMFData*>(nodes[v]);
        ZContainer** elements = ElementsOf(block);
        for (uint32_t k = 0; k < block->count; ++k)
          if (elements[k]) Link(Add(elements[k], false));
        continue;
      }
      ForEachReference(
          layouts, static_cast<ZContainer*>(nodes[v]),
          [&](ZContainer* value) {
            if (value) Link(Add(value, false));
          },
          [&](ZMFData* block) { Link(Add(block, true)); });
    }
    first.push_back(static_cast<uint32_t>(to.size()));
  }

  // What a hold from outside keeps: a node whose count is not all references
  // from the nodes (more, or fewer: a reference the walk saw that its holder
  // does not count), and everything such a node reaches.
  std::vector<uint8_t> Kept() const {
    std::vector<uint8_t> kept(nodes.size(), 0);
    std::vector<uint32_t> pending;
    for (uint32_t v = 0; v < nodes.size(); ++v)
      if (outside[v] != 0) {
        kept[v] = 1;
        pending.push_back(v);
      }
    while (!pending.empty()) {
      const uint32_t v = pending.back();
      pending.pop_back();
      for (uint32_t e = first[v]; e < first[v + 1]; ++e)
        if (!kept[to[e]]) {
          kept[to[e]] = 1;
          pending.push_back(to[e]);
        }
    }
    return kept;
  }
};

// A collection letting go of what it found: the references from what goes
// to what stays, which the walk saw, go with what goes. A release of
// something that stays beyond those (a reference the walk does not see,
// held by what goes, such as an interface field) may leave a loop that
// stayed held by nothing any more: the collection runs again.
struct LetGo {
  const Walk& walk;
  const std::vector<uint8_t>& kept;
  std::vector<uint32_t> seen;  // per node kept: the references to it from what goes
  bool again = false;

  LetGo(const Walk& w, const std::vector<uint8_t>& k) : walk(w), kept(k), seen(w.nodes.size(), 0) {
    for (uint32_t v = 0; v < walk.nodes.size(); ++v) {
      if (kept[v]) continue;
      for (uint32_t e = walk.first[v]; e < walk.first[v + 1]; ++e)
        if (kept[walk.to[e]]) ++seen[walk.to[e]];
    }
  }

  // A container or block lost a holder and lives on.
  void Lost(const void* node) {
    const uint32_t v = walk.index.Find(node);
    if (v == PointerTable::kNone || !kept[v]) return;  // goes, or out of every loop
    if (seen[v] != 0) {
      --seen[v];
    } else {
      again = true;
    }
  }
};

LetGo* c_letGo = nullptr;

}  // namespace

void ZContainerLoops::Rewatch() {
  c_watch = c_backBlocks == 0 ? 0 : static_cast<uint8_t>(kWatching | (Due() ? kDueNow : 0));
}

void ZContainerLoops::BackBlockMade(ZMFData* block) {
  PointerTable& blocks = BackBlocks();
  blocks.Insert(block, 0);
  c_backBlocks = blocks.Size();
  Rewatch();
  Count();
}

void ZContainerLoops::BackBlockMoved(ZMFData* from, ZMFData* to) {
  PointerTable& blocks = BackBlocks();
  if (!blocks.Erase(from)) return;
  blocks.Insert(to, 0);
}

void ZContainerLoops::BackBlockFreed(ZMFData* block) {
  PointerTable& blocks = BackBlocks();
  if (!blocks.Erase(block)) return;
  c_backBlocks = blocks.Size();
  // No loop through a reference back up the graph can be left: what was
  // noted needs no collection, and the bound sized by what the last
  // collection kept goes with what it kept.
  if (c_backBlocks == 0) {
    c_noted = 0;
    blocks.Reset();
    c_engineBound = kLeastBound;
    if (!c_boundFixed) c_bound = kLeastBound;
  }
  Rewatch();
}

bool ZContainerLoops::Released(ZContainer* container) {
  if (c_collecting) {
    if (c_letGo) c_letGo->Lost(container);
    return false;
  }
  if (!container->IsNoted()) {
    container->SetNoted(true);
    ++c_noted;
  }
  if (c_noted <= c_bound) return false;
  Rewatch();
  return c_walks == 0;
}

void ZContainerLoops::SharedBlockReleased(ZMFData* block) {
  if (c_collecting) {
    if (c_letGo) c_letGo->Lost(block);
    return;
  }
  Count();
}

ZContainerLoops::WalkScope::~WalkScope() {
  if (--c_walks == 0 && Due()) Collect();
}

void ZContainerLoops::FixBound(size_t bound) {
  c_bound = bound;
  c_boundFixed = true;
  Rewatch();
}

void ZContainerLoops::UnfixBound() {
  c_boundFixed = false;
  c_bound = c_engineBound;
  Rewatch();
}

size_t ZContainerLoops::LastWalked() { return c_lastWalked; }

size_t ZContainerLoops::RegistryRoom() { return BackBlocks().Room(); }

size_t ZContainerLoops::Collect() {
  if (c_collecting || c_walks != 0 || !Tracking()) return 0;
  c_collecting = true;
  size_t gone = 0;
  for (bool again = true; again && Tracking();) {
    Walk walk;
    walk.index.Reserve(BackBlocks().Size());
    BackBlocks().ForEachKey([&](const void* key) {
      auto* block = const_cast<ZMFData*>(static_cast<const ZMFData*>(key));
      walk.Add(block, true);
    });
    walk.Run();
    const std::vector<uint8_t> kept = walk.Kept();

    // What goes drops its references to what goes; they are released once
    // every one is dropped, and each container that goes is released by the
    // last of them. References to what is kept stay until their holder goes.
    const auto goes = [&](const ZContainer* container) {
      const uint32_t v = container ? walk.index.Find(container) : PointerTable::kNone;
      return v != PointerTable::kNone && !kept[v];
    };
    std::vector<ZContainer*> dropped;
    for (uint32_t v = 0; v < walk.nodes.size(); ++v) {
      if (kept[v] || walk.blocks[v]) continue;
      ++gone;
      ForEachReference(
          walk.layouts, static_cast<ZContainer*>(walk.nodes[v]),
          [&](ZContainer*& value) {
            if (!goes(value)) return;
            dropped.push_back(value);
            value = nullptr;
          },
          [&](ZMFData* block) {
            // A block that a field outside shares keeps its elements.
            if (kept[walk.index.Find(block)]) return;
            ZContainer** elements = ElementsOf(block);
            for (uint32_t k = 0; k < block->count; ++k) {
              if (!goes(elements[k])) continue;
              dropped.push_back(elements[k]);
              elements[k] = nullptr;
            }
          });
    }
    // The next collection waits for as many noted events as this one walked
    // of what stays (at least kLeastBound): walking what lives again is paid
    // for by that many events, and what goes never counts, so that garbage
    // does not pile up in proportion to the garbage before it.
    size_t stays = 0;
    for (uint8_t k : kept) stays += k;
    c_lastWalked = walk.nodes.size();
    c_engineBound = std::max(kLeastBound, stays);
    if (!c_boundFixed) c_bound = c_engineBound;
    // What stays has its next release noted again, and what goes none
    // (marked while every node surely lives): the releases while what goes
    // is let go of are of what goes, or of what the walk saw it hold (the
    // references counted in LetGo), unless a reference the walk does not see
    // went, which has the collection run again.
    for (uint32_t v = 0; v < walk.nodes.size(); ++v)
      if (!walk.blocks[v]) static_cast<ZContainer*>(walk.nodes[v])->SetNoted(!kept[v]);
    c_noted = 0;
    Rewatch();
    if (dropped.empty()) break;
    LetGo letGo(walk, kept);
    c_letGo = &letGo;
    for (ZContainer* reference : dropped) reference->Release();
    c_letGo = nullptr;
    again = letGo.again;
  }
  c_collecting = false;
  Rewatch();
  return gone;
}

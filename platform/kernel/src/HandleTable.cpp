// The process-wide handle table: 32-bit values that name objects.
//
// A handle is a slot index in the low 22 bits and the slot's generation
// (1..1023) in the high 10 bits. Releasing a slot advances its generation, so
// a handle kept after its release no longer matches. Freed slots are reused
// first-in first-out and only once enough of them are free, so a stale
// handle is not matched again by the next registration.
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win/handles.h"

namespace {
constexpr uint32_t kIndexBits = 22;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kMaxGeneration = (1u << (32 - kIndexBits)) - 1;
// The last index is never issued, so 0xFFFFFFFF is never a handle.
constexpr uint32_t kMaxSlots = kIndexMask;
constexpr size_t kFreeBeforeReuse = 1024;

struct Slot {
  void* object = nullptr;
  uint32_t type = 0;
  uint32_t generation = 1;
  bool used = false;
};

struct Key {
  const void* object;
  uint32_t type;
  bool operator==(const Key& other) const { return object == other.object && type == other.type; }
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    return std::hash<const void*>()(k.object) ^ (static_cast<size_t>(k.type) * 0x9E3779B97F4A7C15ull);
  }
};

class HandleTable {
 public:
  ZwinHandle Register(void* object, uint32_t type) {
    if (!object) return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_byObject.find(Key{object, type});
    if (found != m_byObject.end()) return found->second;
    uint32_t index;
    if (m_free.size() >= kFreeBeforeReuse || (m_slots.size() >= kMaxSlots && !m_free.empty())) {
      index = m_free.front();
      m_free.pop_front();
    } else if (m_slots.size() < kMaxSlots) {
      index = static_cast<uint32_t>(m_slots.size());
      m_slots.emplace_back();
    } else {
      return 0;
    }
    Slot& slot = m_slots[index];
    slot.object = object;
    slot.type = type;
    slot.used = true;
    ZwinHandle handle = (slot.generation << kIndexBits) | index;
    m_byObject.emplace(Key{object, type}, handle);
    return handle;
  }

  void* Lookup(ZwinHandle handle, uint32_t type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Slot* slot = Resolve(handle, type);
    return slot ? slot->object : nullptr;
  }

  ZwinHandle Find(const void* object, uint32_t type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_byObject.find(Key{object, type});
    return found == m_byObject.end() ? 0 : found->second;
  }

  bool Release(ZwinHandle handle, uint32_t type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot* slot = Resolve(handle, type);
    if (!slot) return false;
    m_byObject.erase(Key{slot->object, slot->type});
    slot->object = nullptr;
    slot->used = false;
    slot->generation = slot->generation == kMaxGeneration ? 1 : slot->generation + 1;
    m_free.push_back(handle & kIndexMask);
    return true;
  }

  uint32_t Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint32_t>(m_byObject.size());
  }

 private:
  Slot* Resolve(ZwinHandle handle, uint32_t type) {
    uint32_t index = handle & kIndexMask;
    uint32_t generation = handle >> kIndexBits;
    if (handle == 0 || index >= m_slots.size()) return nullptr;
    Slot& slot = m_slots[index];
    if (!slot.used || slot.generation != generation || slot.type != type) return nullptr;
    return &slot;
  }

  std::mutex m_mutex;
  std::vector<Slot> m_slots;
  std::deque<uint32_t> m_free;
  std::unordered_map<Key, ZwinHandle, KeyHash> m_byObject;
};

// Never destroyed: handles may be released from static destructors of any
// library, in any order.
HandleTable& Table() {
  static HandleTable* table = new HandleTable();
  return *table;
}
}  // namespace

ZwinHandle ZwinHandleRegister(void* object, uint32_t type) { return Table().Register(object, type); }
void* ZwinHandleLookup(ZwinHandle handle, uint32_t type) { return Table().Lookup(handle, type); }
ZwinHandle ZwinHandleFind(const void* object, uint32_t type) { return Table().Find(object, type); }
bool ZwinHandleRelease(ZwinHandle handle, uint32_t type) { return Table().Release(handle, type); }
uint32_t ZwinHandleCount() { return Table().Count(); }

// The engine's arenas as tests look at them: an arena found by its name, the
// busy blocks of the arenas a load fills ("ZString", "ZContainer" and
// "MField"), and an arena made full for a scope.
//
//   ArenaBlocks before;
//   ... a load and its release ...
//   EXPECT_EQ(ArenaBlocks(), before);   // nothing kept
//
//   { FullArena full("ZString"); ... a load that must be refused ... }
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "ZMemoryArena.h"
#include "ZMemoryManager.h"

// The registered arena of that name, or null.
inline ZMemoryArena* ArenaNamed(const char* name) {
  ZMemoryManager* manager = ZMemoryManager::GetInstance();
  for (uint32_t slot = 0; slot < ZMemoryManager::kSlots; ++slot) {
    ZMemoryArena* arena = manager->GetArena(slot);
    if (arena && std::strcmp(arena->GetName(), name) == 0) return arena;
  }
  return nullptr;
}

// The busy blocks of the arena and the bytes they hold. Two uses are equal
// when their blocks are as many: the bytes are told, not compared, since a
// block may take a few bytes more than asked for, depending on the free
// block it was cut from.
struct ArenaUse {
  uint32_t blocks = 0;
  size_t bytes = 0;
  bool operator==(const ArenaUse& other) const { return blocks == other.blocks; }
};

inline ArenaUse UseOf(ZMemoryArena* arena) {
  struct Count final : IZArenaWalkCallback {
    ArenaUse use;
    void OnFreeBlock(void*, size_t) override {}
    void OnBusyBlock(void*, size_t size) override {
      ++use.blocks;
      use.bytes += size;
    }
  } count;
  if (arena) arena->Walk(&count);
  return count.use;
}

// The busy blocks of the three arenas a load of an archive fills.
struct ArenaBlocks {
  ArenaUse strings = UseOf(ArenaNamed("ZString"));
  ArenaUse containers = UseOf(ArenaNamed("ZContainer"));
  ArenaUse arrays = UseOf(ArenaNamed("MField"));
  bool operator==(const ArenaBlocks&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ArenaBlocks& use) {
  return out << "ZString " << use.strings.blocks << " blocks (" << use.strings.bytes
             << " bytes), ZContainer " << use.containers.blocks << " (" << use.containers.bytes
             << "), MField " << use.arrays.blocks << " (" << use.arrays.bytes << ")";
}

// The arena of that name with every byte it can give taken, for the
// object's life, but for room for `rooms` requests of `roomFor` bytes when
// that is not 0; a try is refused meanwhile, anything else ends the process.
class FullArena {
 public:
  explicit FullArena(const char* name, size_t roomFor = 0, uint32_t rooms = 1)
      : m_pArena(ArenaNamed(name)) {
    if (!m_pArena) return;
    TakeAll();
    if (roomFor == 0) return;
    // The rooms are the places of such requests: every other byte is taken
    // again around them.
    std::vector<void*> places;
    size_t next = 0;
    while (places.size() < rooms) {
      void* place = m_pArena->TryAlloc(roomFor);
      if (place) {
        places.push_back(place);
      } else if (next < m_blocks.size()) {
        m_pArena->Free(m_blocks[next]);
        m_blocks[next++] = nullptr;
      } else {
        break;
      }
    }
    TakeAll();
    for (void* place : places) m_pArena->Free(place);
    if (places.size() < rooms) Clear();
  }
  ~FullArena() { Clear(); }
  FullArena(const FullArena&) = delete;
  FullArena& operator=(const FullArena&) = delete;

  bool Ready() const { return m_pArena && !m_blocks.empty(); }

 private:
  void TakeAll() {
    for (size_t size = m_pArena->GetCapacity(); size >= 1; size /= 2)
      while (void* block = m_pArena->TryAlloc(size)) m_blocks.push_back(block);
  }
  void Clear() {
    for (void* block : m_blocks)
      if (block) m_pArena->Free(block);
    m_blocks.clear();
  }

  ZMemoryArena* m_pArena;
  std::vector<void*> m_blocks;
};

// The "MField" arena made full for the compaction's failure path: every
// byte the arena can give is taken in raw blocks, and one of them is cut
// down so that below the last busy block there is free room larger than
// that block, but too small for its copy (an aligned request takes more
// than the block's size). The compaction's first block to move then finds
// no room. The blocks go back when the object goes.
//
//   FullMFieldArena full;
//   ASSERT_TRUE(full.Ready());
//   EXPECT_EQ(ZContainer::CompactMFArena(), E_OUTOFMEMORY);
//
// Nothing may allocate from the arena while it is full (a try is refused,
// anything else ends the process). The raw blocks are not array data, so
// only a compaction that fails may run over them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZMField.h"
#include "ZMemoryArena.h"

class FullMFieldArena {
 public:
  FullMFieldArena() : m_arena(ZuvGetMFieldArena()) {
    for (size_t size = m_arena.GetCapacity(); size >= 8; size /= 2)
      while (void* block = m_arena.TryAllocAligned(size, 16)) m_blocks.push_back(block);
    const Walk full = Walked();
    // The largest block of ours below the last busy one becomes the room:
    // a filler at its start leaves free the size wanted behind it.
    void* room = nullptr;
    size_t roomSize = 0;
    for (void* block : m_blocks) {
      const size_t size = full.SizeOf(block);
      if (block < full.lastBusy && size > roomSize) {
        room = block;
        roomSize = size;
      }
    }
    m_last = full.lastBusy;
    m_lastSize = full.lastBusySize;
    if (!room || roomSize < m_lastSize + 2 * kAlignedExtra) return;
    Release(room);
    // The free room left behind the filler is aimed at the middle of what
    // is larger than the last block and smaller than its copy needs.
    const int64_t want = static_cast<int64_t>(m_lastSize + kAlignedExtra / 2);
    int64_t filler = static_cast<int64_t>(roomSize) - want;
    for (int attempt = 0; attempt < 16 && filler >= 8; ++attempt) {
      void* block = m_arena.TryAllocAligned(static_cast<size_t>(filler), 16);
      if (!block) return;
      m_blocks.push_back(block);
      const Walk now = Walked();
      const size_t rest = now.FreeAfter(block);
      if (now.lastBusy == m_last && rest > m_lastSize && rest < m_lastSize + kAlignedExtra) {
        // Asked for, the copy finds no room anywhere.
        void* probe = m_arena.TryAllocAligned(m_lastSize, 16);
        if (probe) {
          m_arena.Free(probe);
          return;
        }
        m_ready = true;
        return;
      }
      Release(block);
      filler += (static_cast<int64_t>(rest) - want) / 8 * 8;
    }
  }
  ~FullMFieldArena() {
    for (void* block : m_blocks) m_arena.Free(block);
  }
  FullMFieldArena(const FullMFieldArena&) = delete;
  FullMFieldArena& operator=(const FullMFieldArena&) = delete;

  // Whether the arena is as described above.
  bool Ready() const { return m_ready; }

 private:
  // An aligned request takes a free block this much larger than its size
  // (two alignments and the smallest block).
  static constexpr size_t kAlignedExtra = 2 * 16 + 24;

  // The arena's blocks in address order, after a compaction of its own.
  struct Walk {
    struct Block {
      void* address;
      size_t size;
      bool free;
    };
    std::vector<Block> blocks;
    void* lastBusy = nullptr;
    size_t lastBusySize = 0;
    size_t largestFreeBeforeLast = 0;

    size_t SizeOf(const void* address) const {
      for (const Block& block : blocks)
        if (!block.free && block.address == address) return block.size;
      return 0;
    }
    // The size of the free block right behind a busy one (0: none).
    size_t FreeAfter(const void* address) const {
      for (size_t i = 0; i + 1 < blocks.size(); ++i)
        if (!blocks[i].free && blocks[i].address == address) return blocks[i + 1].free ? blocks[i + 1].size : 0;
      return 0;
    }
  };

  Walk Walked() {
    struct Visit final : IZArenaWalkCallback {
      std::vector<Walk::Block>* blocks;
      void OnFreeBlock(void* start, size_t size) override { blocks->push_back({start, size, true}); }
      void OnBusyBlock(void* address, size_t size) override { blocks->push_back({address, size, false}); }
    };
    m_arena.Compact();
    Walk walk;
    Visit visit;
    visit.blocks = &walk.blocks;
    m_arena.Walk(&visit);
    size_t last = walk.blocks.size();
    while (last > 0 && walk.blocks[last - 1].free) --last;
    if (last == 0) return walk;
    walk.lastBusy = walk.blocks[last - 1].address;
    walk.lastBusySize = walk.blocks[last - 1].size;
    for (size_t i = 0; i + 1 < last; ++i)
      if (walk.blocks[i].free) walk.largestFreeBeforeLast = std::max(walk.largestFreeBeforeLast, walk.blocks[i].size);
    return walk;
  }

  void Release(void* block) {
    m_arena.Free(block);
    std::erase(m_blocks, block);
  }

  ZMemoryArena& m_arena;
  std::vector<void*> m_blocks;
  const void* m_last = nullptr;
  size_t m_lastSize = 0;
  bool m_ready = false;
};

// Compaction of the "MField" arena: blocks near the end of the arena move
// into free room lower down, and every array field that pointed at a moved
// block is patched. Passes repeat until no block can move down. A copy the
// arena has no room for ends the compaction with E_OUTOFMEMORY, the places
// taken for that pass given back: the caller fails what it was doing
// rather than the process ending.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ZBoxInternal.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZContainerLoops.h"
#include "ZFieldDescriptor.h"
#include "ZMField.h"
#include "ZMemoryArena.h"
#include "ZuvLog.h"
#include "ZuvTime.h"

namespace {

constexpr uint32_t kRing = 128;

// Keeps the last 128 busy blocks of a walk and the size of the largest free
// block met before the last busy block.
struct Walker final : IZArenaWalkCallback {
  struct Entry {
    void* address;
    size_t size;
  };
  Entry ring[kRing] = {};
  uint32_t busyCount = 0;
  size_t largestFree = 0;
  size_t freeBeforeLast = 0;

  void OnFreeBlock(void*, size_t size) override {
    if (size > largestFree) largestFree = size;
  }
  void OnBusyBlock(void* address, size_t size) override {
    ring[busyCount % kRing] = {address, size};
    ++busyCount;
    freeBeforeLast = largestFree;
  }
};

struct Move {
  char* from;
  char* to;
  size_t size;
};

}  // namespace

int32_t ZContainer::CompactMFArena() {
  ZMemoryArena& arena = ZuvGetMFieldArena();
  LogInfoStream() << "Compacting MF arena...";
  uint64_t start = ZuvGetHiresTime();
  uint32_t flags = arena.GetFlags();
  arena.SetFlags(flags | ZMemoryArena::kFlagNoWilderness);

  int32_t passes = 0;
  int32_t blocksMoved = 0;
  int32_t patched = 0;
  size_t unplaced = 0;  // the size of a block whose copy found no room
  for (;;) {
    arena.Compact();
    Walker walker;
    arena.Walk(&walker);
    if (walker.busyCount == 0) break;

    // From the last busy block back, over at most 127 blocks: a block
    // smaller than the free room before it gets a new place, kept when it
    // is lower.
    std::vector<Move> moves;
    uint32_t consider = std::min<uint32_t>(walker.busyCount, kRing - 1);
    for (uint32_t k = 0; k < consider; ++k) {
      const Walker::Entry& entry = walker.ring[(walker.busyCount - 1 - k) % kRing];
      if (entry.size >= walker.freeBeforeLast) continue;
      // The free size met is no promise: the aligned request needs more,
      // and a block moved earlier in this pass may have taken the room.
      auto* fresh = static_cast<char*>(arena.TryAllocAligned(entry.size, 16));
      if (!fresh) {
        unplaced = entry.size;
        break;
      }
      if (fresh < static_cast<char*>(entry.address)) {
        moves.push_back({static_cast<char*>(entry.address), fresh, entry.size});
      } else {
        arena.Free(fresh);
        arena.Compact();
      }
    }
    if (unplaced) {
      for (const Move& move : moves) arena.Free(move.to);
      break;
    }
    if (moves.empty()) break;

    for (const Move& move : moves) {
      std::memcpy(move.to, move.from, move.size);
      // The loop collection finds the blocks of references back up the
      // graph by their addresses.
      if (reinterpret_cast<ZMFData*>(move.to)->kind == kZMFBackContainer)
        ZContainerLoops::BackBlockMoved(reinterpret_cast<ZMFData*>(move.from),
                                        reinterpret_cast<ZMFData*>(move.to));
      arena.Free(move.from);
    }
    std::sort(moves.begin(), moves.end(),
              [](const Move& a, const Move& b) { return a.from < b.from; });
    // Every array field of every container, attribute classes included.
    ZuvForEachContainer(true, [&](ZContainer* container, ZContainerClass* record) {
      for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i) {
        const ZFieldDescriptor* field = record->GetEnumField(i);
        if (!field->IsArray()) continue;
        void* slot = field->FieldAddress(container);
        char* countWord = nullptr;
        std::memcpy(&countWord, slot, sizeof countWord);
        char* block = reinterpret_cast<char*>(ZuvMFBlockOf(countWord));
        auto at = std::lower_bound(moves.begin(), moves.end(), block,
                                   [](const Move& m, char* b) { return m.from < b; });
        if (at == moves.end() || at->from != block) continue;
        char* moved = at->to + (countWord - block);
        std::memcpy(slot, &moved, sizeof moved);
        ++patched;
      }
    });
    ++passes;
    blocksMoved += static_cast<int32_t>(moves.size());
  }

  arena.SetFlags(flags);
  if (unplaced) {
    LogErrorStream().PrintF(
        "Compacting MF arena: no room for the copy of a block of %zu bytes, the arena is full\n",
        unplaced);
    return E_OUTOFMEMORY;
  }
  uint32_t elapsed = ZuvTimeAsMicroSeconds(static_cast<uint32_t>(ZuvGetHiresTime() - start));
  LogInfoStream().PrintF(" done!  (%d usec elapsed)\n", static_cast<int>(elapsed));
  LogInfoStream().PrintF(" Arena compacted using %d iterations.\n", static_cast<int>(passes));
  LogInfoStream().PrintF(" Block motion: %d blocks, %d patch-ups\n", static_cast<int>(blocksMoved),
                         static_cast<int>(patched));
  return passes;
}

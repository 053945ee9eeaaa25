// Memory of the system discipline: segments taken from the operating
// system's virtual memory many at a time and kept for reuse once released.
//
// Asking the system for every segment on its own costs a mapping call for
// each and, on release, an unmapping call and fresh pages (each first write
// a page fault) when the memory is wanted again. The store instead maps
// chunks that hold many segments (growing from 256 KiB to 16 MiB), hands
// segments out from a chunk's top downwards (so that a region's segments
// come in falling address order, the order its segment index appends
// cheaply), and keeps a released segment of up to 256 KiB in a list of its
// size, to hand it out again before anything new is mapped. What it keeps is
// bounded: a released segment that would take the kept bytes above the
// bound goes back to the system at once, and so does every larger segment,
// which is mapped on its own.
//
// Segment sizes stay what the caller asks for (rounded up to whole pages);
// the store never resizes a segment. It is shared by every region of the
// process, so its operations take a lock. Under AddressSanitizer kept
// segments are poisoned, so that a use of a released segment is reported.
//
// Change from the plain description of the system discipline: releasing a
// segment keeps it for reuse (up to 256 MiB) instead of unmapping it at once,
// because fresh pages and unmapping cost more than the allocation itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "ZKernApi.h"

class ZKERN_API ZRegionSystemStore {
 public:
  // Segments up to this size are kept for reuse; larger ones are mapped and
  // unmapped on their own.
  static constexpr size_t kKeptLargest = size_t{256} << 10;
  static constexpr size_t kFirstChunk = size_t{256} << 10;
  static constexpr size_t kLargestChunk = size_t{16} << 20;
  // The bound of the process-wide store: the bytes it keeps for reuse, 256
  // MiB; memory released beyond it goes back to the system. Keeping pays
  // when a region is closed and the next one takes the same segments again
  // without fresh pages, and giving back costs one unmapping call for each
  // segment and fresh pages when the memory is wanted again. The region
  // benchmark's largest regions (100,000 live blocks of 8 to 4096 bytes)
  // release some 200 MiB, kept whole under this bound: that row takes 1.2
  // to 1.9 times glibc's time with 256 MiB as with 512, and 9 to 11 times
  // with 64 MiB; its main row releases 24 MiB. The game's regions take only
  // their side memory here (their arenas and the heap's blocks are their
  // own), far below the bound.
  static constexpr size_t kProcessKeptLimit = size_t{256} << 20;

  struct Figures {
    size_t mapped;      // bytes mapped from the system now (chunks and large segments)
    size_t handedOut;   // bytes of segments handed out now
    size_t kept;        // bytes of released segments kept for reuse
    size_t mapCalls;    // mapping calls made so far
    size_t unmapCalls;  // unmapping calls made so far
  };

  // A store that keeps at most keptLimit bytes of released segments.
  explicit ZRegionSystemStore(size_t keptLimit);
  // Gives the kept segments and the rest of the chunk back; every segment
  // handed out must have come back first (tests' stores only).
  ~ZRegionSystemStore();
  ZRegionSystemStore(const ZRegionSystemStore&) = delete;
  ZRegionSystemStore& operator=(const ZRegionSystemStore&) = delete;

  // The store of the system discipline (never destroyed: regions may be
  // closed by static destructors of any library).
  static ZRegionSystemStore& Process();

  // A segment of at least `bytes` bytes (whole pages, page-aligned,
  // zero-filled when fresh, as the system gives them; a reused one holds
  // what its last user left), or null when the system has no memory.
  void* Take(size_t bytes);
  // Takes back a segment that Take handed out with the same size.
  void Give(void* segment, size_t bytes);
  // Gives every kept segment back to the system.
  void Trim();
  Figures GetFigures();

 private:
  struct Kept;
  static constexpr size_t kKeptClasses = kKeptLargest / 4096;

  void* Map(size_t bytes);
  void Unmap(void* p, size_t bytes);
  void* Carve(size_t bytes);

  std::mutex m_lock;
  const size_t m_keptLimit;
  size_t m_page;
  // The chunk being carved: [m_low, m_high) is not handed out yet.
  char* m_low = nullptr;
  char* m_high = nullptr;
  size_t m_nextChunk = kFirstChunk;
  // Kept segments by size in pages (index pages - 1).
  Kept* m_kept[kKeptClasses] = {};
  Figures m_figures{};
};

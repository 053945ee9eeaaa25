// Layout of regions, segments and blocks, shared by the region core and its
// methods. Nothing here leaves the process, so every size is taken from the
// structures themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "region/ZRegion.h"

namespace zregion {

struct Segment;

// Block header: the segment (a link while the block sits in a free list),
// then the size word. The size is a multiple of 8; its low 3 bits are flags.
struct Block {
  union {
    Segment* seg;
    Block* link;
  };
  size_t size;
};

constexpr size_t kAlign = 8;
constexpr size_t kBusy = 1;   // in use (junk blocks keep it too)
constexpr size_t kPFree = 2;  // the previous block is free
constexpr size_t kJunk = 4;   // freed but not merged yet
constexpr size_t kFlags = 7;

constexpr size_t kHeader = sizeof(Block);
// The smallest body holds one pointer: a free block's own address.
constexpr size_t kMinBody = sizeof(void*);
// The smallest block that can be split off: a header and the smallest body.
constexpr size_t kMinBlock = kHeader + kMinBody;
// Blocks below this size use the per-size lists.
constexpr size_t kSmallLimit = 64;
constexpr int kSmallLists = 7;   // sizes 8 to 56
constexpr int kJunkLists = 8;    // the 7 small sizes and one for 64 and above
constexpr int kLargeJunk = 7;
// Filler of freed bodies.
constexpr unsigned char kFreeFill = 0xDD;

// Segment header at the 8-aligned start of a segment's memory (after the
// region data in the first segment).
struct Segment {
  ZRegion* region;
  Segment* next;
  void* addr;        // the address the discipline returned
  size_t size;       // the size asked for
  Block* end;        // the sentinel that closes the block area
  size_t areaSize;   // bytes from the first block to the end of the sentinel
  char* freeArea;    // last fit and pool: start of the free space before end
};

// Best fit: merged free blocks from 64 bytes up to kBinLimit sit in one list
// per size, with a bitmap of the lists that hold blocks, so that the smallest
// sufficient block is found with a few bit scans; larger blocks sit in the
// splay tree. The lists live in memory of their own (mapped when the region
// first files such a block), so that the region data keeps its size.
constexpr size_t kBinLimit = 8192;
constexpr int kBins = static_cast<int>((kBinLimit - kSmallLimit) / kAlign);
constexpr int kBinWords = (kBins + 63) / 64;
struct SizeBins {
  uint64_t summary;           // bit w: bits[w] is not 0
  uint64_t bits[kBinWords];   // bit i: heads[i] holds blocks
  Block* heads[kBins];
};

// Segments kept in the index inside the region data before it needs memory
// of its own.
constexpr size_t kIndexInline = 4;

// Region data, at the start of the region's first segment.
struct RegionData {
  uint32_t mode;
  size_t incr;
  size_t poolSize;   // pool: the size of the first allocation (0 before it)
  size_t poolBlock;  // pool: the block size
  void* poolFree;    // pool: list of free blocks
  Segment* segs;     // newest first; the first is the head segment
  Segment* dataSeg;  // the segment that holds this record
  Block* setAside;   // best fit: junk block kept for the next allocation
  Block* wild;       // best fit: free block at the end of the head segment
  Block* tree;       // best fit: free blocks of 64 bytes and more
  Block* freeList[kSmallLists];
  Block* junk[kJunkLists];
  // Best fit: the size lists, null until needed; binsOff when they could not
  // be had (the tree then holds every free block of 64 bytes and more).
  SizeBins* bins;
  bool binsOff;
  // Every segment in address order, so that the segment of an address is
  // found by a binary search; indexLost when memory for it could not be had
  // (lookups then walk the segment list).
  bool indexLost;
  Segment** index;
  size_t indexCount;
  size_t indexCap;
  Segment* indexInline[kIndexInline];
};

// Space a new segment needs besides the requested bytes: what aligning the
// memory's start and end can cost, the segment header, one block header and
// the sentinel.
constexpr size_t kExtendSlack = kAlign + sizeof(Segment) + 2 * kHeader;
// Space the first segment needs besides its increment: the region data too,
// and room for the smallest body.
constexpr size_t kFirstSlack = kExtendSlack + ((sizeof(RegionData) + kAlign - 1) & ~(kAlign - 1)) + kMinBody;

inline size_t RoundUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
inline char* AlignUp(void* p, size_t a) {
  uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<char*>((v + a - 1) / a * a);
}
inline char* AlignDown(void* p, size_t a) {
  uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<char*>(v / a * a);
}
// Requests beyond this fail at once, so that sizes plus headers, slack and
// alignment never overflow.
constexpr size_t kMaxRequest = SIZE_MAX / 4;
// n rounded up to a multiple of 8, at least 8; false when it is too large.
inline bool RoundSize(size_t n, size_t* s) {
  if (n > kMaxRequest) return false;
  *s = n < kMinBody ? kMinBody : RoundUp(n, kAlign);
  return true;
}

inline size_t Size(const Block* b) { return b->size & ~kFlags; }
inline char* Body(Block* b) { return reinterpret_cast<char*>(b) + kHeader; }
inline Block* Next(Block* b) { return reinterpret_cast<Block*>(Body(b) + Size(b)); }
inline Block* HeadOf(const void* user) {
  return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(user)) - kHeader);
}
inline bool IsFree(const Block* b) { return !(b->size & kBusy); }
inline bool IsJunk(const Block* b) { return (b->size & kJunk) != 0; }
inline bool IsBusy(const Block* b) { return (b->size & (kBusy | kJunk)) == kBusy; }
// Word access inside a body.
inline Block*& Word(Block* b, size_t i) { return reinterpret_cast<Block**>(Body(b))[i]; }
// A free block keeps its own address in its last word.
inline Block*& SelfWord(Block* b) {
  return *reinterpret_cast<Block**>(Body(b) + Size(b) - sizeof(Block*));
}
// The free block before b (valid when b has kPFree).
inline Block* PrevFree(Block* b) { return reinterpret_cast<Block**>(b)[-1]; }
inline Block* FirstBlock(Segment* seg) { return reinterpret_cast<Block*>(seg + 1); }
inline bool InSegment(Segment* seg, const void* p) {
  const char* c = static_cast<const char*>(p);
  return c >= reinterpret_cast<char*>(FirstBlock(seg)) && c < reinterpret_cast<char*>(seg->end);
}
// The segment of a free block: free blocks are always followed by a block
// that still carries its segment (busy, junk or the sentinel).
inline Segment* SegmentOfFree(Block* b) { return Next(b)->seg; }

inline bool IsBestFamily(uint32_t mode) {
  return (mode & (kZuvRegionBestType | kZuvRegionDebugType | kZuvRegionProfileType)) != 0;
}
inline int SmallIndex(size_t size) { return static_cast<int>(size / kAlign) - 1; }
inline int JunkIndex(size_t size) { return size < kSmallLimit ? SmallIndex(size) : kLargeJunk; }

}  // namespace zregion

// The region handle, allocated from the root region.
struct ZRegion {
  ZRegionMethod meth;
  const char* file;  // caller's source for the next operation
  int line;
  ZRegionDiscipline* disc;
  zregion::RegionData* data;
  ZRegion* next;     // global list of regions
  void* user;
};

namespace zregion {

// Busy protocol of one operation: an untrusted region that is already busy
// refuses the operation; otherwise it is marked busy until the operation ends.
// The caller's source is cleared when the operation ends.
class RegionOp {
 public:
  explicit RegionOp(ZRegion* r) : m_region(r) {
    RegionData* vd = r->data;
    if (vd->mode & kZuvRegionTrusted) {
      m_ok = true;
    } else if (vd->mode & kZuvRegionBusy) {
      m_ok = false;
    } else {
      vd->mode |= kZuvRegionBusy;
      m_ok = m_marked = true;
    }
  }
  ~RegionOp() {
    if (m_marked) m_region->data->mode &= ~kZuvRegionBusy;
    m_region->file = nullptr;
    m_region->line = 0;
  }
  RegionOp(const RegionOp&) = delete;
  RegionOp& operator=(const RegionOp&) = delete;
  bool ok() const { return m_ok; }

 private:
  ZRegion* m_region;
  bool m_ok = false;
  bool m_marked = false;
};

inline bool Trusted(ZRegion* r) { return (r->data->mode & kZuvRegionTrusted) != 0; }
// After a failed extension: true once when the exception handler asked for
// another try (the retry bit); the bit is cleared either way.
inline bool RetryOnce(RegionData* vd, bool* retried) {
  bool again = (vd->mode & kZuvRegionRetry) && !*retried;
  vd->mode &= ~kZuvRegionRetry;
  if (again) *retried = true;
  return again;
}
// Raises the bad-address event (untrusted regions only).
void BadAddress(ZRegion* r, const void* addr);

// Region core (ZRegion.cpp).
// Lays out a segment over memory [mem, mem + size) at segAt; returns the
// area where blocks start. Writes the sentinel.
Block* InitSegment(ZRegion* r, Segment* seg, void* mem, size_t size);
// Grows the region by at least s usable bytes. For the block methods the new
// space comes back as one free block in no free structure (*block); for last
// fit and pool the returned segment's free area has grown. Null on failure.
Segment* Extend(ZRegion* r, size_t s, Block** block);
// Asks the memory function to resize a segment in place; on success moves
// the sentinel (written as {seg, busy}) and returns true.
bool ResizeSegment(ZRegion* r, Segment* seg, size_t newSize);
// Unlinks the segment at *link and gives it back to the memory function;
// when that refuses, the segment stays linked and false is returned.
bool ReleaseSegment(ZRegion* r, Segment** link);
// Last fit and pool: gives back the whole increments of each segment's free
// area and releases segments that hold nothing.
int CompactFreeAreas(ZRegion* r);
// The segment of r whose block area holds p, or null.
Segment* FindSegment(RegionData* vd, const void* p);
// The segment index: a new segment joins it, a released one leaves it.
// IndexReset starts it afresh over the region's segment list; IndexRelease
// gives its memory back.
void IndexAdd(RegionData* vd, Segment* seg);
void IndexRemove(RegionData* vd, Segment* seg);
void IndexReset(RegionData* vd);
void IndexRelease(RegionData* vd);
// Memory of the allocator's own (the segment index, the size lists), taken
// straight from the system; null on failure.
void* SideMap(size_t bytes);
void SideUnmap(void* p, size_t bytes);
// Writes a trace line when tracing is on for r.
void Trace(ZRegion* r, const void* oldAddr, const void* newAddr, size_t size, const char* method);
// Interns a file name in the root region (null stays null).
const char* InternName(const char* name);
// True when p is a name returned by InternName.
bool IsInternedName(const char* p);

// Best-fit core, used by every block method (ZRegionBestFit.cpp). They skip
// the busy protocol and tracing; s is already rounded.
Block* BestAllocBlock(ZRegion* r, size_t s);
void BestFreeBlock(ZRegion* r, Block* b);
// Resizes the block at user address addr to at least s bytes; null on failure
// (the old block stays valid). Type bit 4 is left to the caller.
void* BestResizeBlock(ZRegion* r, void* addr, size_t s, int type);
// Allocates s bytes whose user address plus offset is a multiple of alignment.
void* BestAlignBlock(ZRegion* r, size_t s, size_t alignment, size_t offset);
int BestCompactCore(ZRegion* r);
int Reclaim(ZRegion* r, int fromList);
// The block of the segment whose extent holds addr (any state), or null; the
// walk stops at a damaged size word.
Block* FindBlock(RegionData* vd, const void* addr);
// The busy block whose user address is addr, or null.
Block* ValidBusy(ZRegion* r, const void* addr);
void BestClear(RegionData* vd);
// Before the region data is given up: moves the size lists' blocks into the
// tree and gives the lists' memory back, so that the data holds nothing
// outside its segments; the lists stay off for it.
void BestDetach(RegionData* vd);
void BestStat(ZRegion* r, ZRegionStat* st, ZRegionWalkFn walk, void* context);
// Writes a free block of the given body size (its own address in its last
// word, the previous-free bit of its successor set).
void SetFree(Block* b, Segment* seg, size_t size, size_t pfree);
// Files a junk block in the junk cache of its size.
void CacheJunk(RegionData* vd, Block* b);

// Method-specific parts of the core.
void LastStat(ZRegion* r, ZRegionStat* st, ZRegionWalkFn walk, void* context);
void PoolStat(ZRegion* r, ZRegionStat* st, ZRegionWalkFn walk, void* context);
void DebugView(Block* b, void** user, size_t* size);
void ProfileView(Block* b, void** user, size_t* size);
void ProfileDropRegion(ZRegion* r);
void ProfileClearRegion(ZRegion* r);

}  // namespace zregion

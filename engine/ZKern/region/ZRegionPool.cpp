// The pool method: blocks of one size, fixed by the region's first
// allocation. Blocks have no header; the free ones form a list through their
// first word and carry a marker in their second.
#include <algorithm>
#include <cstring>
#include <vector>

#include "region/ZRegionCore.h"

namespace zregion {
namespace {

const char kName[] = "pool";
constexpr size_t kFreeMarker = 0x55555555;

struct FreeLink {
  void* next;
  size_t marker;
};

constexpr size_t kMinPoolBlock = sizeof(FreeLink);

void PushFree(RegionData* vd, void* block) {
  FreeLink link = {vd->poolFree, kFreeMarker};
  memcpy(block, &link, sizeof link);
  vd->poolFree = block;
}

void* PopFree(RegionData* vd) {
  void* block = vd->poolFree;
  if (!block) return nullptr;
  FreeLink link;
  memcpy(&link, block, sizeof link);
  vd->poolFree = link.next;
  link.marker = 0;
  memcpy(block, &link, sizeof link);
  return block;
}

bool OnFreeList(RegionData* vd, const void* block) {
  FreeLink link;
  memcpy(&link, block, sizeof link);
  if (link.marker != kFreeMarker) return false;
  // The marker may be user data by chance: only the list itself tells.
  for (void* p = vd->poolFree; p; p = static_cast<FreeLink*>(p)->next)
    if (p == block) return true;
  return false;
}

// Cuts a segment's free area into blocks, lowest address first on the list.
void CarveSegment(RegionData* vd, Segment* seg) {
  size_t bs = vd->poolBlock;
  size_t count = static_cast<size_t>(reinterpret_cast<char*>(seg->end) - seg->freeArea) / bs;
  for (size_t i = count; i-- > 0;) PushFree(vd, seg->freeArea + i * bs);
  seg->freeArea += count * bs;
}

// The pool block that holds addr (free or not), or null.
char* BlockOf(RegionData* vd, const void* addr) {
  if (!vd->poolBlock) return nullptr;
  Segment* seg = FindSegment(vd, addr);
  const char* p = static_cast<const char*>(addr);
  if (!seg || p >= seg->freeArea) return nullptr;
  char* first = reinterpret_cast<char*>(FirstBlock(seg));
  size_t offset = static_cast<size_t>(p - first);
  size_t bs = vd->poolBlock;
  // A power of two needs no division.
  return first + ((bs & (bs - 1)) == 0 ? offset & ~(bs - 1) : offset / bs * bs);
}

// A live block starting at addr.
bool IsLive(RegionData* vd, const void* addr) {
  char* block = BlockOf(vd, addr);
  return block && block == addr && !OnFreeList(vd, block);
}

void* PoolAllocCore(ZRegion* r, size_t n) {
  RegionData* vd = r->data;
  if (n == 0) return nullptr;
  if (vd->poolSize == 0) {
    size_t s;
    if (!RoundSize(n, &s)) return nullptr;
    vd->poolSize = n;
    vd->poolBlock = std::max(s, kMinPoolBlock);
    for (Segment* seg = vd->segs; seg; seg = seg->next) CarveSegment(vd, seg);
  } else if (n != vd->poolSize) {
    // A trusted region takes other sizes as long as they fit the block.
    if (!Trusted(r) || n > vd->poolBlock) return nullptr;
  }
  bool retried = false;
  while (!vd->poolFree) {
    Segment* seg = Extend(r, vd->poolBlock, nullptr);
    if (seg)
      CarveSegment(vd, seg);
    else if (!RetryOnce(vd, &retried))
      return nullptr;
  }
  return PopFree(vd);
}

void* PoolAlloc(ZRegion* r, size_t n) {
  RegionOp op(r);
  if (!op.ok()) return nullptr;
  void* p = PoolAllocCore(r, n);
  if (p) Trace(r, nullptr, p, n, kName);
  return p;
}

int PoolFree(ZRegion* r, void* addr) {
  if (!addr) return 0;
  RegionOp op(r);
  if (!op.ok()) return -1;
  RegionData* vd = r->data;
  if (!Trusted(r)) {
    // The block's marker is read last; its cache line is fetched while the
    // segment is looked up (a prefetch of a bad address does no harm).
    __builtin_prefetch(addr);
    if (!IsLive(vd, addr)) {
      BadAddress(r, addr);
      return -1;
    }
  }
  Trace(r, addr, nullptr, vd->poolBlock, kName);
  PushFree(vd, addr);
  return 0;
}

void* PoolResize(ZRegion* r, void* addr, size_t n, int type) {
  RegionOp op(r);
  if (!op.ok()) return nullptr;
  RegionData* vd = r->data;
  if (!addr) {
    void* p = PoolAllocCore(r, n);
    if (p && (type & kZuvRegionResizeZero)) memset(p, 0, vd->poolBlock);
    if (p) Trace(r, nullptr, p, n, kName);
    return p;
  }
  if (!Trusted(r) && !IsLive(vd, addr)) {
    BadAddress(r, addr);
    return nullptr;
  }
  if (n == 0) {
    Trace(r, addr, nullptr, vd->poolBlock, kName);
    PushFree(vd, addr);
    return nullptr;
  }
  if (n != vd->poolSize && !(Trusted(r) && n <= vd->poolBlock)) {
    BadAddress(r, addr);
    return nullptr;
  }
  Trace(r, addr, addr, n, kName);
  return addr;
}

ptrdiff_t PoolAddr(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  RegionData* vd = r->data;
  char* block = BlockOf(vd, addr);
  if (!block || OnFreeList(vd, block)) {
    BadAddress(r, addr);
    return -1;
  }
  return static_cast<const char*>(addr) - block;
}

ptrdiff_t PoolSize(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  RegionData* vd = r->data;
  return IsLive(vd, addr) ? static_cast<ptrdiff_t>(vd->poolSize) : -1;
}

int PoolCompact(ZRegion* r) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  return CompactFreeAreas(r);
}

void* PoolAlign(ZRegion*, size_t, size_t) { return nullptr; }

}  // namespace

void PoolStat(ZRegion* r, ZRegionStat* st, ZRegionWalkFn walk, void* context) {
  RegionData* vd = r->data;
  std::vector<const void*> freeBlocks;
  for (void* p = vd->poolFree; p; p = static_cast<FreeLink*>(p)->next) freeBlocks.push_back(p);
  std::sort(freeBlocks.begin(), freeBlocks.end());
  size_t bs = vd->poolBlock;
  for (Segment* seg = vd->segs; seg; seg = seg->next) {
    char* first = reinterpret_cast<char*>(FirstBlock(seg));
    for (char* p = first; bs && p + bs <= seg->freeArea; p += bs) {
      bool isFree = std::binary_search(freeBlocks.begin(), freeBlocks.end(), static_cast<const void*>(p));
      size_t& count = isFree ? st->freeCount : st->busyCount;
      size_t& bytes = isFree ? st->freeBytes : st->busyBytes;
      size_t& largest = isFree ? st->maxFree : st->maxBusy;
      ++count;
      bytes += bs;
      largest = std::max(largest, bs);
      if (walk) walk(r, p, bs, isFree, context);
    }
    size_t tail = static_cast<size_t>(reinterpret_cast<char*>(seg->end) - seg->freeArea);
    if (tail) {
      ++st->freeCount;
      st->freeBytes += tail;
      st->maxFree = std::max(st->maxFree, tail);
      if (walk) walk(r, seg->freeArea, tail, true, context);
    }
  }
}

}  // namespace zregion

using namespace zregion;

const ZRegionMethod kZuvRegionPool = {PoolAlloc, PoolResize, PoolFree, PoolAddr, PoolSize,
                                      PoolCompact, PoolAlign, kZuvRegionPoolType};

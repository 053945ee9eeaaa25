// The last-fit method, for memory released in the reverse order of
// allocation. Each segment hands out blocks from the start of the free area
// at its end; freeing the last block of a segment moves the free area back to
// it. Blocks have no header: a size word after each block lets the segment
// find its last block again once the one after it is freed, so that blocks can
// be released one by one in reverse order and any other address is refused.
#include <cstring>

#include "region/ZRegionCore.h"

namespace zregion {
namespace {

const char kName[] = "last";
constexpr size_t kTrailer = sizeof(size_t);

size_t Available(Segment* seg) {
  return static_cast<size_t>(reinterpret_cast<char*>(seg->end) - seg->freeArea);
}

// The block whose size word ends at top, above the segment's first block.
bool BlockBelow(Segment* seg, char* top, char** block, size_t* size) {
  char* first = reinterpret_cast<char*>(FirstBlock(seg));
  if (top - first < static_cast<ptrdiff_t>(kTrailer)) return false;
  size_t sz;
  memcpy(&sz, top - kTrailer, sizeof sz);
  if (sz > static_cast<size_t>(top - kTrailer - first)) return false;
  *block = top - kTrailer - sz;
  *size = sz;
  return true;
}

// The last block of a segment: the one whose size word ends at the free area.
bool LastBlock(Segment* seg, char** block, size_t* size) { return BlockBelow(seg, seg->freeArea, block, size); }

// Finds the segment and last block that addr starts; null when addr is not
// the last block of its segment.
Segment* FindLast(RegionData* vd, const void* addr, size_t* size) {
  Segment* seg = FindSegment(vd, addr);
  char* block;
  if (!seg || !LastBlock(seg, &block, size) || block != addr) return nullptr;
  return seg;
}

char* Carve(Segment* seg, size_t s) {
  char* p = seg->freeArea;
  memcpy(p + s, &s, sizeof s);
  seg->freeArea = p + s + kTrailer;
  return p;
}

// Takes s bytes from the first segment with room, moving it to the front.
char* LastAllocCore(ZRegion* r, size_t s) {
  RegionData* vd = r->data;
  size_t need = s + kTrailer;
  bool retried = false;
  for (;;) {
    for (Segment** link = &vd->segs; Segment* seg = *link; link = &seg->next) {
      if (Available(seg) >= need) {
        *link = seg->next;
        seg->next = vd->segs;
        vd->segs = seg;
        return Carve(seg, s);
      }
    }
    Segment* seg = Extend(r, need, nullptr);
    if (seg && Available(seg) >= need) return Carve(seg, s);
    if (seg || !RetryOnce(vd, &retried)) return nullptr;
  }
}

void* LastAlloc(ZRegion* r, size_t n) {
  RegionOp op(r);
  size_t s;
  if (!op.ok() || !RoundSize(n, &s)) return nullptr;
  char* p = LastAllocCore(r, s);
  if (p) Trace(r, nullptr, p, n, kName);
  return p;
}

int LastFree(ZRegion* r, void* addr) {
  if (!addr) return 0;
  RegionOp op(r);
  if (!op.ok()) return -1;
  size_t size;
  Segment* seg = FindLast(r->data, addr, &size);
  if (!seg) {
    BadAddress(r, addr);
    return -1;
  }
  Trace(r, addr, nullptr, size, kName);
  seg->freeArea = static_cast<char*>(addr);
  return 0;
}

void* LastResize(ZRegion* r, void* addr, size_t n, int type) {
  RegionOp op(r);
  size_t s;
  if (!op.ok() || !RoundSize(n, &s)) return nullptr;
  if (!addr) {
    char* p = LastAllocCore(r, s);
    if (p && (type & kZuvRegionResizeZero)) memset(p, 0, s);
    if (p) Trace(r, nullptr, p, n, kName);
    return p;
  }
  size_t oldSize;
  Segment* seg = FindLast(r->data, addr, &oldSize);
  if (!seg) {
    BadAddress(r, addr);
    return nullptr;
  }
  char* block = static_cast<char*>(addr);
  if (n == 0) {
    Trace(r, addr, nullptr, oldSize, kName);
    seg->freeArea = block;
    return nullptr;
  }
  size_t need = s + kTrailer;
  size_t room = static_cast<size_t>(reinterpret_cast<char*>(seg->end) - block);
  if (room < need) {
    // Grow the segment in place by whole increments.
    size_t incr = r->data->incr;
    size_t grow = (incr + need - room - 1) / incr * incr;
    if (seg->size <= SIZE_MAX - grow && ResizeSegment(r, seg, seg->size + grow))
      room = static_cast<size_t>(reinterpret_cast<char*>(seg->end) - block);
  }
  char* result = block;
  if (room < need) {
    if (!(type & (kZuvRegionResizeCopy | kZuvRegionResizeMove))) return nullptr;
    char* p = LastAllocCore(r, s);
    if (!p) return nullptr;
    if (FindSegment(r->data, p) == seg) {
      // The segment grew while extending: the block now fits where it is.
      seg->freeArea = block;
      Carve(seg, s);
    } else {
      if (type & kZuvRegionResizeCopy) memcpy(p, block, oldSize);
      seg->freeArea = block;
      result = p;
    }
  } else {
    seg->freeArea = block;
    Carve(seg, s);
  }
  if ((type & kZuvRegionResizeZero) && s > oldSize) memset(result + oldSize, 0, s - oldSize);
  Trace(r, addr, result, n, kName);
  return result;
}

ptrdiff_t LastAddr(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  Segment* seg = FindSegment(r->data, addr);
  char* block;
  size_t size;
  const char* p = static_cast<const char*>(addr);
  if (!seg || !LastBlock(seg, &block, &size) || p < block || p >= block + size) {
    BadAddress(r, addr);
    return -1;
  }
  return p - block;
}

ptrdiff_t LastSize(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  size_t size;
  return FindLast(r->data, addr, &size) ? static_cast<ptrdiff_t>(size) : -1;
}

int LastCompact(ZRegion* r) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  return CompactFreeAreas(r);
}

void* LastAlign(ZRegion*, size_t, size_t) { return nullptr; }

}  // namespace

void LastStat(ZRegion* r, ZRegionStat* st, ZRegionWalkFn walk, void* context) {
  for (Segment* seg = r->data->segs; seg; seg = seg->next) {
    char* top = seg->freeArea;
    char* block;
    size_t size;
    for (char* p = top; BlockBelow(seg, p, &block, &size); p = block) {
      ++st->busyCount;
      st->busyBytes += size;
      if (size > st->maxBusy) st->maxBusy = size;
      if (walk) walk(r, block, size, false, context);
    }
    size_t avail = Available(seg);
    if (avail) {
      ++st->freeCount;
      st->freeBytes += avail;
      if (avail > st->maxFree) st->maxFree = avail;
      if (walk) walk(r, top, avail, true, context);
    }
  }
}

}  // namespace zregion

using namespace zregion;

const ZRegionMethod kZuvRegionLastFit = {LastAlloc, LastResize, LastFree, LastAddr, LastSize,
                                         LastCompact, LastAlign, kZuvRegionLastType};

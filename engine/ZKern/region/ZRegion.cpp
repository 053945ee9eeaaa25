// Region core: the root region, the standard disciplines, opening and closing
// regions, extension, statistics, tracing and the operation entry points.
// Each region keeps its segments in an address-ordered index, so that the
// segment of an address (validating an untrusted free, addr, size) is a
// binary search rather than a walk of every segment.
#include "region/ZRegion.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <new>

#include "region/ZRegionCore.h"
#include "region/ZRegionSystemStore.h"

using namespace zregion;

namespace {

// Segments come from the process's store, which maps them many at a time and
// keeps released ones for reuse.
void* SystemMemory(ZRegion*, void* oldAddr, size_t oldSize, size_t newSize, ZRegionDiscipline*) {
  // Follows the memory-function contract with the process store: a zero old size takes fresh
  // memory, and a zero new size gives it back and reports success by returning oldAddr. Any other
  // request returns null, so ResizeSegment fails and Extend falls back to a new segment.
  if (oldSize == 0) return ZRegionSystemStore::Process().Take(newSize);
  if (newSize == 0) {
    ZRegionSystemStore::Process().Give(oldAddr, oldSize);
    return oldAddr;
  }
  return nullptr;  // virtual memory is not resized in place
}

// Heap segments are blocks of the root region. An in-place resize passes resize type 0, with
// neither copy nor move, so the root can only grow or shrink the block where it lies; a moved
// result would break the rule that success returns oldAddr.
void* HeapMemory(ZRegion*, void* oldAddr, size_t oldSize, size_t newSize, ZRegionDiscipline*) {
  ZRegion* root = ZuvRegionRoot();
  if (!root) return nullptr;
  if (oldSize == 0) return ZuvRegionAlloc(root, newSize);
  if (newSize == 0) {
    ZuvRegionFree(root, oldAddr);
    return oldAddr;
  }
  return ZuvRegionResize(root, oldAddr, newSize, 0);
}

// No exception handler, and increment 0, which OpenData turns into kZuvRegionDefaultIncrement.
ZRegionDiscipline c_systemDiscipline = {SystemMemory, nullptr, 0};
ZRegionDiscipline c_heapDiscipline = {HeapMemory, nullptr, 0};
// The root region: a static handle whose data lives in its first segment,
// laid out on first use. It heads the global list of regions.
ZRegion c_root = {};
// -1 means no target: Trace returns at once whatever a region's mode says.
int c_traceFd = -1;

// One interned name; the name is stored past the end of the node, which is allocated with room for
// the string and its terminator.
struct NameNode {
  NameNode* next;
  char name[1];
};
NameNode* c_names = nullptr;

// Lays out the region data and the first segment.
bool OpenData(ZRegion* r, ZRegionDiscipline* disc, uint32_t type, uint32_t mode) {
  // An increment that is not a multiple of kAlign becomes one. If kAlign were 16, an increment of
  // 4 (a divisor) becomes 16, and 24 becomes 384.
  size_t incr = disc->increment ? disc->increment : kZuvRegionDefaultIncrement;
  if (incr % kAlign) incr = (kAlign % incr == 0) ? kAlign : incr * kAlign;
  // Keeps incr small enough that later sums such as s + slack + 2 * incr in Extend cannot
  // overflow.
  if (incr > SIZE_MAX / 4) return false;
  // Rounds incr + kFirstSlack down to whole increments, never below one. With incr 8192 and a
  // smaller slack, first is 8192.
  size_t first = incr * ((incr + kFirstSlack) / incr);
  void* mem = disc->memoryf(r, nullptr, 0, first, disc);
  if (!mem) return false;
  // The region data sits at the aligned start of the first memory, and its segment header follows.
  // That segment becomes dataSeg, which compaction never releases and Close releases last.
  char* at = AlignUp(mem, kAlign);
  RegionData* vd = new (at) RegionData{};
  vd->mode = mode | type;
  vd->incr = incr;
  Segment* seg = reinterpret_cast<Segment*>(at + RoundUp(sizeof(RegionData), kAlign));
  Block* firstBlock = InitSegment(r, seg, mem, first);
  vd->segs = seg;
  vd->dataSeg = seg;
  IndexReset(vd);
  r->data = vd;
  // For best fit, the whole body of the first segment becomes one free block. It ends the head
  // segment, so it is the wilderness.
  if (IsBestFamily(vd->mode)) {
    SetFree(firstBlock, seg, static_cast<size_t>(reinterpret_cast<char*>(seg->end) - Body(firstBlock)), 0);
    vd->wild = firstBlock;
  }
  return true;
}

// New regions go right after the root, which heads the list.
void LinkRegion(ZRegion* r) {
  r->next = c_root.next;
  c_root.next = r;
}

// Walks the singly linked list through the address of each next field; a region that is not in the
// list is ignored.
void UnlinkRegion(ZRegion* r) {
  for (ZRegion** p = &c_root.next; *p; p = &(*p)->next) {
    if (*p == r) {
      *p = r->next;
      return;
    }
  }
}

// Used to clear the non-best methods: every segment's unused area starts again at its first block,
// and the pool state is dropped.
void ResetFreeAreas(RegionData* vd) {
  for (Segment* seg = vd->segs; seg; seg = seg->next) seg->freeArea = reinterpret_cast<char*>(FirstBlock(seg));
  vd->poolSize = vd->poolBlock = 0;
  vd->poolFree = nullptr;
}

}  // namespace

namespace zregion {

Block* InitSegment(ZRegion* r, Segment* seg, void* mem, size_t size) {
  seg->region = r;
  seg->next = nullptr;
  seg->addr = mem;
  seg->size = size;
  // The end block is a busy header at the last aligned position one header short of the end of the
  // memory. It bounds block walks and merges, and its kPFree bit tells whether the block before it
  // is free.
  Block* end = reinterpret_cast<Block*>(AlignDown(static_cast<char*>(mem) + size - kHeader, kAlign));
  seg->end = end;
  Block* first = FirstBlock(seg);
  seg->areaSize = static_cast<size_t>(reinterpret_cast<char*>(end) + kHeader - reinterpret_cast<char*>(first));
  seg->freeArea = reinterpret_cast<char*>(first);
  end->seg = seg;
  end->size = kBusy;
  return first;
}

// Grows the head segment in place when it can, otherwise maps a new segment; when both fail, it
// asks the exception handler. For best fit, *block receives a free block that covers the new
// space.
Segment* Extend(ZRegion* r, size_t s, Block** block) {
  RegionData* vd = r->data;
  ZRegionDiscipline* disc = r->disc;
  size_t incr = vd->incr;
  if (block) *block = nullptr;
  // Rejects sizes whose rounding below would overflow.
  if (s > SIZE_MAX - kExtendSlack - 2 * incr) return nullptr;
  size_t e = RoundUp(s + kExtendSlack, incr);
  bool best = IsBestFamily(vd->mode);
  for (;;) {
    Segment* head = vd->segs;
    if (head) {
      // The free block that ends the head segment is kept; only what it
      // lacks is asked for.
      Block* wild = (best && vd->wild && Next(vd->wild) == head->end) ? vd->wild : nullptr;
      // Whole increments that the wilderness and its header already cover. For example, with incr
      // 8192, e 16384 and a wilderness of 9000 bytes including its header, f is 8192 and only 8192
      // is asked for. When the wilderness already covers e (it was passed over under
      // kZuvRegionNoWilderness), one increment is added.
      size_t f = wild ? incr * ((Size(wild) + kHeader) / incr) : 0;
      size_t grow = e > f ? e - f : incr;
      Block* oldEnd = head->end;
      if (head->size <= SIZE_MAX - grow && ResizeSegment(r, head, head->size + grow)) {
        if (best) {
          // Without a wilderness, the old end sentinel's header becomes the header of the new free
          // block.
          Block* b = wild ? wild : oldEnd;
          if (wild) vd->wild = nullptr;
          SetFree(b, head, static_cast<size_t>(reinterpret_cast<char*>(head->end) - Body(b)), b->size & kPFree);
          *block = b;
        }
        return head;
      }
    }
    // The new segment goes to the front of the list and so becomes the head segment that later
    // growth targets.
    void* mem = disc->memoryf(r, nullptr, 0, e, disc);
    if (mem) {
      Segment* seg = reinterpret_cast<Segment*>(AlignUp(mem, kAlign));
      Block* first = InitSegment(r, seg, mem, e);
      seg->next = vd->segs;
      vd->segs = seg;
      IndexAdd(vd, seg);
      if (best) {
        if (Block* w = vd->wild) {
          // The old wilderness no longer ends the head segment.
          vd->wild = nullptr;
          // Junk counts as busy, so the block after it must lose its prev-free mark. The block
          // waits in the junk cache until Reclaim merges it.
          w->size |= kBusy | kJunk;
          Next(w)->size &= ~kPFree;
          CacheJunk(vd, w);
        }
        SetFree(first, seg, static_cast<size_t>(reinterpret_cast<char*>(seg->end) - Body(first)), 0);
        *block = first;
      }
      return seg;
    }
    if (!disc->exceptf) return nullptr;
    // The size asked for travels as a pointer-sized integer.
    int rv = disc->exceptf(r, kZuvRegionEventNoMemory, reinterpret_cast<void*>(static_cast<uintptr_t>(s)), disc);
    // A positive reply retries the whole extension. Zero sets the retry bit in the mode and fails,
    // and a negative reply just fails.
    if (rv > 0) continue;
    if (rv == 0) vd->mode |= kZuvRegionRetry;
    return nullptr;
  }
}

bool ResizeSegment(ZRegion* r, Segment* seg, size_t newSize) {
  void* p = r->disc->memoryf(r, seg->addr, seg->size, newSize, r->disc);
  // Only an in-place result counts; any other result leaves the segment untouched.
  if (!p || p != seg->addr) return false;
  Block* oldEnd = seg->end;
  Block* newEnd = reinterpret_cast<Block*>(AlignDown(static_cast<char*>(seg->addr) + newSize - kHeader, kAlign));
  seg->size = newSize;
  seg->end = newEnd;
  // Adds the distance the end moved. When shrinking, this distance is negative, and the unsigned
  // sum wraps to the smaller size. The old end header is left for the caller to reuse.
  seg->areaSize = seg->areaSize + static_cast<size_t>(reinterpret_cast<char*>(newEnd) - reinterpret_cast<char*>(oldEnd));
  newEnd->seg = seg;
  newEnd->size = kBusy;
  return true;
}

int CompactFreeAreas(ZRegion* r) {
  RegionData* vd = r->data;
  size_t incr = vd->incr;
  Segment** link = &vd->segs;
  while (Segment* seg = *link) {
    // A segment whose free area still starts at its first block holds nothing and is released,
    // unless it holds the region data.
    if (seg->freeArea == reinterpret_cast<char*>(FirstBlock(seg)) && seg != vd->dataSeg) {
      // On success, link already points at the next segment, so the walk must not advance.
      if (ReleaseSegment(r, link)) continue;
    }
    // Only whole increments of the unused tail are cut. With incr 8192 and 20000 unused bytes,
    // 16384 go.
    size_t cut = static_cast<size_t>(reinterpret_cast<char*>(seg->end) - seg->freeArea) / incr * incr;
    if (cut) ResizeSegment(r, seg, seg->size - cut);
    link = &seg->next;
  }
  return 0;
}

// Unlinks before releasing and relinks if the memory function refuses, so the list stays
// consistent either way.
bool ReleaseSegment(ZRegion* r, Segment** link) {
  Segment* seg = *link;
  void* addr = seg->addr;
  *link = seg->next;
  if (r->disc->memoryf(r, addr, seg->size, 0, r->disc) != addr) {
    *link = seg;
    return false;
  }
  IndexRemove(r->data, seg);
  return true;
}

// The index lists the segments by descending address: the system hands out
// new memory below the old as a rule, so a new segment usually goes last.
// The position of the first entry that lies below key.
// Branch-free, so that random lookups do not pay for mispredictions.
static size_t IndexBelow(const RegionData* vd, uintptr_t key) {
  // Counts the entries at or above key; with descending order, that count is the position of the
  // first entry below key. Tracing [0x5000, 0x3000, 0x1000] with key 0x3800 gives base at 0x5000
  // and a result of 1.
  size_t len = vd->indexCount;
  if (len == 0) return 0;
  Segment* const* base = vd->index;
  while (len > 1) {
    size_t half = len / 2;
    base += reinterpret_cast<uintptr_t>(base[half]) >= key ? half : 0;
    len -= half;
  }
  return static_cast<size_t>(base - vd->index) + (reinterpret_cast<uintptr_t>(*base) >= key ? 1 : 0);
}

Segment* FindSegment(RegionData* vd, const void* p) {
  if (vd->indexLost) {
    for (Segment* seg = vd->segs; seg; seg = seg->next)
      if (InSegment(seg, p)) return seg;
    return nullptr;
  }
  // Only the highest segment that starts below p may hold it.
  size_t at = IndexBelow(vd, reinterpret_cast<uintptr_t>(p));
  // Every segment starts at or above p.
  if (at == vd->indexCount) return nullptr;
  Segment* seg = vd->index[at];
  return InSegment(seg, p) ? seg : nullptr;
}

// The index and the size lists get their memory here, and InBins relies on it being zero-filled.
void* SideMap(size_t bytes) {
  void* p = ZRegionSystemStore::Process().Take(bytes);
  // A reused segment holds what its last user left.
  if (p) memset(p, 0, bytes);
  return p;
}

void SideUnmap(void* p, size_t bytes) {
  if (p) ZRegionSystemStore::Process().Give(p, bytes);
}

void IndexRelease(RegionData* vd) {
  // The inline array lives in the region data and is never given back.
  if (vd->index && vd->index != vd->indexInline) SideUnmap(vd->index, vd->indexCap * sizeof(Segment*));
  vd->index = nullptr;
  vd->indexCount = vd->indexCap = 0;
}

void IndexReset(RegionData* vd) {
  // Rebuilds from the segment list and drops any earlier index pointer without freeing it.
  vd->index = vd->indexInline;
  vd->indexCap = kIndexInline;
  vd->indexCount = 0;
  vd->indexLost = false;
  for (Segment* seg = vd->segs; seg; seg = seg->next) IndexAdd(vd, seg);
}

void IndexAdd(RegionData* vd, Segment* seg) {
  if (vd->indexLost) return;
  if (vd->indexCount == vd->indexCap) {
    // Doubles, starting with a page's worth once the inline entries are full.
    size_t cap = vd->indexCap < 512 ? 512 : vd->indexCap * 2;
    auto* grown = static_cast<Segment**>(SideMap(cap * sizeof(Segment*)));
    if (!grown) {
      // Lookups walk the segment list from now on.
      IndexRelease(vd);
      vd->indexLost = true;
      return;
    }
    memcpy(grown, vd->index, vd->indexCount * sizeof(Segment*));
    // IndexRelease zeroes the count, so it is saved first.
    size_t count = vd->indexCount;
    IndexRelease(vd);
    vd->index = grown;
    vd->indexCap = cap;
    vd->indexCount = count;
  }
  // The new entry goes before the first entry below it, which keeps the order descending. A
  // segment below all others lands at the end, and nothing moves.
  size_t at = IndexBelow(vd, reinterpret_cast<uintptr_t>(seg));
  memmove(vd->index + at + 1, vd->index + at, (vd->indexCount - at) * sizeof(Segment*));
  vd->index[at] = seg;
  ++vd->indexCount;
}

void IndexRemove(RegionData* vd, Segment* seg) {
  if (vd->indexLost) return;
  // Its entry is the one just above the first entry below it.
  size_t at = IndexBelow(vd, reinterpret_cast<uintptr_t>(seg));
  // A segment not in the index changes nothing.
  if (at == 0 || vd->index[at - 1] != seg) return;
  memmove(vd->index + at - 1, vd->index + at, (vd->indexCount - at) * sizeof(Segment*));
  --vd->indexCount;
}

void BadAddress(ZRegion* r, const void* addr) {
  // Trusted regions report nothing, and the handler's reply is ignored.
  if (Trusted(r) || !r->disc->exceptf) return;
  r->disc->exceptf(r, kZuvRegionEventBadAddr, const_cast<void*>(addr), r->disc);
}

void Trace(ZRegion* r, const void* oldAddr, const void* newAddr, size_t size, const char* method) {
  // Both the process-wide target and the region's trace bit are needed.
  if (c_traceFd < 0 || !(r->data->mode & kZuvRegionTrace)) return;
  char buf[1024];
  // A line reads old:new:size:region:method:, then file,line: when a source is set, and ends with
  // a newline.
  int n = snprintf(buf, sizeof buf, "0x%" PRIxPTR ":0x%" PRIxPTR ":%zu:0x%" PRIxPTR ":%s:",
                   reinterpret_cast<uintptr_t>(oldAddr), reinterpret_cast<uintptr_t>(newAddr), size,
                   reinterpret_cast<uintptr_t>(r), method);
  if (n < 0) return;
  if (r->file && r->line > 0) {
    // The source is left out when it does not fit the line.
    int m = snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%s,%d:", r->file, r->line);
    // The check also keeps a byte free for the newline added below.
    if (m > 0 && static_cast<size_t>(n + m) < sizeof buf - 1) n += m;
  }
  buf[n++] = '\n';
  // A short or failed write is not retried.
  ssize_t written = write(c_traceFd, buf, static_cast<size_t>(n));
  (void)written;
}

// Equal names share one copy held in the root region, so IsInternedName can compare pointers. An
// allocation failure gives null.
const char* InternName(const char* name) {
  if (!name) return nullptr;
  for (NameNode* n = c_names; n; n = n->next)
    if (strcmp(n->name, name) == 0) return n->name;
  size_t len = strlen(name);
  auto* node = static_cast<NameNode*>(ZuvRegionAlloc(ZuvRegionRoot(), offsetof(NameNode, name) + len + 1));
  if (!node) return nullptr;
  memcpy(node->name, name, len + 1);
  node->next = c_names;
  c_names = node;
  return node->name;
}

bool IsInternedName(const char* p) {
  for (NameNode* n = c_names; n; n = n->next)
    if (n->name == p) return true;
  return false;
}

}  // namespace zregion

ZRegionDiscipline* ZuvRegionSystemDiscipline() { return &c_systemDiscipline; }
ZRegionDiscipline* ZuvRegionHeapDiscipline() { return &c_heapDiscipline; }

ZRegion* ZuvRegionRoot() {
  // Built on first use; if OpenData fails, null is returned and the next call tries again.
  if (!c_root.data) {
    c_root.meth = kZuvRegionBestFit;
    c_root.disc = &c_systemDiscipline;
    if (!OpenData(&c_root, &c_systemDiscipline, kZuvRegionBestType, kZuvRegionTrusted)) return nullptr;
  }
  return &c_root;
}

ZRegion* ZuvRegionOpen(ZRegionDiscipline* disc, const ZRegionMethod* meth, uint32_t mode) {
  ZRegion* root = ZuvRegionRoot();
  if (!root || !disc || !disc->memoryf || !meth) return nullptr;
  auto* r = static_cast<ZRegion*>(ZuvRegionAlloc(root, sizeof(ZRegion)));
  if (!r) return nullptr;
  new (r) ZRegion{};
  r->meth = *meth;
  r->disc = disc;
  mode &= kZuvRegionModeBits;
  // Trusted skips address validation, which tracing and the debug method need.
  if ((mode & kZuvRegionTrace) || (meth->type & kZuvRegionDebugType)) mode &= ~kZuvRegionTrusted;
  if (disc->exceptf) {
    RegionData* existing = nullptr;
    // The handler may refuse (negative), or return positive with kept data to reuse; otherwise
    // fresh data is laid out.
    int rv = disc->exceptf(r, kZuvRegionEventOpen, &existing, disc);
    if (rv < 0) {
      ZuvRegionFree(root, r);
      return nullptr;
    }
    if (rv > 0 && existing) {
      // Reuse region data that the handler kept (for example in shared memory).
      r->data = existing;
      // Clears the per-use bits that the last owner may have left set.
      existing->mode &= ~(kZuvRegionBusy | kZuvRegionRetry | kZuvRegionLocal);
      // Each segment names its region handle, and this is a new handle.
      for (Segment* seg = existing->segs; seg; seg = seg->next) seg->region = r;
      // Closing gave back the memory of the index and the size lists; data
      // that was never closed may point at lists of another owner, which are
      // left alone.
      if (existing->bins) {
        existing->bins = nullptr;
        // binsOff stops InBins from making new lists, so larger free blocks go to the tree.
        existing->binsOff = true;
      }
      IndexReset(existing);
      LinkRegion(r);
      return r;
    }
  }
  if (!OpenData(r, disc, meth->type, mode)) {
    ZuvRegionFree(root, r);
    return nullptr;
  }
  LinkRegion(r);
  return r;
}

int ZuvRegionClose(ZRegion* r) {
  // The root and a handle without data cannot be closed.
  if (!r || r == &c_root || !r->data) return -1;
  RegionData* vd = r->data;
  if (vd->mode & kZuvRegionBusy) return -1;
  ZRegionDiscipline* disc = r->disc;
  if (disc->exceptf && disc->exceptf(r, kZuvRegionEventClose, nullptr, disc) < 0) return -1;
  if (vd->mode & kZuvRegionProfileType) ProfileDropRegion(r);
  // Moves size-list blocks into the tree and unmaps the lists, so that kept region data points at
  // no side memory.
  if (IsBestFamily(vd->mode)) BestDetach(vd);
  IndexRelease(vd);
  UnlinkRegion(r);
  // Read before the loop, because the region data lives in this segment.
  Segment* dataSeg = vd->dataSeg;
  for (Segment* seg = vd->segs; seg;) {
    Segment* next = seg->next;
    if (seg != dataSeg) disc->memoryf(r, seg->addr, seg->size, 0, disc);
    seg = next;
  }
  // The segment that holds the region data goes last.
  disc->memoryf(r, dataSeg->addr, dataSeg->size, 0, disc);
  // The handle came from the root region at open.
  ZuvRegionFree(&c_root, r);
  return 0;
}

int ZuvRegionClear(ZRegion* r) {
  if (!r) return -1;
  RegionOp op(r);
  if (!op.ok()) return -1;
  RegionData* vd = r->data;
  if (IsBestFamily(vd->mode)) {
    // Turns every segment into one junk block.
    BestClear(vd);
    if (vd->mode & kZuvRegionProfileType) ProfileClearRegion(r);
  } else {
    ResetFreeAreas(vd);
  }
  return 0;
}

uint32_t ZuvRegionSetMode(ZRegion* r, uint32_t bits, bool on) {
  if (!r || !r->data) return 0;
  RegionData* vd = r->data;
  // Type bits are reported but never changed; only bits inside kZuvRegionModeBits can change.
  uint32_t visible = kZuvRegionModeBits | kZuvRegionBestType | kZuvRegionPoolType | kZuvRegionLastType |
                     kZuvRegionDebugType | kZuvRegionProfileType;
  uint32_t old = vd->mode & visible;
  if (bits == 0 && !on) return old;
  bits &= kZuvRegionModeBits;
  if (on)
    vd->mode |= bits;
  else
    vd->mode &= ~bits;
  // Turning trusted on while trace or debug is set has no effect.
  if (vd->mode & (kZuvRegionTrace | kZuvRegionDebugType)) vd->mode &= ~kZuvRegionTrusted;
  return old;
}

int ZuvRegionStat(ZRegion* r, ZRegionStat* st, ZRegionWalkFn walk, void* context) {
  if (!r || !st) return -1;
  RegionOp op(r);
  if (!op.ok()) return -1;
  *st = ZRegionStat{};
  RegionData* vd = r->data;
  for (Segment* seg = vd->segs; seg; seg = seg->next) {
    ++st->segments;
    st->extent += seg->size;
  }
  // Any method that is neither best- nor last-family is counted as a pool.
  if (IsBestFamily(vd->mode))
    BestStat(r, st, walk, context);
  else if (vd->mode & kZuvRegionLastType)
    LastStat(r, st, walk, context);
  else
    PoolStat(r, st, walk, context);
  return 0;
}

// Walks the list over each segment's whole memory, not through the index; it returns the memory
// start, not the segment header.
void* ZuvRegionSegment(ZRegion* r, const void* addr) {
  if (!r || !r->data) return nullptr;
  for (Segment* seg = r->data->segs; seg; seg = seg->next) {
    const char* base = static_cast<const char*>(seg->addr);
    const char* p = static_cast<const char*>(addr);
    if (p >= base && p < base + seg->size) return seg->addr;
  }
  return nullptr;
}

ZRegion* ZuvRegionOf(const void* addr) {
  // Regions over the heap discipline live inside the root region's blocks,
  // so the root is asked last.
  ZRegion* root = ZuvRegionRoot();
  // With no root, the loop is skipped and the null root then matches nothing.
  for (ZRegion* r = root ? root->next : nullptr; r; r = r->next)
    if (ZuvRegionSegment(r, addr)) return r;
  return ZuvRegionSegment(root, addr) ? root : nullptr;
}

int ZuvRegionWalkSegments(ZRegion* region, ZRegionSegmentFn fn, void* context) {
  if (!fn) return -1;
  // A given region walks only itself. Null walks the root and then each linked region, and the
  // first non-zero reply ends the walk.
  for (ZRegion* r = region ? region : ZuvRegionRoot(); r; r = region ? nullptr : r->next) {
    for (Segment* seg = r->data->segs; seg; seg = seg->next) {
      int rv = fn(r, seg->addr, seg->size, context);
      if (rv) return rv;
    }
  }
  return 0;
}

ZRegionDiscipline* ZuvRegionSetDiscipline(ZRegion* r, ZRegionDiscipline* disc) {
  // Existing segments will be released through the new discipline, so it must use the same memory
  // function. Only the old handler can refuse.
  if (!r || !disc || disc->memoryf != r->disc->memoryf) return nullptr;
  ZRegionDiscipline* old = r->disc;
  if (old->exceptf && old->exceptf(r, kZuvRegionEventDiscipline, disc, old) != 0) return nullptr;
  r->disc = disc;
  return old;
}

ZRegionDiscipline* ZuvRegionGetDiscipline(ZRegion* r) { return r ? r->disc : nullptr; }

int ZuvRegionTraceTarget(int fd) {
  // One target serves the whole process.
  int old = c_traceFd;
  c_traceFd = fd;
  return old;
}

void ZuvRegionSetUser(ZRegion* r, void* user) {
  if (r) r->user = user;
}
void* ZuvRegionGetUser(ZRegion* r) { return r ? r->user : nullptr; }

void ZuvRegionSetSource(ZRegion* r, const char* file, int line) {
  if (!r) return;
  // Trace adds file and line only when file is set and line is positive.
  r->file = file;
  r->line = line;
}

// Each entry point calls the method record copied at open; a null region gives null or -1.
void* ZuvRegionAlloc(ZRegion* r, size_t size) { return r ? r->meth.alloc(r, size) : nullptr; }
void* ZuvRegionResize(ZRegion* r, void* addr, size_t size, int type) {
  return r ? r->meth.resize(r, addr, size, type) : nullptr;
}
int ZuvRegionFree(ZRegion* r, void* addr) { return r ? r->meth.free(r, addr) : -1; }
ptrdiff_t ZuvRegionAddr(ZRegion* r, const void* addr) { return r ? r->meth.addr(r, addr) : -1; }
ptrdiff_t ZuvRegionSize(ZRegion* r, const void* addr) { return r ? r->meth.size(r, addr) : -1; }
int ZuvRegionCompact(ZRegion* r) { return r ? r->meth.compact(r) : -1; }
void* ZuvRegionAlign(ZRegion* r, size_t size, size_t alignment) {
  return r ? r->meth.align(r, size, alignment) : nullptr;
}

// The best-fit method. Frees are deferred: a freed block is only marked junk
// and cached by size; same-size requests reuse it straight from the cache, and
// junk is merged with its neighbours in batches when an allocation finds
// nothing. Merged free blocks below 64 bytes sit in per-size lists, larger ones
// in a size-ordered structure: one list per size up to 8 KiB with a bitmap of
// the sizes present, and a top-down splay tree ordered by size (equal sizes
// chained on one node) above that. The size lists replace a tree that held
// every size, whose splaying cost more than the rest of an allocation; the
// block chosen is the same smallest sufficient one.
// A set-aside block serves runs of allocations by splitting, and the
// wilderness block is the free space at the end of the head segment.
//
// Change from the plain design: a merged free block of the smallest size (a
// body of one word) sits in no list and waits for a neighbour to merge with:
// in a one-way list, each merge that took one searched the list for it, and
// freeing many small blocks (a chain of groups, the garbage of a collection)
// cost their square.
#include <cstring>

#include "region/ZRegionCore.h"

namespace zregion {
namespace {

const char kName[] = "best";

// Free lists: the header's first word links to the next block, the first
// body word to the previous one.
void LinkFront(Block** head, Block* b) {
  Block* first = *head;
  b->link = first;
  Word(b, 0) = nullptr;
  if (first) Word(first, 0) = b;
  *head = b;
}

void Unlink(Block** head, Block* b) {
  Block* prev = Word(b, 0);
  Block* next = b->link;
  if (prev)
    prev->link = next;
  else
    *head = next;
  if (next) Word(next, 0) = prev;
}

// Small free lists. A free block of the smallest size, whose only body word
// holds its own address, has no room for a link back, so it sits in no list:
// it is taken when a neighbour merges with it (a one-way list had each merge
// search it, and freeing many small blocks cost their square).
void ListPush(RegionData* vd, Block* b) {
  if (Size(b) > kMinBody) LinkFront(&vd->freeList[SmallIndex(Size(b))], b);
}

Block* ListPop(RegionData* vd, int i) {
  Block* b = vd->freeList[i];
  if (!b) return nullptr;
  Block* next = b->link;
  vd->freeList[i] = next;
  if (next) Word(next, 0) = nullptr;
  return b;
}

void ListRemove(RegionData* vd, Block* b) {
  if (Size(b) > kMinBody) Unlink(&vd->freeList[SmallIndex(Size(b))], b);
}

// Tree nodes keep their children in the first two body words and the chain of
// equal-sized blocks in the next two; a chained block's back link is never
// null, the node's is.
Block*& Left(Block* b) { return Word(b, 0); }
Block*& Right(Block* b) { return Word(b, 1); }
Block*& ChainNext(Block* b) { return Word(b, 2); }
Block*& ChainPrev(Block* b) { return Word(b, 3); }

// Top-down splay: brings the node of the given size, or the last node on the
// way to it, to the root.
Block* Splay(Block* t, size_t key) {
  Block* leftTree = nullptr;
  Block* rightTree = nullptr;
  Block** leftHook = &leftTree;
  Block** rightHook = &rightTree;
  for (;;) {
    size_t size = Size(t);
    if (key < size) {
      Block* l = Left(t);
      if (!l) break;
      if (key < Size(l)) {
        Left(t) = Right(l);
        Right(l) = t;
        t = l;
        if (!Left(t)) break;
      }
      *rightHook = t;
      rightHook = &Left(t);
      t = Left(t);
    } else if (key > size) {
      Block* r = Right(t);
      if (!r) break;
      if (key > Size(r)) {
        Right(t) = Left(r);
        Left(r) = t;
        t = r;
        if (!Right(t)) break;
      }
      *leftHook = t;
      leftHook = &Right(t);
      t = Right(t);
    } else {
      break;
    }
  }
  *leftHook = Left(t);
  *rightHook = Right(t);
  Left(t) = leftTree;
  Right(t) = rightTree;
  return t;
}

void TreeInsert(RegionData* vd, Block* b) {
  size_t key = Size(b);
  ChainNext(b) = nullptr;
  ChainPrev(b) = nullptr;
  Block* t = vd->tree;
  if (!t) {
    Left(b) = Right(b) = nullptr;
    vd->tree = b;
    return;
  }
  t = Splay(t, key);
  if (Size(t) == key) {
    Left(b) = Right(b) = nullptr;
    ChainNext(b) = ChainNext(t);
    ChainPrev(b) = t;
    if (ChainNext(t)) ChainPrev(ChainNext(t)) = b;
    ChainNext(t) = b;
    vd->tree = t;
    return;
  }
  if (key < Size(t)) {
    Left(b) = Left(t);
    Right(b) = t;
    Left(t) = nullptr;
  } else {
    Right(b) = Right(t);
    Left(b) = t;
    Right(t) = nullptr;
  }
  vd->tree = b;
}

void TreeRemove(RegionData* vd, Block* b) {
  if (Block* p = ChainPrev(b)) {
    ChainNext(p) = ChainNext(b);
    if (ChainNext(b)) ChainPrev(ChainNext(b)) = p;
    return;
  }
  Block* t = Splay(vd->tree, Size(b));  // b itself
  if (Block* c = ChainNext(t)) {
    Left(c) = Left(t);
    Right(c) = Right(t);
    ChainPrev(c) = nullptr;
    vd->tree = c;
    return;
  }
  if (!Left(t)) {
    vd->tree = Right(t);
  } else {
    Block* l = Splay(Left(t), Size(t));  // the largest of the left side, no right child
    Right(l) = Right(t);
    vd->tree = l;
  }
}

// Takes the smallest tree block of at least s bytes.
Block* TreeTakeBest(RegionData* vd, size_t s) {
  if (!vd->tree) return nullptr;
  Block* t = Splay(vd->tree, s);
  vd->tree = t;
  Block* best = t;
  if (Size(t) < s) {
    best = Right(t);
    if (!best) return nullptr;
    while (Left(best)) best = Left(best);
  }
  if (Block* c = ChainNext(best)) best = c;
  TreeRemove(vd, best);
  return best;
}

// Size lists: linked like the small free lists.
int BinIndex(size_t size) { return static_cast<int>((size - kSmallLimit) / kAlign); }

// True when a free block of this size (64 bytes or more) belongs in the size
// lists; makes them on first use.
bool InBins(RegionData* vd, size_t size) {
  if (size >= kBinLimit || vd->binsOff) return false;
  if (!vd->bins) {
    vd->bins = static_cast<SizeBins*>(SideMap(sizeof(SizeBins)));  // zero-filled
    if (!vd->bins) {
      vd->binsOff = true;
      return false;
    }
  }
  return true;
}

void BinPush(SizeBins* bins, Block* b) {
  int i = BinIndex(Size(b));
  LinkFront(&bins->heads[i], b);
  bins->bits[i / 64] |= uint64_t{1} << (i % 64);
  bins->summary |= uint64_t{1} << (i / 64);
}

void BinRemove(SizeBins* bins, Block* b) {
  int i = BinIndex(Size(b));
  Unlink(&bins->heads[i], b);
  if (!bins->heads[i]) {
    bins->bits[i / 64] &= ~(uint64_t{1} << (i % 64));
    if (!bins->bits[i / 64]) bins->summary &= ~(uint64_t{1} << (i / 64));
  }
}

// Takes the first block of the smallest non-empty list of at least s bytes.
Block* BinTakeBest(SizeBins* bins, size_t s) {
  int i = BinIndex(s);
  int w = i / 64;
  uint64_t m = bins->bits[w] & (~uint64_t{0} << (i % 64));
  if (!m) {
    uint64_t above = w + 1 < 64 ? bins->summary & (~uint64_t{0} << (w + 1)) : 0;
    if (!above) return nullptr;
    w = __builtin_ctzll(above);
    m = bins->bits[w];
  }
  Block* b = bins->heads[w * 64 + __builtin_ctzll(m)];
  BinRemove(bins, b);
  return b;
}

// The free blocks of 64 bytes and more: size lists and tree.
bool LargeFreeEmpty(const RegionData* vd) { return !vd->tree && !(vd->bins && vd->bins->summary); }

// Takes the smallest free block of at least s (64 or more) bytes.
Block* LargeTakeBest(RegionData* vd, size_t s) {
  if (vd->bins && s < kBinLimit)
    if (Block* b = BinTakeBest(vd->bins, s)) return b;
  // The tree holds only larger blocks while the size lists exist.
  return TreeTakeBest(vd, s);
}

// Takes a free block out of whichever free structure holds it.
void Unfile(RegionData* vd, Block* b) {
  size_t size = Size(b);
  if (b == vd->wild)
    vd->wild = nullptr;
  else if (size < kSmallLimit)
    ListRemove(vd, b);
  else if (size < kBinLimit && vd->bins)
    BinRemove(vd->bins, b);
  else
    TreeRemove(vd, b);
}

// Files a free block: at the end of the head segment it is the wilderness.
void File(RegionData* vd, Block* b) {
  size_t size = Size(b);
  if (vd->segs && Next(b) == vd->segs->end)
    vd->wild = b;
  else if (size < kSmallLimit)
    ListPush(vd, b);
  else if (InBins(vd, size))
    BinPush(vd->bins, b);
  else
    TreeInsert(vd, b);
}

// Turns a pending junk block into a free block, joined with the free blocks
// around it, and files it. A junk neighbour stays as it is: it is merged
// when its own turn comes (and then finds this block free).
void MergeJunk(RegionData* vd, Block* b) {
  Segment* seg = b->seg;
  size_t size = Size(b);
  size_t pfree = b->size & kPFree;
  if (pfree) {
    Block* p = PrevFree(b);
    Unfile(vd, p);
    size += Size(p) + kHeader;
    pfree = p->size & kPFree;
    b = p;
  }
  for (Block* n = reinterpret_cast<Block*>(Body(b) + size); IsFree(n);
       n = reinterpret_cast<Block*>(Body(b) + size)) {
    Unfile(vd, n);
    size += kHeader + Size(n);
  }
  SetFree(b, seg, size, pfree);
  File(vd, b);
}

// Hands out s bytes of free or junk block b, splitting off a surplus of at
// least one smallest block.
Block* Carve(RegionData* vd, Block* b, Segment* seg, size_t s, bool fromJunk) {
  size_t pfree = b->size & kPFree;
  size_t size = Size(b);
  Block* next = Next(b);
  if (size - s >= kMinBlock) {
    Block* rem = reinterpret_cast<Block*>(Body(b) + s);
    size_t remSize = size - s - kHeader;
    if (!fromJunk && !LargeFreeEmpty(vd) && next == vd->segs->end) {
      SetFree(rem, seg, remSize, 0);
      vd->wild = rem;
    } else {
      rem->seg = seg;
      rem->size = remSize | kBusy | kJunk;
      next->size &= ~kPFree;
      if (vd->setAside) CacheJunk(vd, vd->setAside);
      vd->setAside = rem;
    }
    size = s;
  } else {
    next->size &= ~kPFree;
  }
  b->seg = seg;
  b->size = size | kBusy | pfree;
  return b;
}

// Cuts busy block b down to s bytes; the rest becomes a junk block.
void SplitOff(RegionData* vd, Block* b, size_t s) {
  Block* rem = reinterpret_cast<Block*>(Body(b) + s);
  rem->seg = b->seg;
  rem->size = (Size(b) - s - kHeader) | kBusy | kJunk;
  b->size = s | (b->size & kFlags);
  CacheJunk(vd, rem);
}

}  // namespace

void SetFree(Block* b, Segment* seg, size_t size, size_t pfree) {
  b->seg = seg;
  b->size = size | pfree;
  SelfWord(b) = b;
  Next(b)->size |= kPFree;
}

void CacheJunk(RegionData* vd, Block* b) {
  int i = JunkIndex(Size(b));
  Word(b, 0) = vd->junk[i];
  vd->junk[i] = b;
}

int Reclaim(ZRegion* r, int fromList) {
  RegionData* vd = r->data;
  if (vd->setAside) {
    CacheJunk(vd, vd->setAside);
    vd->setAside = nullptr;
  }
  int count = 0;
  for (int i = kLargeJunk; i >= fromList; --i) {
    Block* list = vd->junk[i];
    vd->junk[i] = nullptr;
    while (Block* b = list) {
      list = Word(b, 0);
      MergeJunk(vd, b);
      ++count;
    }
  }
  return count;
}

Block* BestAllocBlock(ZRegion* r, size_t s) {
  RegionData* vd = r->data;
  if (s < kSmallLimit) {
    int i = SmallIndex(s);
    if (Block* b = vd->junk[i]) {
      vd->junk[i] = Word(b, 0);
      b->size &= ~kJunk;
      return b;
    }
  }
  if (Block* b = vd->setAside) {
    vd->setAside = nullptr;
    if (Size(b) >= s) {
      b->size &= ~kJunk;
      return Carve(vd, b, b->seg, s, true);
    }
    CacheJunk(vd, b);
  }
  bool retried = false;
  for (;;) {
    Block* b = nullptr;
    if (s < kSmallLimit)
      for (int i = SmallIndex(s); i < kSmallLists && !b; ++i) b = ListPop(vd, i);
    if (!b) {
      if (vd->junk[kLargeJunk]) Reclaim(r, kLargeJunk);
      b = LargeTakeBest(vd, s < kSmallLimit ? kSmallLimit : s);
    }
    if (!b && Reclaim(r, 0) > 0) continue;
    if (!b && !(vd->mode & kZuvRegionNoWilderness) && vd->wild && Size(vd->wild) >= s) {
      b = vd->wild;
      vd->wild = nullptr;
    }
    if (!b) Extend(r, s, &b);
    if (b) return Carve(vd, b, SegmentOfFree(b), s, false);
    if (!RetryOnce(vd, &retried)) return nullptr;
  }
}

void BestFreeBlock(ZRegion* r, Block* b) {
  RegionData* vd = r->data;
  b->size |= kJunk;
  memset(Body(b), kFreeFill, Size(b));
  if (Size(b) < kSmallLimit)
    CacheJunk(vd, b);
  else if (!vd->setAside)
    vd->setAside = b;
  else
    CacheJunk(vd, b);
}

void* BestResizeBlock(ZRegion* r, void* addr, size_t s, int type) {
  RegionData* vd = r->data;
  Block* b = HeadOf(addr);
  Segment* seg = b->seg;
  size_t oldSize = Size(b);
  // Grow into the free and junk blocks that follow.
  bool reclaimed = false;
  while (Size(b) < s) {
    Block* n = Next(b);
    if (IsFree(n)) {
      Unfile(vd, n);
      b->size += kHeader + Size(n);
      Next(b)->size &= ~kPFree;
    } else if (IsJunk(n) && !reclaimed) {
      reclaimed = true;
      Reclaim(r, 0);
    } else {
      break;
    }
  }
  // The last block of its segment may grow with the segment.
  if (Size(b) < s && Next(b) == seg->end && vd->incr < s) {
    size_t grow = (vd->incr + s - Size(b) + kAlign - 1) / vd->incr * vd->incr;
    Block* oldEnd = seg->end;
    if (seg->size <= SIZE_MAX - grow && ResizeSegment(r, seg, seg->size + grow))
      b->size += static_cast<size_t>(reinterpret_cast<char*>(seg->end) - reinterpret_cast<char*>(oldEnd));
  }
  // Keep a little slack rather than splitting off small surpluses.
  size_t slack = s < 32 ? s : (s >= 1024 ? 1024 : s / 2);
  size_t size = Size(b);
  if (size >= s + slack + kMinBlock) {
    SplitOff(vd, b, s);
    return addr;
  }
  if (size >= s) return addr;
  Block* nb = nullptr;
  if (type & (kZuvRegionResizeCopy | kZuvRegionResizeMove))
    nb = BestAllocBlock(r, RoundUp(oldSize + slack > s ? oldSize + slack : s, kAlign));
  if (!nb) {
    // A failed resize leaves the block as it was (what it absorbed is at
    // least one smallest block).
    if (Size(b) > oldSize) SplitOff(vd, b, oldSize);
    return nullptr;
  }
  if (type & kZuvRegionResizeCopy) memcpy(Body(nb), addr, oldSize);
  BestFreeBlock(r, b);
  return Body(nb);
}

void* BestAlignBlock(ZRegion* r, size_t s, size_t alignment, size_t offset) {
  if (alignment % kAlign) alignment = (kAlign % alignment == 0) ? kAlign : alignment * kAlign;
  if (alignment <= kAlign && offset % kAlign == 0) {
    Block* b = BestAllocBlock(r, s);
    return b ? Body(b) : nullptr;
  }
  if (alignment > (SIZE_MAX - s - kMinBlock) / 4) return nullptr;
  RegionData* vd = r->data;
  Block* b = BestAllocBlock(r, s + 2 * alignment + kMinBlock);
  if (!b) return nullptr;
  Segment* seg = b->seg;
  char* data = Body(b);
  // The first aligned address whose header leaves room for a leading block.
  uintptr_t want = reinterpret_cast<uintptr_t>(data) + kMinBlock + offset;
  uintptr_t user = (want + alignment - 1) / alignment * alignment - offset;
  Block* nb = HeadOf(reinterpret_cast<void*>(user));
  size_t lead = static_cast<size_t>(reinterpret_cast<char*>(nb) - data);
  size_t rest = Size(b) - lead - kHeader;
  b->size = lead | kBusy | kJunk | (b->size & kPFree);
  CacheJunk(vd, b);
  nb->seg = seg;
  if (rest - s >= kMinBlock) {
    Block* tail = reinterpret_cast<Block*>(Body(nb) + s);
    tail->seg = seg;
    tail->size = (rest - s - kHeader) | kBusy | kJunk;
    CacheJunk(vd, tail);
    rest = s;
  }
  nb->size = rest | kBusy;
  Reclaim(r, 0);
  return reinterpret_cast<void*>(user);
}

int BestCompactCore(ZRegion* r) {
  RegionData* vd = r->data;
  Reclaim(r, 0);
  size_t incr = vd->incr;
  Segment** link = &vd->segs;
  while (Segment* seg = *link) {
    Block* end = seg->end;
    if (!(end->size & kPFree)) {
      link = &seg->next;
      continue;
    }
    Block* b = PrevFree(end);
    Unfile(vd, b);
    if (b == FirstBlock(seg) && seg != vd->dataSeg) {
      // Nothing else lives in the segment: give it back.
      if (ReleaseSegment(r, link)) continue;
    } else {
      size_t cut = Size(b) / incr * incr;
      if (cut && Size(b) - cut < kMinBody) cut -= incr;
      if (cut && ResizeSegment(r, seg, seg->size - cut)) b->size -= cut;
    }
    // What remains of the block goes back to the junk cache.
    b->seg = seg;
    b->size |= kBusy | kJunk;
    seg->end->size &= ~kPFree;
    CacheJunk(vd, b);
    link = &seg->next;
  }
  return 0;
}

Block* FindBlock(RegionData* vd, const void* addr) {
  Segment* seg = FindSegment(vd, addr);
  if (!seg) return nullptr;
  const char* p = static_cast<const char*>(addr);
  char* limit = reinterpret_cast<char*>(seg->end);
  for (Block* b = FirstBlock(seg); b < seg->end;) {
    size_t size = Size(b);
    if (Body(b) > limit || size < kMinBody || size > static_cast<size_t>(limit - Body(b))) return nullptr;
    Block* next = Next(b);
    if (p < reinterpret_cast<char*>(next)) return b;
    b = next;
  }
  return nullptr;
}

void BestClear(RegionData* vd) {
  vd->setAside = vd->wild = vd->tree = nullptr;
  if (vd->bins) memset(vd->bins, 0, sizeof(SizeBins));
  for (Block*& l : vd->freeList) l = nullptr;
  for (Block*& l : vd->junk) l = nullptr;
  for (Segment* seg = vd->segs; seg; seg = seg->next) {
    Block* b = FirstBlock(seg);
    b->seg = seg;
    b->size = static_cast<size_t>(reinterpret_cast<char*>(seg->end) - Body(b)) | kBusy | kJunk;
    seg->end->size = kBusy;
    CacheJunk(vd, b);
  }
}

void BestDetach(RegionData* vd) {
  SizeBins* bins = vd->bins;
  vd->binsOff = true;
  if (!bins) return;
  vd->bins = nullptr;
  for (Block* list : bins->heads) {
    while (Block* b = list) {
      list = b->link;
      TreeInsert(vd, b);
    }
  }
  SideUnmap(bins, sizeof(SizeBins));
}

void BestStat(ZRegion* r, ZRegionStat* st, ZRegionWalkFn walk, void* context) {
  RegionData* vd = r->data;
  for (Segment* seg = vd->segs; seg; seg = seg->next) {
    char* limit = reinterpret_cast<char*>(seg->end);
    for (Block* b = FirstBlock(seg); b < seg->end; b = Next(b)) {
      size_t size = Size(b);
      if (Body(b) > limit || size > static_cast<size_t>(limit - Body(b))) break;  // damaged
      if (IsBusy(b)) {
        ++st->busyCount;
        st->busyBytes += size;
        if (size > st->maxBusy) st->maxBusy = size;
        if (walk) {
          void* user = Body(b);
          size_t userSize = size;
          if (vd->mode & kZuvRegionDebugType)
            DebugView(b, &user, &userSize);
          else if (vd->mode & kZuvRegionProfileType)
            ProfileView(b, &user, &userSize);
          walk(r, user, userSize, false, context);
        }
      } else {
        ++st->freeCount;
        st->freeBytes += size;
        if (size > st->maxFree) st->maxFree = size;
        if (walk) walk(r, b, size, true, context);
      }
    }
  }
}

Block* ValidBusy(ZRegion* r, const void* addr) {
  Block* b = FindBlock(r->data, addr);
  if (!b || !IsBusy(b) || Body(b) != addr) return nullptr;
  return b;
}

}  // namespace zregion

using namespace zregion;

namespace {

void* BestAlloc(ZRegion* r, size_t n) {
  RegionOp op(r);
  size_t s;
  if (!op.ok() || !RoundSize(n, &s)) return nullptr;
  Block* b = BestAllocBlock(r, s);
  if (!b) return nullptr;
  Trace(r, nullptr, Body(b), n, kName);
  return Body(b);
}

int BestFree(ZRegion* r, void* addr) {
  if (!addr) return 0;
  RegionOp op(r);
  if (!op.ok()) return -1;
  Block* b = HeadOf(addr);
  if (!Trusted(r) && !ValidBusy(r, addr)) {
    BadAddress(r, addr);
    return -1;
  }
  Trace(r, addr, nullptr, Size(b), kName);
  BestFreeBlock(r, b);
  return 0;
}

void* BestResize(ZRegion* r, void* addr, size_t n, int type) {
  RegionOp op(r);
  size_t s;
  if (!op.ok() || !RoundSize(n, &s)) return nullptr;
  if (!addr) {
    Block* b = BestAllocBlock(r, s);
    if (!b) return nullptr;
    if (type & kZuvRegionResizeZero) memset(Body(b), 0, Size(b));
    Trace(r, nullptr, Body(b), n, kName);
    return Body(b);
  }
  if (!Trusted(r) && !ValidBusy(r, addr)) {
    BadAddress(r, addr);
    return nullptr;
  }
  Block* b = HeadOf(addr);
  if (n == 0) {
    Trace(r, addr, nullptr, Size(b), kName);
    BestFreeBlock(r, b);
    return nullptr;
  }
  size_t oldSize = Size(b);
  void* p = BestResizeBlock(r, addr, s, type);
  if (!p) return nullptr;
  size_t newSize = Size(HeadOf(p));
  if ((type & kZuvRegionResizeZero) && newSize > oldSize) memset(static_cast<char*>(p) + oldSize, 0, newSize - oldSize);
  Trace(r, addr, p, n, kName);
  return p;
}

ptrdiff_t BestAddr(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  Block* b = FindBlock(r->data, addr);
  if (!b || !IsBusy(b) || static_cast<const char*>(addr) < Body(b)) {
    BadAddress(r, addr);
    return -1;
  }
  return static_cast<const char*>(addr) - Body(b);
}

ptrdiff_t BestSize(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  Block* b = ValidBusy(r, addr);
  return b ? static_cast<ptrdiff_t>(Size(b)) : -1;
}

int BestCompact(ZRegion* r) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  return BestCompactCore(r);
}

void* BestAlign(ZRegion* r, size_t n, size_t alignment) {
  RegionOp op(r);
  size_t s;
  if (!op.ok() || n == 0 || alignment == 0 || !RoundSize(n, &s)) return nullptr;
  void* p = BestAlignBlock(r, s, alignment, 0);
  if (p) Trace(r, nullptr, p, n, kName);
  return p;
}

}  // namespace

const ZRegionMethod kZuvRegionBestFit = {BestAlloc, BestResize, BestFree, BestAddr, BestSize,
                                         BestCompact, BestAlign, kZuvRegionBestType};

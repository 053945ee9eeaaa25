// The debug method: best fit with a header before the user data (source file,
// requested size, segment, guard bytes), guard bytes after it up to the
// block's last word, and the source line in that last word (kept as its
// complement once a corruption of the block has been reported, so that each
// block is reported once). Errors are reported on the standard error
// descriptor as one line of fields.
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "region/ZRegionCore.h"

namespace zregion {
namespace {

// Method name passed to Trace for every traced operation of this method.
const char kName[] = "debug";
constexpr unsigned char kGuard = 0xAD;
constexpr int kWatchSize = 32;

// Sits at the start of the block body, with the user data right after it; size is the requested
// byte count n, not the rounded one, and guard holds kGuard bytes that FirstBadByte checks.
struct DebugHead {
  const char* file;
  size_t size;
  Segment* seg;
  unsigned char guard[8];
};

constexpr size_t kDebugHead = sizeof(DebugHead);
// At least one word of guard bytes after the data, then the line word.
constexpr size_t kDebugTail = kMinBody + sizeof(int64_t);
// Bodies smaller than this cannot carry a header and tail, so LooksLikeDebugBlock treats them as
// not debug blocks.
constexpr size_t kDebugMinBody = kDebugHead + kDebugTail;

// One watch list for the whole process, shared by every debug region, oldest address first.
void* c_watch[kWatchSize];
int c_watchCount = 0;

DebugHead* HeadIn(Block* b) { return reinterpret_cast<DebugHead*>(Body(b)); }
char* DataOf(Block* b) { return Body(b) + kDebugHead; }
int64_t* LineWord(Block* b) { return reinterpret_cast<int64_t*>(Body(b) + Size(b) - sizeof(int64_t)); }
// Setup never stores a negative line, so a negative word marks a reported block; ~0 is -1, and
// this undoes the complement.
int64_t LineOf(int64_t word) { return word < 0 ? ~word : word; }

// Appends formatted text to a report line, keeping room for its line feed.
void Append(char* buf, size_t cap, size_t* len, const char* fmt, ...) {
  // n is the untruncated length, so len is clamped to cap - 2, the most text vsnprintf can have
  // written; the line feed added by Report then still fits.
  if (*len + 1 >= cap) return;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf + *len, cap - 1 - *len, fmt, ap);
  va_end(ap);
  if (n > 0) *len = std::min(*len + static_cast<size_t>(n), cap - 2);
}

// Writes one report line: kind, region, block, detail fields, the caller.
void Report(ZRegion* r, const char* kind, const void* block, const char* detail) {
  // No terminating null is needed: write takes the length.
  char buf[1024];
  size_t len = 0;
  Append(buf, sizeof buf, &len, "%s:region=0x%" PRIxPTR ":", kind, reinterpret_cast<uintptr_t>(r));
  if (block) Append(buf, sizeof buf, &len, "block=0x%" PRIxPTR ":", reinterpret_cast<uintptr_t>(block));
  if (detail) Append(buf, sizeof buf, &len, "%s", detail);
  // The caller's source lasts only for the current operation, because RegionOp's destructor clears
  // it.
  if (r->file) Append(buf, sizeof buf, &len, "detected at=%s,%d:", r->file, r->line);
  buf[len++] = '\n';
  ssize_t written = write(2, buf, len);
  (void)written;
  // In abort mode the first report ends the process.
  if (r->data->mode & kZuvRegionAbort) abort();
}

bool Watched(const void* addr) {
  for (int i = 0; i < c_watchCount; ++i)
    if (c_watch[i] == addr) return true;
  return false;
}

// Only watched data addresses raise an alert line.
void Alert(ZRegion* r, const void* data, size_t size, const char* event) {
  if (!Watched(data)) return;
  char detail[128];
  snprintf(detail, sizeof detail, "size=%zu:%s:", size, event);
  Report(r, "alert", data, detail);
}

// Fills in the header, the guards and the line word for n bytes of data.
void Setup(Block* b, size_t n, const char* file, int64_t line) {
  DebugHead* h = HeadIn(b);
  h->file = file;
  h->size = n;
  h->seg = b->seg;
  memset(h->guard, kGuard, sizeof h->guard);
  char* data = DataOf(b);
  char* lineAt = reinterpret_cast<char*>(LineWord(b));
  memset(data + n, kGuard, static_cast<size_t>(lineAt - (data + n)));
  *LineWord(b) = line > 0 ? line : 0;
}

// BestAllocBlock gets the whole body size; the name is interned so that CheckCore can later tell a
// sound file pointer from an overwritten one.
Block* AllocDebugBlock(ZRegion* r, size_t n) {
  size_t s;
  if (!RoundSize(n, &s)) return nullptr;
  Block* b = BestAllocBlock(r, s + kDebugHead + kDebugTail);
  if (b) Setup(b, n, InternName(r->file), r->line);
  return b;
}

// Only a size test: any busy block this large passes.
bool LooksLikeDebugBlock(Block* b) { return Size(b) >= kDebugMinBody; }

// The busy block whose data starts at addr; otherwise null and why not.
Block* FindData(ZRegion* r, const void* addr, const char** why) {
  Block* b = FindBlock(r->data, addr);
  if (b && IsBusy(b) && LooksLikeDebugBlock(b) && DataOf(b) == addr) return b;
  *why = (b && !IsBusy(b)) ? "already freed:" : "unallocated block:";
  return nullptr;
}

// Checks one busy block; returns the offset of the first bad byte relative
// to the data, or false when the block is sound.
bool FirstBadByte(Block* b, ptrdiff_t* at) {
  DebugHead* h = HeadIn(b);
  char* data = DataOf(b);
  for (size_t i = 0; i < sizeof h->guard; ++i) {
    if (h->guard[i] != kGuard) {
      *at = reinterpret_cast<char*>(&h->guard[i]) - data;
      return true;
    }
  }
  char* lineAt = reinterpret_cast<char*>(LineWord(b));
  // A damaged size would place data + size past the line word and leave the trailing guards
  // unchecked, so it is reported as an error at the size field's offset.
  if (h->size > static_cast<size_t>(lineAt - data)) {
    *at = reinterpret_cast<char*>(&h->size) - data;  // the header itself was overwritten
    return true;
  }
  for (char* p = data + h->size; p < lineAt; ++p) {
    if (static_cast<unsigned char>(*p) != kGuard) {
      *at = p - data;
      return true;
    }
  }
  return false;
}

// Walks each segment in address order and returns the number of newly corrupted blocks; free,
// junk, small and already reported blocks (negative line word) are skipped.
int CheckCore(ZRegion* r) {
  int bad = 0;
  for (Segment* seg = r->data->segs; seg; seg = seg->next) {
    char* limit = reinterpret_cast<char*>(seg->end);
    for (Block* b = FirstBlock(seg); b < seg->end; b = Next(b)) {
      size_t size = Size(b);
      // A size below kMinBody or one that runs past the sentinel would derail Next, so the walk of
      // this segment ends there.
      if (Body(b) > limit || size < kMinBody || size > static_cast<size_t>(limit - Body(b))) break;  // damaged
      if (!IsBusy(b) || !LooksLikeDebugBlock(b) || *LineWord(b) < 0) continue;
      ptrdiff_t at;
      if (!FirstBadByte(b, &at)) continue;
      ++bad;
      int64_t line = *LineWord(b);
      char detail[512];
      const char* file = HeadIn(b)->file;
      // The file is printed only when it is an interned name, since a damaged header may hold any
      // pointer.
      if (file && IsInternedName(file))
        snprintf(detail, sizeof detail, "bad byte at=%td:allocated at=%s,%" PRId64 ":", at, file, line);
      else
        snprintf(detail, sizeof detail, "bad byte at=%td:", at);
      Report(r, "corrupted data", DataOf(b), detail);
      *LineWord(b) = ~line;
    }
  }
  return bad;
}

// With check mode on, every operation first scans the whole region.
void MaybeCheck(ZRegion* r) {
  if (r->data->mode & kZuvRegionCheck) CheckCore(r);
}

// n = 0 is accepted: it rounds to 8 and yields a block whose recorded size is 0.
void* DebugAlloc(ZRegion* r, size_t n) {
  RegionOp op(r);
  if (!op.ok()) {
    Report(r, "alloc error", nullptr, "region is locked:");
    return nullptr;
  }
  MaybeCheck(r);
  Block* b = AllocDebugBlock(r, n);
  if (!b) {
    Report(r, "alloc error", nullptr, "can't get memory:");
    return nullptr;
  }
  Trace(r, nullptr, DataOf(b), n, kName);
  Alert(r, DataOf(b), n, "just allocated");
  return DataOf(b);
}

int DebugFree(ZRegion* r, void* addr) {
  // Null is a no-op before the busy protocol; a locked region returns -1 without a report.
  if (!addr) return 0;
  RegionOp op(r);
  if (!op.ok()) return -1;
  MaybeCheck(r);
  const char* why;
  Block* b = FindData(r, addr, &why);
  if (!b) {
    BadAddress(r, addr);
    Report(r, "free error", addr, why);
    return -1;
  }
  Alert(r, addr, HeadIn(b)->size, "being freed");
  Trace(r, addr, nullptr, Size(b), kName);
  BestFreeBlock(r, b);
  return 0;
}

void* DebugResize(ZRegion* r, void* addr, size_t n, int type) {
  RegionOp op(r);
  if (!op.ok()) {
    Report(r, "resize error", addr, "region is locked:");
    return nullptr;
  }
  MaybeCheck(r);
  // A null address makes this an allocation; zeroing then covers all n bytes.
  if (!addr) {
    Block* b = AllocDebugBlock(r, n);
    if (!b) {
      Report(r, "alloc error", nullptr, "can't get memory:");
      return nullptr;
    }
    if (type & kZuvRegionResizeZero) memset(DataOf(b), 0, n);
    Trace(r, nullptr, DataOf(b), n, kName);
    Alert(r, DataOf(b), n, "just allocated");
    return DataOf(b);
  }
  const char* why;
  Block* b = FindData(r, addr, &why);
  if (!b) {
    BadAddress(r, addr);
    Report(r, "resize error", addr, why);
    return nullptr;
  }
  DebugHead* h = HeadIn(b);
  size_t oldSize = h->size;
  Alert(r, addr, oldSize, "being resized");
  // A zero size frees the block and returns null.
  if (n == 0) {
    Trace(r, addr, nullptr, Size(b), kName);
    BestFreeBlock(r, b);
    return nullptr;
  }
  // Source and line are taken before the resize, because h points into the old block; without a
  // caller source the block keeps its original one, uncomplemented.
  const char* file = r->file ? InternName(r->file) : h->file;
  int64_t line = r->file ? r->line : LineOf(*LineWord(b));
  size_t s;
  // The body, not the data, is the block's user address; the zero bit is cleared because zeroing
  // must skip the debug header and start at oldSize, done below.
  void* moved = RoundSize(n, &s) ? BestResizeBlock(r, Body(b), s + kDebugHead + kDebugTail,
                                                   type & ~kZuvRegionResizeZero)
                                 : nullptr;
  if (!moved) {
    // A failure when neither copy nor move was allowed is not reported.
    if (type & (kZuvRegionResizeCopy | kZuvRegionResizeMove)) Report(r, "resize error", addr, "can't get memory:");
    return nullptr;
  }
  Block* nb = HeadOf(moved);
  // Rewriting the header, guards and line word also clears any earlier corruption mark, so the
  // block is checked afresh.
  Setup(nb, n, file, line);
  if ((type & kZuvRegionResizeZero) && n > oldSize) memset(DataOf(nb) + oldSize, 0, n - oldSize);
  Trace(r, addr, DataOf(nb), n, kName);
  Alert(r, DataOf(nb), n, "just resized");
  return DataOf(nb);
}

// Any address inside the n data bytes maps to its offset from the data start; header and guard
// bytes give -1.
ptrdiff_t DebugAddr(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  MaybeCheck(r);
  Block* b = FindBlock(r->data, addr);
  const char* p = static_cast<const char*>(addr);
  if (!b || !IsBusy(b) || !LooksLikeDebugBlock(b) || p < DataOf(b) || p >= DataOf(b) + HeadIn(b)->size) {
    BadAddress(r, addr);
    return -1;
  }
  return p - DataOf(b);
}

// Reports the requested size, only for the exact data start, and without raising the bad-address
// event.
ptrdiff_t DebugSize(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  MaybeCheck(r);
  const char* why;
  Block* b = FindData(r, addr, &why);
  return b ? static_cast<ptrdiff_t>(HeadIn(b)->size) : -1;
}

int DebugCompact(ZRegion* r) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  MaybeCheck(r);
  return BestCompactCore(r);
}

void* DebugAlign(ZRegion* r, size_t n, size_t alignment) {
  RegionOp op(r);
  if (!op.ok()) {
    Report(r, "alloc error", nullptr, "region is locked:");
    return nullptr;
  }
  MaybeCheck(r);
  size_t s;
  // Unlike DebugAlloc, a zero size is refused here.
  if (n == 0 || alignment == 0 || !RoundSize(n, &s)) return nullptr;
  // The data, not the block, is aligned: it lies one debug header further.
  void* user = BestAlignBlock(r, s + kDebugHead + kDebugTail, alignment, kDebugHead);
  if (!user) {
    Report(r, "alloc error", nullptr, "can't get memory:");
    return nullptr;
  }
  Block* b = HeadOf(user);
  Setup(b, n, InternName(r->file), r->line);
  Trace(r, nullptr, DataOf(b), n, kName);
  Alert(r, DataOf(b), n, "just allocated");
  return DataOf(b);
}

}  // namespace

// Leaves user and size untouched for blocks too small to be debug blocks.
void DebugView(Block* b, void** user, size_t* size) {
  if (!LooksLikeDebugBlock(b)) return;
  *user = DataOf(b);
  *size = HeadIn(b)->size;
}

}  // namespace zregion

using namespace zregion;

const ZRegionMethod kZuvRegionDebug = {DebugAlloc, DebugResize, DebugFree, DebugAddr, DebugSize,
                                       DebugCompact, DebugAlign, kZuvRegionDebugType};

int ZuvRegionDebugCheck(ZRegion* r) {
  // Null and non-debug regions yield 0; a locked region yields -1.
  if (!r || !(r->data->mode & kZuvRegionDebugType)) return 0;
  RegionOp op(r);
  if (!op.ok()) return -1;
  return CheckCore(r);
}

void* ZuvRegionDebugWatch(void* addr) {
  // A null address empties the list.
  if (!addr) {
    c_watchCount = 0;
    return nullptr;
  }
  void* dropped = nullptr;
  // When the list is full the oldest address is dropped and returned; duplicates are not merged.
  if (c_watchCount == kWatchSize) {
    dropped = c_watch[0];
    memmove(c_watch, c_watch + 1, sizeof(void*) * (kWatchSize - 1));
    --c_watchCount;
  }
  c_watch[c_watchCount++] = addr;
  return dropped;
}

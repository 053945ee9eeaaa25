// The profile method: best fit with two trailing words in every block (the
// call-site record and the requested size). Call-site records count
// allocations and frees per file, line and region in a hash table; a summary
// record per region adds the largest busy total seen.
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "region/ZRegionCore.h"

namespace zregion {
namespace {

// Names this method in the trace output.
const char kName[] = "profile";
// Bucket count of the call-site hash table; Hash reduces every key modulo this value.
constexpr uint32_t kBuckets = 1019;
// Each profiled block ends with two words. The call-site record pointer sits two words before the
// end of the block and the requested size sits in the last word. Both are placed from Size(b), so
// they follow the block's real size, not the size that was asked for.
constexpr size_t kProfileTail = 2 * sizeof(void*);

// Allocation and free counts with their byte sums. Add sums field by field to build the grand
// totals and the per-file totals in the summary.
struct Totals {
  size_t nAlloc, nFree, sAlloc, sFree;
  void Add(const Totals& t) {
    nAlloc += t.nAlloc;
    nFree += t.nFree;
    sAlloc += t.sAlloc;
    sFree += t.sFree;
  }
};

// One per region, chained from c_summaries. busy is the requested bytes still live; maxBusy is the
// highest value busy has reached.
struct RegionSummary {
  RegionSummary* next;
  ZRegion* region;
  Totals totals;
  size_t busy;
  size_t maxBusy;
};

// Keyed by line, region and file, and chained within one bucket. Every record of a region points
// to that region's single summary.
struct SiteRecord {
  SiteRecord* next;
  int line;
  ZRegion* region;
  const char* file;
  RegionSummary* summary;
  Totals totals;
};

// Global state, zero-initialized as static storage, shared by every profiled region.
SiteRecord* c_buckets[kBuckets];
RegionSummary* c_summaries = nullptr;

SiteRecord** TailRecord(Block* b) { return reinterpret_cast<SiteRecord**>(Body(b) + Size(b) - kProfileTail); }
size_t* TailSize(Block* b) { return reinterpret_cast<size_t*>(Body(b) + Size(b) - sizeof(size_t)); }

uint32_t Hash(const char* file, int line, ZRegion* r) {
  uint32_t h = static_cast<uint32_t>(line) + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r) / 16);
  if (file)
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(file); *c; ++c)
      h = *c + h * 129u + 987654321u;
  return h % kBuckets;
}

// Pointer equality covers interned names. Two null names match; a null name never matches a
// non-null one.
bool SameFile(const char* a, const char* b) { return a == b || (a && b && strcmp(a, b) == 0); }

// Linear search. A new summary is allocated from the root region and pushed at the head of the
// list.
RegionSummary* SummaryOf(ZRegion* r, bool create) {
  for (RegionSummary* s = c_summaries; s; s = s->next)
    if (s->region == r) return s;
  if (!create) return nullptr;
  auto* s = static_cast<RegionSummary*>(ZuvRegionAlloc(ZuvRegionRoot(), sizeof(RegionSummary)));
  if (!s) return nullptr;
  *s = RegionSummary{c_summaries, r, {}, 0, 0};
  c_summaries = s;
  return s;
}

// The call site is read from r->file and r->line. On any allocation failure this returns null, and
// the block is then stamped without a record.
SiteRecord* Lookup(ZRegion* r) {
  uint32_t bucket = Hash(r->file, r->line, r);
  for (SiteRecord* rec = c_buckets[bucket]; rec; rec = rec->next)
    if (rec->region == r && rec->line == r->line && SameFile(rec->file, r->file)) return rec;
  RegionSummary* summary = SummaryOf(r, true);
  const char* file = InternName(r->file);
  // A null interned name counts as failure only when the region actually had a file name.
  if (!summary || (r->file && !file)) return nullptr;
  auto* rec = static_cast<SiteRecord*>(ZuvRegionAlloc(ZuvRegionRoot(), sizeof(SiteRecord)));
  if (!rec) return nullptr;
  *rec = SiteRecord{c_buckets[bucket], r->line, r, file, summary, {}};
  c_buckets[bucket] = rec;
  return rec;
}

// A block's record is trusted only when it is a live record of the region.
bool IsRecordOf(ZRegion* r, SiteRecord* rec) {
  if (!rec) return false;
  for (uint32_t i = 0; i < kBuckets; ++i)
    for (SiteRecord* p = c_buckets[i]; p; p = p->next)
      if (p == rec) return p->region == r;
  return false;
}

void CountAlloc(SiteRecord* rec, size_t n) {
  if (!rec) return;
  ++rec->totals.nAlloc;
  rec->totals.sAlloc += n;
  RegionSummary* s = rec->summary;
  ++s->totals.nAlloc;
  s->totals.sAlloc += n;
  s->busy += n;
  s->maxBusy = std::max(s->maxBusy, s->busy);
}

// Busy is clamped at zero. After ProfileClearRegion sets busy to 0, freeing 32 bytes leaves 0
// instead of wrapping around.
void CountFree(ZRegion* r, Block* b) {
  SiteRecord* rec = *TailRecord(b);
  if (!IsRecordOf(r, rec)) return;
  size_t n = *TailSize(b);
  ++rec->totals.nFree;
  rec->totals.sFree += n;
  RegionSummary* s = rec->summary;
  ++s->totals.nFree;
  s->totals.sFree += n;
  s->busy = s->busy > n ? s->busy - n : 0;
}

// The tail is written even when rec is null, so a later CountFree sees null and skips the
// accounting.
void Stamp(ZRegion* r, Block* b, size_t n) {
  SiteRecord* rec = Lookup(r);
  CountAlloc(rec, n);
  *TailRecord(b) = rec;
  *TailSize(b) = n;
}

Block* AllocProfiled(ZRegion* r, size_t n) {
  size_t s;
  if (!RoundSize(n, &s)) return nullptr;
  // The block is asked for s plus the two tail words, so the tail never overlaps the s usable
  // bytes.
  Block* b = BestAllocBlock(r, s + kProfileTail);
  if (b) Stamp(r, b, n);
  return b;
}

void* ProfileAlloc(ZRegion* r, size_t n) {
  RegionOp op(r);
  if (!op.ok()) return nullptr;
  Block* b = AllocProfiled(r, n);
  if (!b) return nullptr;
  Trace(r, nullptr, Body(b), n, kName);
  return Body(b);
}

int ProfileFree(ZRegion* r, void* addr) {
  if (!addr) return 0;
  RegionOp op(r);
  if (!op.ok()) return -1;
  // Trusted regions skip the busy-block check.
  if (!Trusted(r) && !ValidBusy(r, addr)) {
    BadAddress(r, addr);
    return -1;
  }
  Block* b = HeadOf(addr);
  // Accounting must run before BestFreeBlock, which may merge or reuse the block and so lose its
  // tail words.
  CountFree(r, b);
  Trace(r, addr, nullptr, Size(b), kName);
  BestFreeBlock(r, b);
  return 0;
}

void* ProfileResize(ZRegion* r, void* addr, size_t n, int type) {
  RegionOp op(r);
  if (!op.ok()) return nullptr;
  if (!addr) {
    Block* b = AllocProfiled(r, n);
    if (!b) return nullptr;
    // Only the n requested bytes are zeroed; the tail words were already written by Stamp.
    if (type & kZuvRegionResizeZero) memset(Body(b), 0, n);
    Trace(r, nullptr, Body(b), n, kName);
    return Body(b);
  }
  if (!Trusted(r) && !ValidBusy(r, addr)) {
    BadAddress(r, addr);
    return nullptr;
  }
  Block* b = HeadOf(addr);
  if (n == 0) {
    CountFree(r, b);
    Trace(r, addr, nullptr, Size(b), kName);
    BestFreeBlock(r, b);
    return nullptr;
  }
  // The stamp is read now because the resize may move the block or change its size, and that moves
  // where the tail lies.
  size_t oldSize = *TailSize(b);
  SiteRecord* oldRec = *TailRecord(b);
  size_t s;
  // The zero flag is removed so that best fit does not clear the copied tail. Zeroing is done
  // below against the old requested size.
  void* p = RoundSize(n, &s) ? BestResizeBlock(r, addr, s + kProfileTail, type & ~kZuvRegionResizeZero) : nullptr;
  if (!p) return nullptr;
  // In the accounting a resize is a free and an allocation.
  Block* nb = HeadOf(p);
  *TailRecord(nb) = oldRec;
  *TailSize(nb) = oldSize;
  // The old stamp is copied to the new tail, so CountFree charges the free to the old site with
  // the old size. Stamp then charges the allocation to the current site.
  CountFree(r, nb);
  Stamp(r, nb, n);
  // With an old size of 10 and n = 30, bytes 10 through 29 are zeroed.
  if ((type & kZuvRegionResizeZero) && n > oldSize) memset(static_cast<char*>(p) + oldSize, 0, n - oldSize);
  Trace(r, addr, p, n, kName);
  return p;
}

ptrdiff_t ProfileAddr(ZRegion* r, const void* addr) { return kZuvRegionBestFit.addr(r, addr); }

ptrdiff_t ProfileSize(ZRegion* r, const void* addr) {
  RegionOp op(r);
  if (!op.ok()) return -1;
  Block* b = ValidBusy(r, addr);
  // Returns the requested size from the tail, not the block size.
  return b ? static_cast<ptrdiff_t>(*TailSize(b)) : -1;
}

int ProfileCompact(ZRegion* r) { return kZuvRegionBestFit.compact(r); }

void* ProfileAlign(ZRegion* r, size_t n, size_t alignment) {
  RegionOp op(r);
  size_t s;
  if (!op.ok() || n == 0 || alignment == 0 || !RoundSize(n, &s)) return nullptr;
  void* p = BestAlignBlock(r, s + kProfileTail, alignment, 0);
  if (!p) return nullptr;
  // BestAlignBlock returns a body pointer; HeadOf turns it back into the block so it can be
  // stamped.
  Stamp(r, HeadOf(p), n);
  Trace(r, nullptr, p, n, kName);
  return p;
}

// Collects output and writes it in pieces of at most about 900 bytes.
class SummaryWriter {
 public:
  explicit SummaryWriter(int fd) : m_fd(fd) {}
  ~SummaryWriter() { Flush(); }
  // Output longer than 1023 bytes is cut off. The buffer is flushed before appending when the
  // result would pass kPiece, so at most 900 + 1023 bytes are ever held, which fits in m_buf.
  void Record(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char line[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    size_t len = std::min(static_cast<size_t>(n), sizeof line - 1);
    if (m_len + len > kPiece) Flush();
    memcpy(m_buf + m_len, line, len);
    m_len += len;
  }
  void Counts(const Totals& t) {
    Record("n_alloc=%zu:n_free=%zu:s_alloc=%zu:s_free=%zu:", t.nAlloc, t.nFree, t.sAlloc, t.sFree);
  }
  // The result of write is ignored, so any part that a short write leaves out is lost.
  void Flush() {
    if (m_len) {
      ssize_t written = write(m_fd, m_buf, m_len);
      (void)written;
    }
    m_len = 0;
  }

 private:
  static constexpr size_t kPiece = 900;
  int m_fd;
  char m_buf[kPiece + 1024];
  size_t m_len = 0;
};

}  // namespace

// Hands back the body pointer and the requested size, not the block's full size.
void ProfileView(Block* b, void** user, size_t* size) {
  *user = Body(b);
  *size = *TailSize(b);
}

// Removes every site record and the summary of r. They must go before r itself does, because
// IsRecordOf and the summary compare region pointers.
void ProfileDropRegion(ZRegion* r) {
  ZRegion* root = ZuvRegionRoot();
  for (SiteRecord*& head : c_buckets) {
    for (SiteRecord** p = &head; *p;) {
      SiteRecord* rec = *p;
      if (rec->region == r) {
        *p = rec->next;
        ZuvRegionFree(root, rec);
      } else {
        p = &rec->next;
      }
    }
  }
  // SummaryOf creates at most one summary per region, so the loop stops after the first match.
  for (RegionSummary** p = &c_summaries; *p; p = &(*p)->next) {
    if ((*p)->region == r) {
      RegionSummary* s = *p;
      *p = s->next;
      ZuvRegionFree(root, s);
      break;
    }
  }
}

// Resets only the live byte count; the totals and maxBusy are kept.
void ProfileClearRegion(ZRegion* r) {
  if (RegionSummary* s = SummaryOf(r, false)) s->busy = 0;
}

}  // namespace zregion

using namespace zregion;

const ZRegionMethod kZuvRegionProfile = {ProfileAlloc, ProfileResize, ProfileFree, ProfileAddr, ProfileSize,
                                         ProfileCompact, ProfileAlign, kZuvRegionProfileType};

// Returns -1 when fd is negative. A null region reports every region.
int ZuvRegionProfileSummary(ZRegion* region, int fd) {
  if (fd < 0) return -1;
  std::vector<SiteRecord*> records;
  Totals all = {};
  for (SiteRecord* head : c_buckets) {
    for (SiteRecord* rec = head; rec; rec = rec->next) {
      if (region && rec->region != region) continue;
      records.push_back(rec);
      all.Add(rec->totals);
    }
  }
  // Sorts by file, then line, then region address, so equal files sit next to each other for
  // grouping. A null file sorts as an empty name.
  std::sort(records.begin(), records.end(), [](const SiteRecord* a, const SiteRecord* b) {
    int byFile = strcmp(a->file ? a->file : "", b->file ? b->file : "");
    if (byFile != 0) return byFile < 0;
    if (a->line != b->line) return a->line < b->line;
    return reinterpret_cast<uintptr_t>(a->region) < reinterpret_cast<uintptr_t>(b->region);
  });

  SummaryWriter out(fd);
  out.Record("ALLOCATION USAGE SUMMARY:");
  out.Counts(all);
  out.Record("\n");
  for (RegionSummary* s = c_summaries; s; s = s->next) {
    if (region && s->region != region) continue;
    size_t extent = 0;
    // Extent is the sum of the region's segment sizes at the moment the summary is written.
    for (Segment* seg = s->region->data->segs; seg; seg = seg->next) extent += seg->size;
    out.Record("region=0x%" PRIxPTR ":", reinterpret_cast<uintptr_t>(s->region));
    out.Counts(s->totals);
    out.Record("max_busy=%zu:extent=%zu:\n", s->maxBusy, extent);
  }
  for (size_t i = 0; i < records.size();) {
    const char* file = records[i]->file;
    size_t end = i;
    Totals fileTotals = {};
    while (end < records.size() && SameFile(records[end]->file, file)) fileTotals.Add(records[end++]->totals);
    out.Record("file=%s:", file ? file : "<>");
    out.Counts(fileTotals);
    out.Record("\n");
    for (; i < end; ++i) {
      out.Record("\tline=%d:region=0x%" PRIxPTR ":", records[i]->line, reinterpret_cast<uintptr_t>(records[i]->region));
      out.Counts(records[i]->totals);
      out.Record("\n");
    }
  }
  return 0;
}

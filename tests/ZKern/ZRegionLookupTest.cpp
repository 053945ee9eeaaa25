// How a region finds things: the segment of an address (a sorted index that
// grows past its inline entries and past its first page, and loses entries
// when compaction gives segments back) and, for best fit, the smallest
// sufficient free block across the size lists and the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "RegionTestSupport.h"
#include "region/ZRegion.h"

namespace {

// Untrusted regions of many small segments under random operations; every
// so often each live block, the edges of every segment and addresses outside
// them are looked up and compared with a model of the live blocks.
struct LookupCase {
  const char* name;
  const ZRegionMethod* meth;
  uint32_t mode;
  size_t increment;
  size_t minSize, maxSize;
  size_t target;  // live blocks to grow to
};

class RegionLookup : public ::testing::TestWithParam<LookupCase> {
 protected:
  void SetUp() override {
    memory.allowResize = false;  // every extension is a segment of its own
    region = ZuvRegionOpen(&memory.disc, GetParam().meth, GetParam().mode);
    ASSERT_NE(region, nullptr);
  }
  void TearDown() override {
    if (region) {
      EXPECT_EQ(ZuvRegionClose(region), 0);
    }
    EXPECT_EQ(memory.live, 0u);
  }

  size_t Pick(size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(rng); }
  bool Pool() const { return GetParam().meth == &kZuvRegionPool; }

  // The offset of p in a live block's extent (its size as the region
  // reports it), or -1.
  ptrdiff_t ModelAddr(const char* p) const {
    auto it = live.upper_bound(const_cast<char*>(p));
    if (it == live.begin()) return -1;
    --it;
    size_t offset = static_cast<size_t>(p - it->first);
    return offset < it->second ? static_cast<ptrdiff_t>(offset) : -1;
  }

  void Alloc() {
    size_t n = Pool() ? GetParam().minSize : Pick(GetParam().minSize, GetParam().maxSize);
    auto* p = static_cast<char*>(ZuvRegionAlloc(region, n));
    ASSERT_NE(p, nullptr);
    // The pool's size is the requested one; its blocks are that size here.
    ptrdiff_t size = ZuvRegionSize(region, p);
    ASSERT_GE(size, static_cast<ptrdiff_t>(n));
    live[p] = static_cast<size_t>(size);
  }
  void Free() {
    auto it = live.begin();
    std::advance(it, static_cast<ptrdiff_t>(Pick(0, live.size() - 1)));
    ASSERT_EQ(ZuvRegionFree(region, it->first), 0);
    live.erase(it);
  }

  void Probe(const char* p) {
    ptrdiff_t expected = ModelAddr(p);
    ASSERT_EQ(ZuvRegionAddr(region, p), expected) << Hex(p);
    // Only a live block's own address may be freed; anything else is an
    // untrusted region's bad address, and nothing changes.
    if (expected != 0) {
      ASSERT_EQ(ZuvRegionSize(region, p), -1) << Hex(p);
      memory.events.clear();
      ASSERT_EQ(ZuvRegionFree(region, const_cast<char*>(p)), -1) << Hex(p);
      ASSERT_EQ(memory.EventCount(kZuvRegionEventBadAddr), 1) << Hex(p);
    }
  }

  void CheckLookups() {
    // The debug method reports every refused free on standard error.
    FdCapture reports(2);
    for (auto& [p, size] : live) {
      ASSERT_EQ(ZuvRegionSize(region, p), static_cast<ptrdiff_t>(size));
      ASSERT_NO_FATAL_FAILURE(Probe(p + size / 2));
      ASSERT_NO_FATAL_FAILURE(Probe(p + size - 1));
      ASSERT_NO_FATAL_FAILURE(Probe(p + size));
    }
    std::vector<std::pair<char*, size_t>> segments;
    ZuvRegionWalkSegments(
        region,
        [](ZRegion*, void* addr, size_t size, void* ctx) {
          static_cast<std::vector<std::pair<char*, size_t>>*>(ctx)->emplace_back(static_cast<char*>(addr), size);
          return 0;
        },
        &segments);
    maxSegments = std::max(maxSegments, segments.size());
    // The edges of each segment: its header, its first and last bytes, and
    // the bytes just outside it (another segment's, or nobody's).
    for (auto& [addr, size] : segments)
      for (const char* p : {addr - 8, addr, addr + 8, addr + 40, addr + size - 8, addr + size - 1, addr + size})
        ASSERT_NO_FATAL_FAILURE(Probe(p));
    char local[16];
    std::vector<char> heap(64);
    for (const char* p : {static_cast<const char*>(local), static_cast<const char*>(heap.data()),
                          reinterpret_cast<const char*>(uintptr_t{64}),
                          reinterpret_cast<const char*>(~uintptr_t{0} - 64)})
      ASSERT_NO_FATAL_FAILURE(Probe(p));
    ZRegionStat st{};
    ASSERT_EQ(ZuvRegionStat(region, &st), 0);
    ASSERT_EQ(st.busyCount, live.size()) << "a refused free changed nothing";
  }

  CountingDiscipline memory{GetParam().increment, 4 * GetParam().increment};
  ZRegion* region = nullptr;
  std::mt19937 rng{7};
  std::map<char*, size_t> live;
  size_t maxSegments = 0;
};

TEST_P(RegionLookup, AddressesInsideBetweenAndOutsideSegmentsMatchTheModel) {
  const size_t target = GetParam().target;
  for (int round = 0; round < 3; ++round) {
    // Grow to the target, checking on the way, then shrink and compact, so
    // that segments leave the index and come back in other places.
    for (size_t step = 1; live.size() < target; ++step) {
      ASSERT_NO_FATAL_FAILURE(Alloc());
      if (Pick(0, 3) == 0) {
        ASSERT_NO_FATAL_FAILURE(Free());
      }
      if (step % (target / 2) == 0) {
        ASSERT_NO_FATAL_FAILURE(CheckLookups());
      }
    }
    ASSERT_NO_FATAL_FAILURE(CheckLookups());
    while (live.size() > target / 4) ASSERT_NO_FATAL_FAILURE(Free());
    ASSERT_EQ(ZuvRegionCompact(region), 0);
    ASSERT_NO_FATAL_FAILURE(CheckLookups());
  }
  // The pool carves whole segments, which it never gives back.
  if (!Pool()) {
    EXPECT_GT(memory.releaseCalls, 0) << "compaction gave segments back";
  }
  EXPECT_GT(maxSegments, 600u) << "the index outgrew its first page";
}

INSTANTIATE_TEST_SUITE_P(
    Region, RegionLookup,
    ::testing::Values(LookupCase{"BestFit", &kZuvRegionBestFit, 0, 8192, 2500, 7000, 900},
                      LookupCase{"Pool", &kZuvRegionPool, 0, 512, 48, 48, 6500},
                      LookupCase{"Debug", &kZuvRegionDebug, 0, 8192, 2500, 7000, 900}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Free blocks of the given body sizes, each behind a busy guard, merged and
// filed; returns their user addresses.
std::vector<char*> FreeBlocksOf(ZRegion* r, const std::vector<size_t>& sizes) {
  std::vector<char*> blocks;
  for (size_t n : sizes) {
    blocks.push_back(static_cast<char*>(ZuvRegionAlloc(r, n)));
    EXPECT_NE(ZuvRegionAlloc(r, 8), nullptr);
  }
  for (char* p : blocks) EXPECT_EQ(ZuvRegionFree(r, p), 0);
  // Compaction merges every junk block and files it.
  EXPECT_EQ(ZuvRegionCompact(r), 0);
  return blocks;
}

TEST(RegionBestFit, TheSmallestSufficientFreeBlockServesARequest) {
  // Sizes on both sides of the size lists' top (8 KiB, where the tree
  // takes over), with a request for each of them and one for none.
  const std::vector<size_t> sizes = {72, 136, 4096, 8184, 8192, 20000};
  struct Case {
    size_t request;
    int expected;  // index into sizes, -1 for none of them
  } cases[] = {{64, 0},   {72, 0},    {73, 1},    {137, 2},   {4096, 2}, {4097, 3},
               {8184, 3}, {8185, 4},  {8192, 4},  {8193, 5},  {20000, 5}, {20001, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    CountingDiscipline memory(0, 1 << 20);
    ZRegion* r = ZuvRegionOpen(&memory.disc, &kZuvRegionBestFit, 0);
    ASSERT_NE(r, nullptr);
    std::vector<char*> blocks = FreeBlocksOf(r, sizes);
    auto* p = static_cast<char*>(ZuvRegionAlloc(r, c.request));
    ASSERT_NE(p, nullptr);
    if (c.expected >= 0) {
      EXPECT_EQ(p, blocks[static_cast<size_t>(c.expected)]);
    } else {
      for (char* b : blocks) EXPECT_NE(p, b);
    }
    EXPECT_EQ(ZuvRegionClose(r), 0);
    EXPECT_EQ(memory.live, 0u);
  }
}

// A discipline whose released memory stays readable, and whose open handler
// hands the allocator the region data found at the start of the first
// segment it gave out: a region closed and opened again carries on.
struct KeepingDiscipline {
  ZRegionDiscipline disc{Memory, Exception, 8192};
  std::vector<std::vector<char>> kept;
  char* first = nullptr;
  bool reuse = false;

  static void* Memory(ZRegion*, void* oldAddr, size_t oldSize, size_t newSize, ZRegionDiscipline* d) {
    auto* self = reinterpret_cast<KeepingDiscipline*>(d);
    if (oldSize == 0) {
      self->kept.emplace_back(newSize + 8);
      char* p = self->kept.back().data();
      if (!self->first) self->first = p;
      return p;
    }
    return newSize == 0 ? oldAddr : nullptr;
  }
  static int Exception(ZRegion*, int event, void* arg, ZRegionDiscipline* d) {
    auto* self = reinterpret_cast<KeepingDiscipline*>(d);
    if (event != kZuvRegionEventOpen || !self->reuse) return 0;
    auto at = (reinterpret_cast<uintptr_t>(self->first) + 7) & ~uintptr_t{7};
    *static_cast<void**>(arg) = reinterpret_cast<void*>(at);
    return 1;
  }
};

TEST(RegionBestFit, AClosedRegionsDataCanBeOpenedAgain) {
  KeepingDiscipline memory;
  memory.kept.reserve(64);  // the vectors' buffers never move
  ZRegion* r = ZuvRegionOpen(&memory.disc, &kZuvRegionBestFit, 0);
  ASSERT_NE(r, nullptr);
  // A busy block, and freed blocks of list sizes and of a tree size.
  char* busy = static_cast<char*>(ZuvRegionAlloc(r, 500));
  ASSERT_NE(busy, nullptr);
  memset(busy, 0x5A, 500);
  std::vector<char*> freed = FreeBlocksOf(r, {200, 3000, 12000});
  ZRegionStat before{};
  ASSERT_EQ(ZuvRegionStat(r, &before), 0);
  ASSERT_EQ(ZuvRegionClose(r), 0);

  memory.reuse = true;
  r = ZuvRegionOpen(&memory.disc, &kZuvRegionBestFit, 0);
  ASSERT_NE(r, nullptr);
  ZRegionStat after{};
  ASSERT_EQ(ZuvRegionStat(r, &after), 0);
  EXPECT_EQ(after.busyCount, before.busyCount);
  EXPECT_EQ(after.freeCount, before.freeCount);
  EXPECT_EQ(ZuvRegionSize(r, busy), 504);
  EXPECT_EQ(busy[499], 0x5A);
  // The free blocks are found again, whichever structure held them.
  EXPECT_EQ(ZuvRegionAlloc(r, 3000), freed[1]);
  EXPECT_EQ(ZuvRegionAlloc(r, 200), freed[0]);
  EXPECT_EQ(ZuvRegionAlloc(r, 12000), freed[2]);
  EXPECT_EQ(ZuvRegionFree(r, busy), 0);
  EXPECT_EQ(ZuvRegionClose(r), 0);
}

}  // namespace

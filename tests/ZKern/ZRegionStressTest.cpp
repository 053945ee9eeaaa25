// Randomised runs of region operations checked against a simple model: every
// live block keeps its contents, no two blocks overlap, alignments hold, and
// the statistics and block walk agree with the model. Runs are seeded and
// repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "RegionTestSupport.h"
#include "region/ZRegion.h"

namespace {

// Chooses the memory behind the region: the two counting disciplines belong to the fixture, while
// the system and heap ones come from the library.
enum class Memory { Growing, Segments, System, Heap };

// One row of the parameter table: the name becomes the test's name, the seed makes the run
// repeatable, and operations is the number of loop turns.
struct StressCase {
  const char* name;
  const ZRegionMethod* meth;
  uint32_t mode;
  Memory memory;
  uint32_t seed;
  int operations;
};

// The model of one live block: the size that was asked for and the byte it was filled with; fills
// are 1 to 255, so zeroed memory never passes for a live block.
struct Live {
  size_t size;
  unsigned char fill;
};

class Stress : public ::testing::TestWithParam<StressCase> {
 protected:
  void SetUp() override {
    const StressCase& c = GetParam();
    ZRegionDiscipline* disc = nullptr;
    switch (c.memory) {
      case Memory::Growing: disc = &growing.disc; break;
      case Memory::Segments: disc = &segments.disc; break;
      case Memory::System: disc = ZuvRegionSystemDiscipline(); break;
      case Memory::Heap: disc = ZuvRegionHeapDiscipline(); break;
    }
    // If this assertion fails, SetUp stops but TearDown still runs, which is why TearDown closes
    // the region only when it is non-null.
    region = ZuvRegionOpen(disc, c.meth, c.mode);
    ASSERT_NE(region, nullptr);
    rng.seed(c.seed);
    // For every method except best fit, ZuvRegionSize must equal the requested size; best fit may
    // report more, so size checks there use at least instead of equal.
    requested = c.meth != &kZuvRegionBestFit;  // size() gives the requested size
  }
  void TearDown() override {
    if (region) {
      EXPECT_EQ(ZuvRegionClose(region), 0);
    }
    // Both counting disciplines are checked in every case; the unused one never allocates, so a
    // leak in either shows here.
    EXPECT_EQ(growing.live + segments.live, 0u);
  }

  size_t Pick(size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(rng); }
  // The size mix is 60% 1–64, 30% 65–1024, 9% 1025–8192 and 1% 8193–40000; for example, kind 95
  // falls in the 1025–8192 band.
  size_t RandomSize() {
    size_t kind = Pick(0, 99);
    if (kind < 60) return Pick(1, 64);
    if (kind < 90) return Pick(65, 1024);
    if (kind < 99) return Pick(1025, 8192);
    return Pick(8193, 40000);
  }
  // Requires a non-empty model, because live.size() - 1 is the upper bound; the test loop calls
  // Free and Resize only when the model has blocks.
  char* RandomLive() {
    auto it = live.begin();
    std::advance(it, static_cast<ptrdiff_t>(Pick(0, live.size() - 1)));
    return it->first;
  }

  void Fill(char* p, size_t n) {
    auto fill = static_cast<unsigned char>(Pick(1, 255));
    memset(p, fill, n);
    // Records the block in the model and replaces any earlier entry at that address.
    live[p] = {n, fill};
  }
  void ExpectContents(char* p, size_t from, size_t to, unsigned char fill) {
    for (size_t i = from; i < to; ++i)
      ASSERT_EQ(static_cast<unsigned char>(p[i]), fill) << "block " << Hex(p) << " byte " << i;
  }
  void ExpectFresh(char* p, size_t n, size_t alignment) {
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    ASSERT_EQ(live.count(p), 0u) << "handed out twice";
    // Since p is not in the model, lower_bound gives the first live block above p and its
    // predecessor the last one below; because model blocks never overlap, checking those two
    // neighbours is enough.
    auto next = live.lower_bound(p);
    if (next != live.end()) {
      ASSERT_LE(p + n, next->first) << "overlaps the next block";
    }
    if (next != live.begin()) {
      auto prev = std::prev(next);
      ASSERT_LE(prev->first + prev->second.size, p) << "overlaps the previous block";
    }
    ptrdiff_t size = ZuvRegionSize(region, p);
    if (requested) {
      ASSERT_EQ(size, static_cast<ptrdiff_t>(n));
    } else {
      ASSERT_GE(size, static_cast<ptrdiff_t>(n));
    }
  }

  void Alloc() {
    size_t n = RandomSize();
    auto* p = static_cast<char*>(ZuvRegionAlloc(region, n));
    ExpectFresh(p, n, 8);
    Fill(p, n);
  }
  void Align() {
    // 24 and 40 are not powers of two; the check is a plain remainder, so a result must still be a
    // multiple of them.
    static const size_t alignments[] = {16, 32, 64, 128, 256, 4096, 24, 40};
    size_t a = alignments[Pick(0, std::size(alignments) - 1)];
    size_t n = RandomSize();
    auto* p = static_cast<char*>(ZuvRegionAlign(region, n, a));
    ExpectFresh(p, n, a);
    Fill(p, n);
  }
  void Free() {
    char* p = RandomLive();
    ExpectContents(p, 0, live[p].size, live[p].fill);
    ASSERT_EQ(ZuvRegionFree(region, p), 0);
    live.erase(p);
  }
  void Resize() {
    // The flag sets run from in-place only (0) to move, copy with move, copy with move and
    // zeroing, and zeroing alone.
    static const int types[] = {0, kZuvRegionResizeMove, kZuvRegionResizeCopy | kZuvRegionResizeMove,
                                kZuvRegionResizeCopy | kZuvRegionResizeMove | kZuvRegionResizeZero,
                                kZuvRegionResizeZero};
    char* p = RandomLive();
    Live old = live[p];
    ExpectContents(p, 0, old.size, old.fill);
    // The size the region reports before the resize; zero-filling is checked only past this point,
    // because bytes between the requested and the reported size may hold anything.
    size_t oldRef = static_cast<size_t>(ZuvRegionSize(region, p));
    // One resize in four shrinks to between 1 and the old size; the rest take a fresh random size,
    // which may grow the block.
    size_t n = Pick(0, 3) == 0 ? Pick(1, old.size) : RandomSize();
    int type = types[Pick(0, std::size(types) - 1)];
    // Removed from the model first, so ExpectFresh does not count an in-place result as handed out
    // twice or as overlapping itself.
    live.erase(p);
    auto* q = static_cast<char*>(ZuvRegionResize(region, p, n, type));
    // Only a resize that may neither copy nor move is allowed to fail, and then the block must be
    // left exactly as it was.
    if (!q) {
      ASSERT_FALSE(type & (kZuvRegionResizeCopy | kZuvRegionResizeMove)) << "a movable resize failed";
      live[p] = old;
      ExpectContents(p, 0, old.size, old.fill);
      return;
    }
    ExpectFresh(q, n, 8);
    // Contents survive when the block stays put or copying was asked for; a move without copy
    // leaves the new block's contents unchecked.
    if (q == p || (type & kZuvRegionResizeCopy)) ExpectContents(q, 0, std::min(old.size, n), old.fill);
    if ((type & kZuvRegionResizeZero) && n > oldRef) ExpectContents(q, oldRef, n, 0);
    if (q != p) {
      ASSERT_EQ(ZuvRegionSize(region, p), -1) << "the old block was freed";
    }
    Fill(q, n);
  }

  // The statistics and the walk agree with the model, and nothing the walk
  // reports overlaps.
  void Verify() {
    for (auto& [p, l] : live) ExpectContents(p, 0, l.size, l.fill);
    ZRegionStat st{};
    std::vector<WalkedBlock> blocks = WalkBlocks(region, &st);
    ASSERT_EQ(st.busyCount, live.size());
    ASSERT_EQ(st.busyCount + st.freeCount, blocks.size());
    ASSERT_LE(st.busyBytes + st.freeBytes, st.extent);
    size_t userBytes = 0;
    std::vector<std::pair<char*, char*>> ranges;
    for (const WalkedBlock& b : blocks) {
      auto* start = static_cast<char*>(b.addr);
      if (b.isFree) {
        // A free block's range is taken as 16 bytes longer than its reported size, so a busy block
        // placed inside those bytes counts as an overlap.
        ranges.emplace_back(start, start + 16 + b.size);
        continue;
      }
      auto it = live.find(start);
      ASSERT_NE(it, live.end()) << "the walk reports a block the model does not know";
      ASSERT_EQ(static_cast<ptrdiff_t>(b.size), ZuvRegionSize(region, start));
      userBytes += b.size;
      ranges.emplace_back(start, start + b.size);
    }
    // The busy byte total is compared only for best fit, where each walked size is the block's
    // full size rather than the requested one.
    if (!requested) {
      ASSERT_EQ(st.busyBytes, userBytes);
    }
    std::sort(ranges.begin(), ranges.end());
    // Ranges may touch end to start but must not overlap.
    for (size_t i = 1; i < ranges.size(); ++i) ASSERT_LE(ranges[i - 1].second, ranges[i].first);
    if (GetParam().meth == &kZuvRegionDebug) {
      ASSERT_EQ(ZuvRegionDebugCheck(region), 0);
    }
  }

  CountingDiscipline growing{8192, 64 << 20};
  CountingDiscipline segments{0, 1 << 20, SIZE_MAX};
  ZRegion* region = nullptr;
  std::mt19937 rng;
  // Ordered by address, which the neighbour search in ExpectFresh relies on.
  std::map<char*, Live> live;
  bool requested = false;
};

TEST_P(Stress, RandomOperationsMatchTheModel) {
  // Turned off only for the segments case.
  if (GetParam().memory == Memory::Segments) segments.allowResize = false;
  for (int i = 0; i < GetParam().operations; ++i) {
    // With fewer than 401 blocks, the draws split as 40% alloc, 25% free, 20% resize, 11% align,
    // 2% compact, 1.8% verify and 0.2% clear; when crowded, allocation stops and 0–799 all free.
    size_t op = Pick(0, 999);
    bool crowded = live.size() > 400;
    if (live.empty() || (op < 400 && !crowded)) {
      ASSERT_NO_FATAL_FAILURE(Alloc());
    } else if (op < 650 || (crowded && op < 800)) {
      ASSERT_NO_FATAL_FAILURE(Free());
    } else if (op < 850) {
      ASSERT_NO_FATAL_FAILURE(Resize());
    } else if (op < 960) {
      ASSERT_NO_FATAL_FAILURE(Align());
    } else if (op < 980) {
      ASSERT_EQ(ZuvRegionCompact(region), 0);
    } else if (op < 998) {
      ASSERT_NO_FATAL_FAILURE(Verify()) << "after operation " << i;
    } else {
      // Clear drops every block at once, so the model is emptied to match.
      ASSERT_EQ(ZuvRegionClear(region), 0);
      live.clear();
    }
  }
  ASSERT_NO_FATAL_FAILURE(Verify());
  while (!live.empty()) ASSERT_NO_FATAL_FAILURE(Free());
  // After every block is freed and compacted, the final Verify expects an empty model and no busy
  // blocks.
  ASSERT_EQ(ZuvRegionCompact(region), 0);
  ASSERT_NO_FATAL_FAILURE(Verify());
}

INSTANTIATE_TEST_SUITE_P(
    Region, Stress,
    ::testing::Values(StressCase{"BestGrowing", &kZuvRegionBestFit, 0, Memory::Growing, 1, 12000},
                      StressCase{"BestTrustedSegments", &kZuvRegionBestFit, kZuvRegionTrusted, Memory::Segments, 2, 12000},
                      StressCase{"BestNoWilderness", &kZuvRegionBestFit, kZuvRegionNoWilderness, Memory::Growing, 3, 8000},
                      StressCase{"BestSystem", &kZuvRegionBestFit, kZuvRegionTrusted, Memory::System, 4, 8000},
                      StressCase{"BestHeap", &kZuvRegionBestFit, 0, Memory::Heap, 5, 8000},
                      StressCase{"Debug", &kZuvRegionDebug, 0, Memory::Growing, 6, 8000},
                      StressCase{"Profile", &kZuvRegionProfile, 0, Memory::Segments, 7, 8000}),
    [](const ::testing::TestParamInfo<StressCase>& info) { return std::string(info.param.name); });

// Last fit: a stack of blocks; only the top of its segment may be freed or
// resized.
TEST(RegionStress, LastFitKeepsItsStack) {
  CountingDiscipline memory(4096, 1 << 20);
  ZRegion* r = ZuvRegionOpen(&memory.disc, &kZuvRegionLastFit, 0);
  ASSERT_NE(r, nullptr);
  std::mt19937 rng(11);
  auto pick = [&](size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(rng); };
  std::vector<std::pair<char*, size_t>> stack;
  // The fill depends only on stack depth and is truncated to a char; for example, depth 2 gives 15
  // and depth 37 gives 260, which wraps to 4.
  auto fillOf = [](size_t depth) { return static_cast<char>(depth * 7 + 1); };
  for (int i = 0; i < 6000; ++i) {
    size_t op = pick(0, 9);
    if (stack.empty() || op < 4) {
      // One allocation in ten draws a size up to 9000, while the rest stay at or below 300.
      size_t n = pick(1, pick(0, 9) == 0 ? 9000 : 300);
      auto* p = static_cast<char*>(ZuvRegionAlloc(r, n));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
      for (auto& [q, size] : stack) ASSERT_TRUE(p + n <= q || q + size <= p) << "overlap";
      memset(p, fillOf(stack.size()), n);
      stack.emplace_back(p, n);
    } else if (op < 7) {
      auto [p, n] = stack.back();
      for (size_t k = 0; k < n; ++k) ASSERT_EQ(p[k], fillOf(stack.size() - 1));
      if (stack.size() > 1) {
        // A block below the top of the same segment is refused.
        auto [below, belowSize] = stack[stack.size() - 2];
        // The refusal is expected only when both blocks share a segment; a block at the top of an
        // earlier segment may be freeable.
        if (ZuvRegionSegment(r, below) == ZuvRegionSegment(r, p)) {
          ASSERT_EQ(ZuvRegionFree(r, below), -1);
        }
      }
      ASSERT_EQ(ZuvRegionFree(r, p), 0);
      stack.pop_back();
    } else {
      // Binds to the top entry by reference, so assigning p and n updates the stack in place.
      auto& [p, n] = stack.back();
      size_t m = pick(1, 600);
      auto* q = static_cast<char*>(ZuvRegionResize(r, p, m, kZuvRegionResizeCopy | kZuvRegionResizeMove));
      ASSERT_NE(q, nullptr);
      for (size_t k = 0; k < std::min(n, m); ++k) ASSERT_EQ(q[k], fillOf(stack.size() - 1));
      memset(q, fillOf(stack.size() - 1), m);
      p = q;
      n = m;
    }
    if (i % 500 == 0) {
      ZRegionStat st{};
      ASSERT_EQ(ZuvRegionStat(r, &st), 0);
      ASSERT_EQ(st.busyCount, stack.size());
      size_t bytes = 0;
      // Expects each block's bytes rounded up to a multiple of 8; for example, a 13-byte block
      // counts as 16.
      for (auto& [p, n] : stack) bytes += (n + 7) / 8 * 8;
      ASSERT_EQ(st.busyBytes, bytes);
    }
  }
  // The refused frees of lower blocks must have raised at least one bad-address event.
  EXPECT_GT(memory.EventCount(kZuvRegionEventBadAddr), 0);
  EXPECT_EQ(ZuvRegionClose(r), 0);
  EXPECT_EQ(memory.live, 0u);
}

// Pool: blocks of one size come and go; no block is handed out twice.
TEST(RegionStress, PoolHandsOutDistinctBlocks) {
  CountingDiscipline memory(1024, 1 << 16);
  ZRegion* r = ZuvRegionOpen(&memory.disc, &kZuvRegionPool, 0);
  ASSERT_NE(r, nullptr);
  std::mt19937 rng(12);
  std::map<char*, char> live;
  for (int i = 0; i < 8000; ++i) {
    // Allocates 60% of the time, and always when nothing is live.
    if (live.empty() || rng() % 10 < 6) {
      auto* p = static_cast<char*>(ZuvRegionAlloc(r, 40));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(live.count(p), 0u);
      char fill = static_cast<char>(rng());
      memset(p, fill, 40);
      live[p] = fill;
    } else {
      auto it = live.begin();
      std::advance(it, static_cast<ptrdiff_t>(rng() % live.size()));
      for (int k = 0; k < 40; ++k) ASSERT_EQ(it->first[k], it->second);
      ASSERT_EQ(ZuvRegionFree(r, it->first), 0);
      // Freeing the same block again must be refused with -1.
      ASSERT_EQ(ZuvRegionFree(r, it->first), -1) << "a second free is refused";
      live.erase(it);
    }
  }
  ZRegionStat st{};
  ASSERT_EQ(ZuvRegionStat(r, &st), 0);
  EXPECT_EQ(st.busyCount, live.size());
  // Every pool block counts exactly 40 bytes, with no rounding.
  EXPECT_EQ(st.busyBytes, live.size() * 40);
  EXPECT_EQ(ZuvRegionClose(r), 0);
  EXPECT_EQ(memory.live, 0u);
}

}  // namespace

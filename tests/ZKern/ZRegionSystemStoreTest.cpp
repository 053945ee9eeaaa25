// The system discipline's store: segments come from chunks mapped many at a
// time, released ones are handed out again, and what it keeps stays within
// its bound. Tests use stores of their own (a small bound); the last test
// checks the process's store through the system discipline itself.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "region/ZRegion.h"
#include "region/ZRegionSystemStore.h"

namespace {

constexpr size_t kSegment = 8192;

// True when every page of [p, p + n) is mapped.
bool Mapped(void* p, size_t n) {
  std::vector<unsigned char> pages((n + 4095) / 4096);
  return mincore(p, n, pages.data()) == 0;
}

TEST(RegionSystemStore, SegmentsComeManyToAMappingInFallingOrder) {
  ZRegionSystemStore store(size_t{1} << 20);
  std::vector<char*> taken;
  for (int i = 0; i < 200; ++i) {
    auto* p = static_cast<char*>(store.Take(kSegment));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    EXPECT_EQ(std::count(p, p + kSegment, 0), static_cast<long>(kSegment)) << "fresh memory reads as zero";
    p[0] = p[kSegment - 1] = 1;
    taken.push_back(p);
  }
  // 200 segments (1.6 MiB) from chunks that double from 256 KiB.
  const ZRegionSystemStore::Figures f = store.GetFigures();
  EXPECT_LE(f.mapCalls, 4u);
  EXPECT_EQ(f.handedOut, 200 * kSegment);
  // Within a chunk each segment lies below the one before, so that a
  // region's segment index appends it.
  int falling = 0;
  for (size_t i = 1; i < taken.size(); ++i) falling += taken[i] < taken[i - 1];
  EXPECT_GE(falling, 195);
  std::set<char*> distinct(taken.begin(), taken.end());
  EXPECT_EQ(distinct.size(), taken.size());
  for (char* p : taken) store.Give(p, kSegment);
}

TEST(RegionSystemStore, ReleasedSegmentsAreHandedOutAgainWithinTheBound) {
  ZRegionSystemStore store(8 * kSegment);
  std::vector<void*> taken;
  for (int i = 0; i < 16; ++i) taken.push_back(store.Take(kSegment));
  void* big = store.Take(ZRegionSystemStore::kKeptLargest + 1);
  ASSERT_NE(big, nullptr);
  const size_t mapsBefore = store.GetFigures().mapCalls;

  // The first 8 released are kept; the rest go back to the system at once.
  for (void* p : taken) store.Give(p, kSegment);
  ZRegionSystemStore::Figures f = store.GetFigures();
  EXPECT_EQ(f.kept, 8 * kSegment);
  EXPECT_EQ(f.unmapCalls, 8u);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Mapped(taken[i], kSegment)) << i;
  for (int i = 8; i < 16; ++i) EXPECT_FALSE(Mapped(taken[i], kSegment)) << i;
  // A segment above the largest kept size is never kept.
  store.Give(big, ZRegionSystemStore::kKeptLargest + 1);
  EXPECT_FALSE(Mapped(big, ZRegionSystemStore::kKeptLargest));
  EXPECT_EQ(store.GetFigures().kept, 8 * kSegment);

  // Kept segments serve requests of their size without a new mapping, the
  // last released first; another size is not served from them.
  std::set<void*> kept(taken.begin(), taken.begin() + 8);
  void* again = store.Take(kSegment);
  EXPECT_EQ(again, taken[7]);
  void* other = store.Take(2 * kSegment);
  EXPECT_EQ(kept.count(other), 0u);
  EXPECT_EQ(store.GetFigures().mapCalls, mapsBefore);
  EXPECT_EQ(store.GetFigures().kept, 7 * kSegment);

  // Trim gives every kept segment back.
  store.Trim();
  f = store.GetFigures();
  EXPECT_EQ(f.kept, 0u);
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(Mapped(taken[i], kSegment)) << i;
  EXPECT_TRUE(Mapped(again, kSegment));
  store.Give(again, kSegment);
  store.Give(other, 2 * kSegment);
}

TEST(RegionSystemStore, OddSizesAreWholePagesAndImpossibleOnesFail) {
  ZRegionSystemStore store(size_t{1} << 20);
  EXPECT_EQ(store.Take(0), nullptr);
  EXPECT_EQ(store.Take(SIZE_MAX), nullptr);
  EXPECT_EQ(store.Take(SIZE_MAX / 2 + 1), nullptr);
  void* p = store.Take(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(store.GetFigures().handedOut, 4096u);
  store.Give(p, 100);
  EXPECT_EQ(store.GetFigures().kept, 4096u);
  EXPECT_EQ(store.Take(4000), p) << "the same page count";
  store.Give(p, 4096);
}

// The contract through the system discipline: a closed region's segments
// serve the next region, and their old contents do not leak into what the
// region reports.
TEST(RegionSystemStore, AClosedRegionsSegmentsServeTheNextRegion) {
  auto segments = [](ZRegion* r) {
    std::set<void*> found;
    ZuvRegionWalkSegments(
        r,
        [](ZRegion*, void* addr, size_t, void* ctx) {
          static_cast<std::set<void*>*>(ctx)->insert(addr);
          return 0;
        },
        &found);
    return found;
  };
  auto fill = [](ZRegion* r) {
    for (int i = 0; i < 40; ++i) {
      void* p = ZuvRegionAlloc(r, 3000);
      if (!p) return false;
      memset(p, 0x5A, 3000);
    }
    return true;
  };
  ZRegion* first = ZuvRegionOpen(ZuvRegionSystemDiscipline(), &kZuvRegionBestFit, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(fill(first));
  const std::set<void*> before = segments(first);
  ASSERT_GE(before.size(), 10u);
  const size_t mapsBefore = ZRegionSystemStore::Process().GetFigures().mapCalls;
  ASSERT_EQ(ZuvRegionClose(first), 0);

  ZRegion* second = ZuvRegionOpen(ZuvRegionSystemDiscipline(), &kZuvRegionBestFit, 0);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(fill(second));
  const std::set<void*> after = segments(second);
  EXPECT_EQ(after, before) << "every segment came back";
  EXPECT_EQ(ZRegionSystemStore::Process().GetFigures().mapCalls, mapsBefore);
  ZRegionStat st{};
  ASSERT_EQ(ZuvRegionStat(second, &st), 0);
  EXPECT_EQ(st.busyCount, 40u);
  EXPECT_EQ(st.segments, after.size());
  EXPECT_EQ(ZuvRegionClose(second), 0);
}

}  // namespace

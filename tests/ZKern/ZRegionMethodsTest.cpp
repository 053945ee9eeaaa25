// The last-fit, pool, debug and profile methods.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "RegionTestSupport.h"
#include "region/ZRegion.h"

namespace {

class Methods : public ::testing::Test {
 protected:
  // Opens a region with the chosen method over the counting discipline, whose increment here is
  // 4096. It uses EXPECT, so a failure still returns the null region to the caller.
  ZRegion* Open(const ZRegionMethod* meth, uint32_t mode = 0) {
    region = ZuvRegionOpen(&memory.disc, meth, mode);
    EXPECT_NE(region, nullptr);
    return region;
  }
  void TearDown() override {
    if (region) {
      EXPECT_EQ(ZuvRegionClose(region), 0);
    }
    EXPECT_EQ(memory.live, 0u);
  }

  CountingDiscipline memory{4096};
  ZRegion* region = nullptr;
};

// Reads up to 64 KiB of a temporary file from its start, trimmed to the bytes actually read.
std::string ReadAll(FILE* f) {
  std::string text(1 << 16, '\0');
  rewind(f);
  text.resize(fread(text.data(), 1, text.size(), f));
  return text;
}

// ---- last fit ----

TEST_F(Methods, LastFitFreesOnlyInReverseOrder) {
  ZRegion* r = Open(&kZuvRegionLastFit);
  auto* a = static_cast<char*>(ZuvRegionAlloc(r, 20));
  auto* b = static_cast<char*>(ZuvRegionAlloc(r, 30));
  ASSERT_TRUE(a && b);
  // 20 rounds to 24, and each block is followed by a size_t word before the next one.
  EXPECT_EQ(b, a + 24 + sizeof(size_t)) << "blocks follow each other";
  EXPECT_EQ(ZuvRegionSize(r, b), 32);
  EXPECT_EQ(ZuvRegionAddr(r, b + 5), 5);
  // Only the last block allocated can be queried or freed, so a still answers -1.
  EXPECT_EQ(ZuvRegionSize(r, a), -1) << "only the last block answers";

  // Freeing out of order fails and raises one bad-address event.
  EXPECT_EQ(ZuvRegionFree(r, a), -1);
  EXPECT_EQ(memory.EventCount(kZuvRegionEventBadAddr), 1);
  EXPECT_EQ(ZuvRegionFree(r, b), 0);
  EXPECT_EQ(ZuvRegionFree(r, a), 0);
  EXPECT_EQ(ZuvRegionFree(r, a), -1) << "already freed";
  // Once both blocks are freed, the free area begins at a again.
  EXPECT_EQ(ZuvRegionAlloc(r, 8), a) << "the free area starts again at the first block";
  // Aligned allocation is not supported by last fit.
  EXPECT_EQ(ZuvRegionAlign(r, 8, 64), nullptr);
}

TEST_F(Methods, LastFitResizesTheLastBlock) {
  ZRegion* r = Open(&kZuvRegionLastFit);
  auto* a = static_cast<char*>(ZuvRegionAlloc(r, 16));
  auto* b = static_cast<char*>(ZuvRegionAlloc(r, 16));
  memset(b, 0x21, 16);
  EXPECT_EQ(ZuvRegionResize(r, a, 64, 0), nullptr) << "not the last block";
  // Growing the last block keeps its address; 1000 bytes is the exact size, with bytes 16 to 999
  // zeroed.
  EXPECT_EQ(ZuvRegionResize(r, b, 1000, kZuvRegionResizeZero), b);
  EXPECT_EQ(ZuvRegionSize(r, b), 1000);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(b[i], 0x21);
  for (int i = 16; i < 1000; ++i) ASSERT_EQ(b[i], 0);
  // Beyond the segment: it grows in place by whole increments.
  EXPECT_EQ(ZuvRegionResize(r, b, 20000, 0), b);
  EXPECT_GE(memory.resizeCalls, 1);
  memset(b, 1, 20000);
  EXPECT_EQ(ZuvRegionFree(r, b), 0);
  EXPECT_EQ(ZuvRegionFree(r, a), 0);
  size_t before = memory.live;
  ASSERT_EQ(ZuvRegionCompact(r), 0);
  EXPECT_LT(memory.live, before) << "the free area goes back";
  // After compaction, what remains is still a whole number of 4096-byte increments.
  EXPECT_EQ(memory.live % 4096, 0u);
}

// ---- pool ----

TEST_F(Methods, PoolLocksItsSizeAndReusesBlocks) {
  ZRegion* r = Open(&kZuvRegionPool);
  auto* a = static_cast<char*>(ZuvRegionAlloc(r, 24));
  ASSERT_NE(a, nullptr);
  // The first allocation fixes the block size at 24; a request for 32, or for 0, is refused.
  EXPECT_EQ(ZuvRegionAlloc(r, 32), nullptr) << "the first allocation fixed the size";
  EXPECT_EQ(ZuvRegionAlloc(r, 0), nullptr);
  auto* b = static_cast<char*>(ZuvRegionAlloc(r, 24));
  // Pool blocks carry no header, so they are 24 bytes apart.
  EXPECT_EQ(b, a + 24);
  EXPECT_EQ(ZuvRegionSize(r, a), 24);
  EXPECT_EQ(ZuvRegionAddr(r, a + 5), 5);
  EXPECT_EQ(ZuvRegionResize(r, a, 24, 0), a);
  // A resize to a different size fails even with the move flag, raising the one bad-address event
  // that is counted.
  EXPECT_EQ(ZuvRegionResize(r, a, 32, kZuvRegionResizeMove), nullptr);
  EXPECT_EQ(memory.EventCount(kZuvRegionEventBadAddr), 1);

  EXPECT_EQ(ZuvRegionFree(r, a), 0);
  EXPECT_EQ(ZuvRegionAddr(r, a + 5), -1) << "a free block has no offsets";
  EXPECT_EQ(ZuvRegionFree(r, a), -1);
  // Free, double free and an inner address are told apart: only a busy block's start can be freed.
  EXPECT_EQ(ZuvRegionFree(r, a + 8), -1) << "not a block start";
  // The freed block is handed out again.
  EXPECT_EQ(ZuvRegionAlloc(r, 24), a);
  EXPECT_EQ(ZuvRegionAlign(r, 24, 16), nullptr);

  // A block whose second word happens to hold the free marker is still live.
  uint64_t marker[2] = {0, 0x55555555};
  // User data that matches the free marker must not make b look freed.
  memcpy(b, marker, sizeof marker);
  EXPECT_EQ(ZuvRegionFree(r, b), 0);
}

TEST_F(Methods, TrustedPoolTakesSmallerSizesOnly) {
  ZRegion* r = Open(&kZuvRegionPool, kZuvRegionTrusted);
  ASSERT_NE(ZuvRegionAlloc(r, 40), nullptr);
  // In trusted mode, a smaller request gets a 40-byte block; only a larger one is refused.
  EXPECT_NE(ZuvRegionAlloc(r, 12), nullptr);
  EXPECT_EQ(ZuvRegionAlloc(r, 48), nullptr) << "larger than a block";
}

TEST_F(Methods, PoolGrowsBySegmentsAndCountsItsBlocks) {
  // With resizing refused, growth needs new segments.
  memory.allowResize = false;
  ZRegion* r = Open(&kZuvRegionPool);
  std::vector<void*> blocks;
  for (int i = 0; i < 1000; ++i) {
    blocks.push_back(ZuvRegionAlloc(r, 100));
    ASSERT_NE(blocks.back(), nullptr);
    memset(blocks.back(), i, 100);
  }
  EXPECT_GT(memory.segments.size(), 1u);
  for (size_t i = 0; i < blocks.size(); i += 2) ASSERT_EQ(ZuvRegionFree(r, blocks[i]), 0);
  ZRegionStat st{};
  ASSERT_EQ(ZuvRegionStat(r, &st), 0);
  EXPECT_EQ(st.busyCount, 500u);
  // 100 rounds to a 104-byte block, so 500 busy blocks make 52000 bytes.
  EXPECT_EQ(st.busyBytes, 500u * 104);
  EXPECT_EQ(st.segments, memory.segments.size());
}

// ---- debug ----

TEST_F(Methods, DebugReportsAnOverrunOnceAtTheNextCheck) {
  ZRegion* r = Open(&kZuvRegionDebug);
  auto* p = static_cast<char*>(ZuvRegionAlloc(r, 24));
  ASSERT_NE(p, nullptr);
  memset(p, 0, 24);
  // The debug method reports the exact requested size, with no rounding.
  EXPECT_EQ(ZuvRegionSize(r, p), 24);
  FdCapture err(2);
  EXPECT_EQ(ZuvRegionDebugCheck(r), 0);
  // The byte just past the 24-byte body is a guard byte, and writing it is an overrun.
  p[24] = 'x';
  EXPECT_EQ(ZuvRegionDebugCheck(r), 1);
  // A corruption that has been reported once is not reported again.
  EXPECT_EQ(ZuvRegionDebugCheck(r), 0) << "reported once";
  EXPECT_EQ(err.Text(), "corrupted data:region=" + Hex(r) + ":block=" + Hex(p) + ":bad byte at=24:\n");
}

TEST_F(Methods, DebugReportsNameTheSourceWhenGiven) {
  ZRegion* r = Open(&kZuvRegionDebug);
  int line = __LINE__ + 1;
  auto* p = static_cast<char*>(ZUV_REGION_ALLOC(r, 10));
  ASSERT_NE(p, nullptr);
  // The byte just before the body is a guard as well, reported as offset -1.
  p[-1] = 0;
  FdCapture err(2);
  // ZuvRegionSetSource sets the "detected at" position; "allocated at" comes from the
  // ZUV_REGION_ALLOC macro.
  ZuvRegionSetSource(r, "checker.cpp", 77);
  EXPECT_EQ(ZuvRegionDebugCheck(r), 1);
  EXPECT_EQ(err.Text(), "corrupted data:region=" + Hex(r) + ":block=" + Hex(p) + ":bad byte at=-1:allocated at=" +
                            __FILE__ + "," + std::to_string(line) + ":detected at=checker.cpp,77:\n");
}

TEST_F(Methods, DebugCheckModeFindsCorruptionOnTheNextOperation) {
  // In check mode, every operation checks the guards first, so the next allocation reports the
  // overrun.
  ZRegion* r = Open(&kZuvRegionDebug, kZuvRegionCheck);
  auto* p = static_cast<char*>(ZuvRegionAlloc(r, 16));
  // Offset 20 is past the 16-byte body.
  p[20] = 1;
  FdCapture err(2);
  ASSERT_NE(ZuvRegionAlloc(r, 8), nullptr);
  EXPECT_EQ(err.Text(), "corrupted data:region=" + Hex(r) + ":block=" + Hex(p) + ":bad byte at=20:\n");
}

TEST_F(Methods, DebugFreeErrors) {
  ZRegion* r = Open(&kZuvRegionDebug);
  auto* p = static_cast<char*>(ZuvRegionAlloc(r, 24));
  ASSERT_NE(ZuvRegionAlloc(r, 8), nullptr);
  char local[8];
  ASSERT_EQ(ZuvRegionFree(r, p), 0);
  FdCapture err(2);
  EXPECT_EQ(ZuvRegionFree(r, p), -1);
  EXPECT_EQ(ZuvRegionFree(r, local), -1);
  EXPECT_EQ(ZuvRegionResize(r, p, 40, kZuvRegionResizeMove), nullptr);
  std::string head = ":region=" + Hex(r) + ":block=";
  EXPECT_EQ(err.Text(), "free error" + head + Hex(p) + ":already freed:\n" + "free error" + head + Hex(local) +
                            ":unallocated block:\n" + "resize error" + head + Hex(p) + ":already freed:\n");
  // Each of the three errors, the two frees and the resize, raises a bad-address event as well as
  // writing its line.
  EXPECT_EQ(memory.EventCount(kZuvRegionEventBadAddr), 3);
}

TEST_F(Methods, DebugFillsTheWholeFreedBody) {
  ZRegion* r = Open(&kZuvRegionDebug);
  auto* p = static_cast<unsigned char*>(ZuvRegionAlloc(r, 100));
  ASSERT_NE(ZuvRegionAlloc(r, 8), nullptr);
  memset(p, 0x11, 100);
  ASSERT_EQ(ZuvRegionFree(r, p), 0);
  // Unlike best fit, which skips the first word, debug fills all 100 bytes.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0xDD) << i;
}

TEST_F(Methods, DebugWatchListAlertsAndDropsItsOldest) {
  ZRegion* r = Open(&kZuvRegionDebug);
  auto* p = static_cast<char*>(ZuvRegionAlloc(r, 24));
  ASSERT_NE(ZuvRegionAlloc(r, 8), nullptr);
  // The watch call returns the address it pushes out; the list was empty, so it returns null.
  EXPECT_EQ(ZuvRegionDebugWatch(p), nullptr);
  {
    FdCapture err(2);
    void* q = ZuvRegionResize(r, p, 20, 0);
    EXPECT_EQ(q, p);
    ASSERT_EQ(ZuvRegionFree(r, p), 0);
    std::string head = "alert:region=" + Hex(r) + ":block=" + Hex(p);
    // A resize gives two alerts, before and after, with the old and new sizes; a free gives one.
    EXPECT_EQ(err.Text(), head + ":size=24:being resized:\n" + head + ":size=20:just resized:\n" + head +
                              ":size=20:being freed:\n");
  }
  // A null argument clears the watch list.
  ZuvRegionDebugWatch(nullptr);
  for (uintptr_t i = 1; i <= 32; ++i) EXPECT_EQ(ZuvRegionDebugWatch(reinterpret_cast<void*>(i * 8)), nullptr);
  // After 32 entries, a 33rd pushes out the oldest, 8, and returns it.
  EXPECT_EQ(ZuvRegionDebugWatch(reinterpret_cast<void*>(1000)), reinterpret_cast<void*>(8));
  ZuvRegionDebugWatch(nullptr);
}

TEST_F(Methods, DebugReportsALockedRegion) {
  ZRegion* r = Open(&kZuvRegionDebug);
  memory.onEvent = [](ZRegion* region, int event, void*) {
    if (event == kZuvRegionEventBadAddr) {
      // An allocation inside the handler finds the region locked, and that report comes before the
      // free error.
      EXPECT_EQ(ZuvRegionAlloc(region, 8), nullptr);
    }
    return 0;
  };
  char local[8];
  FdCapture err(2);
  EXPECT_EQ(ZuvRegionFree(r, local), -1);
  EXPECT_EQ(err.Text(), "alloc error:region=" + Hex(r) + ":region is locked:\n" + "free error:region=" + Hex(r) +
                            ":block=" + Hex(local) + ":unallocated block:\n");
  memory.onEvent = nullptr;
}

TEST_F(Methods, DebugResizeAndAlignKeepTheGuards) {
  ZRegion* r = Open(&kZuvRegionDebug);
  // An aligned debug block still reports its requested size of 50.
  auto* a = static_cast<char*>(ZuvRegionAlign(r, 50, 64));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
  EXPECT_EQ(ZuvRegionSize(r, a), 50);
  memset(a, 0x31, 50);
  auto* b = static_cast<char*>(ZuvRegionResize(r, a, 500, kZuvRegionResizeCopy | kZuvRegionResizeMove | kZuvRegionResizeZero));
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(b[i], 0x31);
  for (int i = 50; i < 500; ++i) ASSERT_EQ(b[i], 0);
  EXPECT_EQ(ZuvRegionAddr(r, b + 499), 499);
  // The reach of an address ends at the requested 500 bytes, not at a rounded size.
  EXPECT_EQ(ZuvRegionAddr(r, b + 500), -1);
  b = static_cast<char*>(ZuvRegionResize(r, b, 10, 0));
  EXPECT_EQ(ZuvRegionSize(r, b), 10);
  // A clean check after the aligned resizes shows the guards moved with each block.
  EXPECT_EQ(ZuvRegionDebugCheck(r), 0);
}

TEST_F(Methods, DebugAbortModeEndsTheProcessAfterTheReport) {
  // The threadsafe style runs the death test in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ZRegion* r = ZuvRegionOpen(ZuvRegionSystemDiscipline(), &kZuvRegionDebug, kZuvRegionAbort);
        auto* p = static_cast<char*>(ZuvRegionAlloc(r, 8));
        p[8] = 0;
        ZuvRegionDebugCheck(r);
      },
      "corrupted data:region=0x[0-9a-f]+:block=0x[0-9a-f]+:bad byte at=8:");
}

// ---- profile ----

void* AllocAtOneSite(ZRegion* r, size_t n) { return ZUV_REGION_ALLOC(r, n); }
// The line of the ZUV_REGION_ALLOC call in AllocAtOneSite, one line above.
const int kOneSiteLine = __LINE__ - 1;

TEST_F(Methods, ProfileCountsPerCallSite) {
  ZRegion* r = Open(&kZuvRegionProfile);
  void* a = AllocAtOneSite(r, 24);
  void* b = AllocAtOneSite(r, 40);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ZuvRegionSize(r, b), 40);
  ASSERT_EQ(ZuvRegionFree(r, a), 0);
  void* anonymous = ZuvRegionAlloc(r, 10);
  ASSERT_NE(anonymous, nullptr);
  ZRegionStat st{};
  ZuvRegionStat(r, &st);

  FILE* out = tmpfile();
  ASSERT_EQ(ZuvRegionProfileSummary(r, fileno(out)), 0);
  std::string text = ReadAll(out);
  fclose(out);
  std::string reg = Hex(r);
  std::string expected =
      "ALLOCATION USAGE SUMMARY:n_alloc=3:n_free=1:s_alloc=74:s_free=24:\n"
      "region=" + reg + ":n_alloc=3:n_free=1:s_alloc=74:s_free=24:max_busy=64:extent=" + std::to_string(st.extent) +
      ":\n"
      "file=<>:n_alloc=1:n_free=0:s_alloc=10:s_free=0:\n"
      "\tline=0:region=" + reg + ":n_alloc=1:n_free=0:s_alloc=10:s_free=0:\n"
      "file=" __FILE__ ":n_alloc=2:n_free=1:s_alloc=64:s_free=24:\n"
      "\tline=" + std::to_string(kOneSiteLine) + ":region=" + reg + ":n_alloc=2:n_free=1:s_alloc=64:s_free=24:\n";
  EXPECT_EQ(text, expected);
}

TEST_F(Methods, ProfileResizeCountsAFreeAndAnAllocation) {
  ZRegion* r = Open(&kZuvRegionProfile);
  auto* p = static_cast<char*>(ZuvRegionAlloc(r, 16));
  memset(p, 7, 16);
  auto* q = static_cast<char*>(ZuvRegionResize(r, p, 3000, kZuvRegionResizeCopy | kZuvRegionResizeMove));
  ASSERT_NE(q, nullptr);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(q[i], 7);
  EXPECT_EQ(ZuvRegionSize(r, q), 3000);
  FILE* out = tmpfile();
  ZuvRegionProfileSummary(r, fileno(out));
  std::string text = ReadAll(out);
  fclose(out);
  // A moving resize counts as freeing 16 bytes and allocating 3000, so s_alloc = 16 + 3000 = 3016.
  EXPECT_EQ(text.substr(0, text.find('\n')), "ALLOCATION USAGE SUMMARY:n_alloc=2:n_free=1:s_alloc=3016:s_free=16:");
}

TEST_F(Methods, ClosingAProfiledRegionDropsItsRecords) {
  ZRegion* other = ZuvRegionOpen(ZuvRegionHeapDiscipline(), &kZuvRegionProfile, 0);
  ASSERT_NE(ZuvRegionAlloc(other, 8), nullptr);
  ASSERT_EQ(ZuvRegionClose(other), 0);
  FILE* out = tmpfile();
  ZuvRegionProfileSummary(other, fileno(out));
  // Only the header line with zero totals is left, because closing the region dropped its records.
  EXPECT_EQ(ReadAll(out), "ALLOCATION USAGE SUMMARY:n_alloc=0:n_free=0:s_alloc=0:s_free=0:\n");
  fclose(out);
}

}  // namespace

// The region core and its best-fit method.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RegionTestSupport.h"
#include "region/ZRegion.h"

namespace {

class BestFit : public ::testing::Test {
 protected:
  // Opens a region over the counting discipline, best fit by default, so each test can pick its
  // mode bits or method; a null region ends the test, because ASSERT returns only from this
  // helper.
  void Open(uint32_t mode = 0, const ZRegionMethod* meth = &kZuvRegionBestFit) {
    region = ZuvRegionOpen(&memory.disc, meth, mode);
    ASSERT_NE(region, nullptr);
  }
  // Closing must succeed and the discipline's live byte count must fall to zero; tests that open
  // regions of their own call Open() at the end so that this check still has a region to close.
  void TearDown() override {
    if (region) {
      EXPECT_EQ(ZuvRegionClose(region), 0);
    }
    EXPECT_EQ(memory.live, 0u) << "closing a region gives back every segment";
  }
  // ZuvRegionSize returns -1 for an address that is not a busy block; the cast turns that into a
  // huge size_t, so a wrong block shows up as a large mismatch.
  size_t BlockSize(void* p) { return static_cast<size_t>(ZuvRegionSize(region, p)); }

  // The argument is the segment increment: segments are requested and grown in multiples of 8192
  // bytes, which the compaction tests check with % 8192.
  CountingDiscipline memory{8192};
  ZRegion* region = nullptr;
};

TEST_F(BestFit, RoundsSizesToEightBytes) {
  Open();
  // Sizes round up to a multiple of 8: 57 becomes 64 and 100 becomes 104, while 24, 5000 and 20000
  // already are multiples and stay as they are.
  struct Case {
    size_t request, block;
  } cases[] = {{1, 8}, {8, 8}, {9, 16}, {24, 24}, {57, 64}, {100, 104}, {5000, 5000}, {20000, 20000}};
  for (const Case& c : cases) {
    void* p = ZuvRegionAlloc(region, c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << c.request;
    EXPECT_EQ(BlockSize(p), c.block) << c.request;
    // Writing every requested byte puts the whole extent to use, so a block that overlaps its
    // neighbours or the region's own data can corrupt the later checks.
    memset(p, 0x42, c.request);
  }
}

TEST_F(BestFit, FreeThenAllocOfTheSameSmallSizeReusesTheBlock) {
  Open();
  // The busy 16-byte block after p keeps the freed block from merging with the free space behind
  // it, so the next request of the same size has to get p back.
  for (size_t n : {8u, 24u, 56u}) {
    void* p = ZuvRegionAlloc(region, n);
    void* keep = ZuvRegionAlloc(region, 16);
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(ZuvRegionFree(region, p), 0);
    EXPECT_EQ(ZuvRegionAlloc(region, n), p) << n;
  }
}

// Free blocks of the smallest size, which wait in no list, are not lost:
// once their neighbours go too, a row of them is one free block again.
TEST_F(BestFit, TheSmallestFreeBlocksJoinTheirNeighboursWhenTheyGo) {
  Open();
  constexpr int kRow = 10;
  void* row[kRow];
  // Each 8-byte request takes 24 bytes, its body plus a 16-byte header, and the loop just below
  // checks this stride.
  for (void*& p : row) p = ZuvRegionAlloc(region, 8);
  // The busy block after the row keeps its last block from merging with the space behind it.
  void* keep = ZuvRegionAlloc(region, 8);
  ASSERT_NE(keep, nullptr);
  for (int i = 1; i < kRow; ++i)
    ASSERT_EQ(static_cast<char*>(row[i]) - static_cast<char*>(row[i - 1]), 24);
  // The free blocks that start at the row's first block, after a merge.
  const auto freeAtRow = [&] {
    struct Seen {
      void* at;
      size_t size = 0;
    } seen{static_cast<char*>(row[0]) - 16};
    ZRegionStat stat{};
    ZuvRegionStat(region, &stat, [](ZRegion*, void* addr, size_t size, bool isFree, void* context) {
      auto* s = static_cast<Seen*>(context);
      if (isFree && addr == s->at) s->size = size;
    }, &seen);
    return seen.size;
  };
  // Every second one freed and merged: free blocks of the smallest size.
  for (int i = 1; i < kRow; i += 2) ASSERT_EQ(ZuvRegionFree(region, row[i]), 0);
  ASSERT_EQ(ZuvRegionCompact(region), 0);
  EXPECT_EQ(freeAtRow(), 0u);  // the first is still busy
  // Then the rest: the row is one free block of its whole length.
  for (int i = 0; i < kRow; i += 2) ASSERT_EQ(ZuvRegionFree(region, row[i]), 0);
  ASSERT_EQ(ZuvRegionCompact(region), 0);
  // Ten blocks of 24 bytes span 240 bytes; a single header of 16 is left, so the merged block is
  // 224.
  EXPECT_EQ(freeAtRow(), kRow * 24u - 16u);
}

TEST_F(BestFit, FreedBodyIsFilledExceptForTheCacheLink) {
  Open();
  auto* p = static_cast<unsigned char*>(ZuvRegionAlloc(region, 48));
  void* keep = ZuvRegionAlloc(region, 8);
  ASSERT_NE(keep, nullptr);
  memset(p, 0x11, 48);
  ASSERT_EQ(ZuvRegionFree(region, p), 0);
  // The first pointer-sized word of the body is skipped; only the bytes after it must read 0xDD.
  for (size_t i = sizeof(void*); i < 48; ++i) ASSERT_EQ(p[i], 0xDD) << i;
}

TEST_F(BestFit, ResizeKeepsSplitsOrMovesByTheSlackRule) {
  struct Case {
    const char* what;
    size_t from, to;
    // The freed 104-byte block lies right after p, so growing in place can take from it.
    bool freeNext;  // the following block is freed first
    // Resize flags, passed on as they are; 0 allows neither a copy nor a move.
    int type;
    bool sameAddress;
    // In the shrink case, 20 rounds to 24 and leaves 104 - 24 = 80 bytes, enough for a 16-byte
    // header and a 64-byte free block. In the surplus case, 40 to 24 leaves only 16, which would
    // be a bare header, so the block stays at 40.
    size_t size;     // block size afterwards; 0: resize fails
  } cases[] = {
      {"grows into a free successor", 104, 120, true, 0, true, 120},
      {"shrinks and splits off the rest", 104, 20, false, 0, true, 24},
      {"keeps a small surplus", 40, 20, false, 0, true, 40},
      {"cannot grow in place", 104, 120, false, 0, true, 0},
      {"moves when allowed", 104, 400, false, kZuvRegionResizeCopy | kZuvRegionResizeMove, false, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (region) {
      ASSERT_EQ(ZuvRegionClose(region), 0);
    }
    // The previous case's region is closed first so that every case finds the same layout: p, then
    // next, then guard.
    Open();  // each case starts from a fresh region
    auto* p = static_cast<unsigned char*>(ZuvRegionAlloc(region, c.from));
    ASSERT_EQ(BlockSize(p), c.from);
    void* next = ZuvRegionAlloc(region, 104);
    void* guard = ZuvRegionAlloc(region, 16);
    ASSERT_TRUE(p && next && guard);
    memset(p, 0x5A, c.from);
    memset(guard, 0x77, 16);
    if (c.freeNext) {
      ASSERT_EQ(ZuvRegionFree(region, next), 0);
    }
    auto* q = static_cast<unsigned char*>(ZuvRegionResize(region, p, c.to, c.type));
    if (c.size == 0) {
      EXPECT_EQ(q, nullptr);
      EXPECT_EQ(BlockSize(p), c.from) << "a failed resize keeps the block";
      continue;
    }
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q == p, c.sameAddress);
    // After a move, the new block may be larger than requested; only an in-place result is held to
    // the exact size.
    EXPECT_GE(BlockSize(q), c.size);
    if (c.sameAddress) {
      EXPECT_EQ(BlockSize(q), c.size);
    }
    // Only the first min(from, to) bytes have to survive, because a shrink drops the rest.
    for (size_t i = 0; i < std::min(c.from, c.to); ++i) ASSERT_EQ(q[i], 0x5A) << i;
    // An untouched guard shows that neither growth nor a split wrote past the space it was
    // allowed.
    for (size_t i = 0; i < 16; ++i) ASSERT_EQ(static_cast<unsigned char*>(guard)[i], 0x77);
    if (!c.sameAddress) {
      // After a move, p no longer answers as a busy block.
      EXPECT_EQ(ZuvRegionSize(region, p), -1) << "the old block is freed";
    }
  }
}

TEST_F(BestFit, ShrinkLeavesTheSurplusAsAFreeBlockRightAfter) {
  Open();
  auto* p = static_cast<char*>(ZuvRegionAlloc(region, 104));
  ASSERT_NE(ZuvRegionAlloc(region, 16), nullptr);
  // Resizing 104 to 20 gives a 24-byte block; 104 - 24 leaves 80 bytes, a 16-byte header plus a
  // 64-byte free block that starts at p + 24.
  ASSERT_EQ(ZuvRegionResize(region, p, 20, 0), p);
  bool found = false;
  for (const WalkedBlock& b : WalkBlocks(region))
    if (b.addr == p + 24) found = b.isFree && b.size == 64;
  EXPECT_TRUE(found) << "104 = 24 + a 16-byte header + 64";
}

TEST_F(BestFit, ResizeZeroesNewBytesAndHandlesNullAndZero) {
  Open();
  auto* p = static_cast<unsigned char*>(ZuvRegionAlloc(region, 40));
  // The second busy block after p stops p from growing in place, so reaching 300 bytes needs the
  // move flag.
  ASSERT_NE(ZuvRegionAlloc(region, 40), nullptr);
  memset(p, 0x33, 40);
  int all = kZuvRegionResizeCopy | kZuvRegionResizeMove | kZuvRegionResizeZero;
  auto* q = static_cast<unsigned char*>(ZuvRegionResize(region, p, 300, all));
  ASSERT_NE(q, nullptr);
  for (size_t i = 0; i < 40; ++i) ASSERT_EQ(q[i], 0x33);
  // Every byte past the old 40 is zeroed, up to the block's full rounded size and not just to 300.
  for (size_t i = 40; i < BlockSize(q); ++i) ASSERT_EQ(q[i], 0) << i;

  // A null address works as a plain allocation, and the zero flag clears it.
  auto* fresh = static_cast<unsigned char*>(ZuvRegionResize(region, nullptr, 64, kZuvRegionResizeZero));
  ASSERT_NE(fresh, nullptr);
  for (size_t i = 0; i < 64; ++i) ASSERT_EQ(fresh[i], 0);
  // A resize to size 0 frees the block and returns null.
  EXPECT_EQ(ZuvRegionResize(region, fresh, 0, 0), nullptr);
  EXPECT_EQ(ZuvRegionSize(region, fresh), -1) << "resizing to 0 frees";
}

TEST_F(BestFit, AlignedAllocations) {
  Open();
  struct Case {
    size_t alignment, expected;
  } cases[] = {{16, 16}, {64, 64}, {256, 256}, {4096, 4096}, {24, 24}, {3, 24}, {4, 8}, {8, 8}};
  std::vector<void*> blocks;
  for (const Case& c : cases) {
    void* p = ZuvRegionAlign(region, 100, c.alignment);
    ASSERT_NE(p, nullptr) << c.alignment;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.expected, 0u) << c.alignment;
    EXPECT_GE(BlockSize(p), 100u);
    memset(p, 0xAB, 100);
    blocks.push_back(p);
  }
  // A request of size 0 or an alignment of 0 fails.
  EXPECT_EQ(ZuvRegionAlign(region, 0, 64), nullptr);
  EXPECT_EQ(ZuvRegionAlign(region, 100, 0), nullptr);
  for (void* p : blocks) EXPECT_EQ(ZuvRegionFree(region, p), 0);
  ZRegionStat st{};
  ASSERT_EQ(ZuvRegionStat(region, &st), 0);
  // Once the aligned blocks are freed, nothing is left busy; the padding that alignment cut off
  // before and after each block never counts as a busy block.
  EXPECT_EQ(st.busyCount, 0u) << "leading and trailing parts are free blocks";
}

TEST_F(BestFit, CompactGivesWholeIncrementsBackInPlace) {
  Open();
  std::vector<void*> blocks;
  for (int i = 0; i < 100; ++i) blocks.push_back(ZuvRegionAlloc(region, 1000));
  for (void* p : blocks) ASSERT_NE(p, nullptr);
  // The region grows its head segment in place by increments instead of adding segments, so the
  // discipline holds just one.
  ASSERT_EQ(memory.segments.size(), 1u) << "the head segment grows in place";
  size_t grown = memory.live;
  // A hundred blocks of 1000 bytes need at least 100000 bytes, and the total stays a whole number
  // of 8192-byte increments.
  EXPECT_GE(grown, 100000u);
  EXPECT_EQ(grown % 8192, 0u);
  for (void* p : blocks) ASSERT_EQ(ZuvRegionFree(region, p), 0);
  ASSERT_EQ(ZuvRegionCompact(region), 0);
  EXPECT_EQ(memory.live % 8192, 0u);
  // Once all blocks are free, compaction shrinks the head segment back to at most two increments,
  // keeping it a multiple of 8192.
  EXPECT_LE(memory.live, 2u * 8192);
  // The 50000-byte request must be served after the shrink, by growing the segment again.
  void* again = ZuvRegionAlloc(region, 50000);
  ASSERT_NE(again, nullptr);
  memset(again, 1, 50000);
}

// The way memory arenas use a region: one pre-sized block that the segment
// grows into in place; a request for a second block is refused.
TEST_F(BestFit, ARegionLivesInOneBlockThatGrowsInPlace) {
  for (uint32_t mode : {kZuvRegionTrusted, kZuvRegionTrusted | kZuvRegionNoWilderness}) {
    SCOPED_TRACE(mode);
    // The constructor arguments set the discipline's limits; the test's own checks show it
    // starting with one 8192-byte increment and growing to 65536 bytes in one segment, and no
    // more.
    CountingDiscipline block(0, 65536, 65536, false);
    ZRegion* r = ZuvRegionOpen(&block.disc, &kZuvRegionBestFit, mode);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(block.live, 8192u) << "the first segment is one increment";
    std::vector<void*> blocks;
    size_t total = 0;
    // The loop ends at the first refused request, after a sequence of sizes such as 100, 308, 932
    // and 1304 that stays below 1508.
    for (size_t n = 100; void* p = ZuvRegionAlloc(r, n); n = n * 3 % 1500 + 8) {
      memset(p, 0x6B, n);
      blocks.push_back(p);
      total += n;
    }
    EXPECT_EQ(block.segments.size(), 1u);
    // Allocation stops only when the single segment has reached its 65536-byte limit.
    EXPECT_EQ(block.live, 65536u);
    EXPECT_GT(total, 50000u);
    for (void* p : blocks) ASSERT_EQ(ZuvRegionFree(r, p), 0);
    ASSERT_EQ(ZuvRegionCompact(r), 0);
    EXPECT_LT(block.live, 65536u);
    // The 30000-byte request after compaction shows that the segment can grow in place again.
    EXPECT_NE(ZuvRegionAlloc(r, 30000), nullptr);
    EXPECT_EQ(ZuvRegionClose(r), 0);
    EXPECT_EQ(block.live, 0u);
  }
  Open();
}

TEST_F(BestFit, CompactReleasesSegmentsThatHoldNothing) {
  // With resizing refused, each extension has to be a new segment; ten 20000-byte blocks need ten
  // segments, which with the first makes eleven.
  memory.allowResize = false;
  Open();
  size_t first = memory.live;
  std::vector<void*> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(ZuvRegionAlloc(region, 20000));
  for (void* p : blocks) ASSERT_NE(p, nullptr);
  EXPECT_EQ(memory.segments.size(), 11u);
  ZRegionStat st{};
  ZuvRegionStat(region, &st);
  EXPECT_EQ(st.segments, 11u);
  // The extent the region reports equals the bytes the discipline holds.
  EXPECT_EQ(st.extent, memory.live);
  for (void* p : blocks) ASSERT_EQ(ZuvRegionFree(region, p), 0);
  ASSERT_EQ(ZuvRegionCompact(region), 0);
  // Compaction releases each of the ten extra segments once and keeps only the first.
  EXPECT_EQ(memory.releaseCalls, 10);
  EXPECT_EQ(memory.live, first);
}

TEST_F(BestFit, BadAddressesRaiseEventThreeAndFail) {
  Open();
  auto* p = static_cast<char*>(ZuvRegionAlloc(region, 64));
  auto* freed = static_cast<char*>(ZuvRegionAlloc(region, 64));
  ASSERT_NE(ZuvRegionAlloc(region, 8), nullptr);
  ASSERT_EQ(ZuvRegionFree(region, freed), 0);
  char local[32];
  // Each bad address is tried: a stack buffer, an address inside a block, a freed block, the
  // header before p, and an address far past the region.
  void* bad[] = {local, p + 8, freed, p - 16, p + 64 + 16 + 64 + 100000};
  for (void* b : bad) {
    memory.events.clear();
    EXPECT_EQ(ZuvRegionFree(region, b), -1);
    EXPECT_EQ(ZuvRegionResize(region, b, 10, kZuvRegionResizeMove), nullptr);
    // The free and the resize each raise one bad-address event, so there are two, and the first
    // carries the address itself.
    ASSERT_EQ(memory.EventCount(kZuvRegionEventBadAddr), 2);
    EXPECT_EQ(memory.events[0].second, reinterpret_cast<uintptr_t>(b));
    EXPECT_EQ(ZuvRegionSize(region, b), -1);
  }
  // ZuvRegionAddr gives the offset of an address inside a busy block: p + 10 gives 10.
  EXPECT_EQ(ZuvRegionAddr(region, p + 10), 10);
  EXPECT_EQ(ZuvRegionAddr(region, local), -1);
  // Freeing null succeeds and does nothing.
  EXPECT_EQ(ZuvRegionFree(region, nullptr), 0);
  EXPECT_EQ(ZuvRegionFree(region, p), 0);
}

TEST_F(BestFit, ABusyRegionRefusesOperationsFromItsExceptionHandler) {
  memory.budget = 8192;
  // inner starts as a non-null marker, so that a null at the end proves the nested allocation ran
  // and was refused.
  void* inner = reinterpret_cast<void*>(1);
  memory.onEvent = [&](ZRegion* r, int event, void*) {
    if (event != kZuvRegionEventNoMemory) return 0;
    // While the out-of-memory event is being handled, the region is still busy, so this nested
    // allocation returns null.
    inner = ZuvRegionAlloc(r, 8);
    return -1;
  };
  Open();
  EXPECT_EQ(ZuvRegionAlloc(region, 100000), nullptr);
  EXPECT_EQ(inner, nullptr);
}

TEST_F(BestFit, OutOfMemoryAsksTheExceptionHandler) {
  struct Case {
    int answer;
    int events;
    bool succeeds;
  } cases[] = {{-1, 1, false}, {0, 2, false}, {1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    CountingDiscipline mem(8192, 1 << 20, 8192);
    mem.onEvent = [&](ZRegion*, int event, void*) {
      if (event == kZuvRegionEventNoMemory && c.answer > 0) mem.budget = SIZE_MAX;  // memory was found
      return event == kZuvRegionEventNoMemory ? c.answer : 0;
    };
    ZRegion* r = ZuvRegionOpen(&mem.disc, &kZuvRegionBestFit, 0);
    ASSERT_NE(r, nullptr);
    void* p = ZuvRegionAlloc(r, 100000);
    EXPECT_EQ(p != nullptr, c.succeeds);
    EXPECT_EQ(mem.EventCount(kZuvRegionEventNoMemory), c.events);
    for (auto& e : mem.events) {
      if (e.first == kZuvRegionEventNoMemory) {
        // Each out-of-memory event carries the requested size as its argument.
        EXPECT_EQ(e.second, 100000u);
      }
    }
    EXPECT_EQ(ZuvRegionClose(r), 0);
  }
  Open();
}

TEST_F(BestFit, TraceWritesOneLinePerOperation) {
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  int oldFd = ZuvRegionTraceTarget(fileno(out));
  Open(kZuvRegionTrace | kZuvRegionTrusted);
  // Opening in trace mode drops the trusted bit. SetMode with 0 and false changes nothing and
  // returns the current mode.
  EXPECT_EQ(ZuvRegionSetMode(region, 0, false) & kZuvRegionTrusted, 0u) << "tracing clears trusted";
  void* p = ZuvRegionAlloc(region, 20);
  ZuvRegionFree(region, p);
  // The line recorded is the next one, where the ZUV_REGION_ALLOC macro passes its source
  // position.
  int line = __LINE__ + 1;
  void* q = ZUV_REGION_ALLOC(region, 30);
  void* r = ZuvRegionResize(region, q, 40, 0);
  // Turning tracing off before the final free means the free writes no line.
  ZuvRegionSetMode(region, kZuvRegionTrace, false);
  ZuvRegionFree(region, r);
  ZuvRegionTraceTarget(oldFd);

  // Each line reads old:new:size:region:method:, with the source file and line added for a macro
  // call; a free logs the new address as 0x0 with the rounded size of 24.
  std::string expected = "0x0:" + Hex(p) + ":20:" + Hex(region) + ":best:\n" + Hex(p) + ":0x0:24:" + Hex(region) +
                         ":best:\n" + "0x0:" + Hex(q) + ":30:" + Hex(region) + ":best:" + __FILE__ + "," +
                         std::to_string(line) + ":\n" + Hex(q) + ":" + Hex(r) + ":40:" + Hex(region) + ":best:\n";
  std::string text(4096, '\0');
  rewind(out);
  text.resize(fread(text.data(), 1, text.size(), out));
  fclose(out);
  EXPECT_EQ(text, expected);
}

TEST_F(BestFit, ModeBitsAndDisciplineChanges) {
  // The 0x8000 bit is not kept, and the best-type bit is added.
  Open(kZuvRegionTrusted | 0x8000);
  EXPECT_EQ(ZuvRegionSetMode(region, 0, false), kZuvRegionTrusted | kZuvRegionBestType);
  // Each call returns the mode from before it; the 0x100 bit is dropped, as the last call shows.
  EXPECT_EQ(ZuvRegionSetMode(region, kZuvRegionNoWilderness | 0x100, true), kZuvRegionTrusted | kZuvRegionBestType);
  EXPECT_EQ(ZuvRegionSetMode(region, kZuvRegionTrusted, false),
            kZuvRegionTrusted | kZuvRegionNoWilderness | kZuvRegionBestType);
  EXPECT_EQ(ZuvRegionSetMode(region, 0, false), kZuvRegionNoWilderness | kZuvRegionBestType);

  // The same memory function as the current discipline but no exception handler, so only the
  // handler's answer can refuse this change.
  ZRegionDiscipline other = {memory.disc.memoryf, nullptr, 8192};
  ZRegionDiscipline foreign = *ZuvRegionSystemDiscipline();
  // A discipline with a different memory function is refused and null is returned.
  EXPECT_EQ(ZuvRegionSetDiscipline(region, &foreign), nullptr) << "another memory function";
  memory.onEvent = [](ZRegion*, int event, void*) { return event == kZuvRegionEventDiscipline ? 1 : 0; };
  EXPECT_EQ(ZuvRegionSetDiscipline(region, &other), nullptr) << "refused by the handler";
  memory.onEvent = nullptr;
  // A successful change returns the previous discipline, and switching back returns the one just
  // set.
  EXPECT_EQ(ZuvRegionSetDiscipline(region, &other), &memory.disc);
  EXPECT_EQ(ZuvRegionSetDiscipline(region, &memory.disc), &other);
  EXPECT_EQ(ZuvRegionClose(ZuvRegionRoot()), -1) << "the root region stays";
}

TEST_F(BestFit, OpenAndCloseCanBeRefused) {
  memory.exceptionResult = -1;
  // When the handler refuses the open, the region asks for no memory at all.
  EXPECT_EQ(ZuvRegionOpen(&memory.disc, &kZuvRegionBestFit, 0), nullptr);
  EXPECT_EQ(memory.newCalls, 0);
  memory.exceptionResult = 0;
  Open();
  memory.exceptionResult = -1;
  // The close is refused as well, and the region stays open. Resetting exceptionResult lets
  // TearDown close it.
  EXPECT_EQ(ZuvRegionClose(region), -1);
  memory.exceptionResult = 0;
}

TEST_F(BestFit, NoWildernessModeExtendsInsteadOfUsingTheEnd) {
  for (uint32_t mode : {0u, kZuvRegionNoWilderness}) {
    CountingDiscipline mem(8192);
    ZRegion* r = ZuvRegionOpen(&mem.disc, &kZuvRegionBestFit, mode);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(ZuvRegionAlloc(r, 100), nullptr);
    // In no-wilderness mode, the first 100-byte request grows the segment once, where the default
    // mode serves it without resizing.
    EXPECT_EQ(mem.resizeCalls, mode ? 1 : 0) << mode;
    EXPECT_EQ(ZuvRegionClose(r), 0);
  }
  Open();
}

TEST_F(BestFit, RegionsOverTheHeapAndTheSystem) {
  for (ZRegionDiscipline* disc : {ZuvRegionHeapDiscipline(), ZuvRegionSystemDiscipline()}) {
    ZRegion* r = ZuvRegionOpen(disc, &kZuvRegionBestFit, 0);
    ASSERT_NE(r, nullptr);
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) {
      blocks.push_back(ZuvRegionAlloc(r, 3000));
      ASSERT_NE(blocks.back(), nullptr);
      memset(blocks.back(), i, 3000);
    }
    int local = 0;
    // ZuvRegionOf and ZuvRegionSegment find the owner of an address inside a block, and return
    // null for a stack address.
    EXPECT_EQ(ZuvRegionOf(blocks[5]), r);
    EXPECT_EQ(ZuvRegionOf(&local), nullptr);
    EXPECT_NE(ZuvRegionSegment(r, blocks[5]), nullptr);
    EXPECT_EQ(ZuvRegionSegment(r, &local), nullptr);
    int segments = 0;
    ZuvRegionWalkSegments(
        r, [](ZRegion*, void*, size_t size, void* ctx) { return (++*static_cast<int*>(ctx), size % 8192 ? 1 : 0); },
        &segments);
    EXPECT_GE(segments, 1);
    ZRegionStat st{};
    ZuvRegionStat(r, &st);
    EXPECT_EQ(st.segments, static_cast<size_t>(segments));
    EXPECT_EQ(ZuvRegionClose(r), 0);
  }
  Open();
}

TEST_F(BestFit, ClearFreesEveryBlockAtOnce) {
  Open();
  // Fifty blocks of sizes from 10 to 1823 bytes, in steps of 37.
  for (int i = 0; i < 50; ++i) ASSERT_NE(ZuvRegionAlloc(region, 10 + i * 37), nullptr);
  ASSERT_EQ(ZuvRegionClear(region), 0);
  ZRegionStat st{};
  ZuvRegionStat(region, &st);
  EXPECT_EQ(st.busyCount, 0u);
  EXPECT_EQ(st.busyBytes, 0u);
  void* p = ZuvRegionAlloc(region, 4000);
  ASSERT_NE(p, nullptr);
  memset(p, 0, 4000);
}

TEST_F(BestFit, HugeRequestsFailCleanly) {
  Open();
  void* p = ZuvRegionAlloc(region, 100);
  ASSERT_NE(p, nullptr);
  // Requests near SIZE_MAX must fail, with no wrap when rounding or adding headers.
  EXPECT_EQ(ZuvRegionAlloc(region, SIZE_MAX), nullptr);
  EXPECT_EQ(ZuvRegionAlloc(region, SIZE_MAX - 100), nullptr);
  EXPECT_EQ(ZuvRegionAlloc(region, SIZE_MAX / 2), nullptr);
  // SIZE_MAX / 8 does not overflow, but it is more than the memory function will give.
  EXPECT_EQ(ZuvRegionAlloc(region, SIZE_MAX / 8), nullptr) << "more than the memory function gives";
  EXPECT_EQ(ZuvRegionAlign(region, SIZE_MAX / 2, 64), nullptr);
  EXPECT_EQ(ZuvRegionAlign(region, 64, SIZE_MAX / 2), nullptr);
  EXPECT_EQ(ZuvRegionResize(region, p, SIZE_MAX - 8, kZuvRegionResizeMove | kZuvRegionResizeCopy), nullptr);
  // A failed resize leaves p's 104-byte block as it was.
  EXPECT_EQ(ZuvRegionSize(region, p), 104);
}

}  // namespace

// Heap functions, memory arenas, the memory manager and pools.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZMemoryArena.h"
#include "ZMemoryManager.h"
#include "ZMemoryPool.h"
#include "ZString.h"
#include "ZuvConfig.h"
#include "ZuvLog.h"
#include "ZuvMemory.h"

namespace {

// The death tests compare exit codes against 999 & 0xFF = 231, since a parent sees only the low
// eight bits of a child's exit status.
constexpr int kFatalExit = 999 & 0xFF;

TEST(ZuvMemory, AlignedBlocksAreAligned) {
  for (size_t alignment : {1, 8, 16, 32, 64, 128, 4096}) {
    for (size_t offset : {0, 4, 8, 24}) {
      void* p = ZuvAllocAlignOffset(100, alignment, offset);
      ASSERT_NE(p, nullptr);
      // Alignments below the pointer size are raised to it, so with 8-byte pointers an alignment
      // of 1 and an offset of 4 need p + 4 to be a multiple of 8.
      size_t effective = alignment < sizeof(void*) ? sizeof(void*) : alignment;
      EXPECT_EQ((reinterpret_cast<uintptr_t>(p) + offset) % effective, 0u)
          << "alignment " << alignment << " offset " << offset;
      std::memset(p, 0xAB, 100);
      ZuvFreeAlign(p);
    }
    // The form that takes a file and a line is checked against a floor of 8.
    void* q = ZuvAllocAlign(33, alignment, __FILE__, __LINE__);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % (alignment < 8 ? 8 : alignment), 0u);
    ZuvFreeAlign(q);
  }
  // Freeing a null pointer must be accepted.
  ZuvFreeAlign(nullptr);
}

TEST(ZuvMemory, TheHeapFunctionsAreCounted) {
  ZuvHeapStatistics before = ZuvGetHeapStatistics();
  void* a = ZuvAlloc(1000);
  void* b = ZuvAllocTemporary(10);
  void* c = _ZuvAlloc(5, __FILE__, __LINE__);
  ZuvHeapStatistics during = ZuvGetHeapStatistics();
  EXPECT_EQ(during.currentBlocks, before.currentBlocks + 3);
  // The three requests add up to 1000 + 10 + 5 = 1015 bytes; at least that much is counted.
  EXPECT_GE(during.currentBytes, before.currentBytes + 1015);
  EXPECT_EQ(during.totalAllocations, before.totalAllocations + 3);
  EXPECT_GE(during.maximumBytes, during.currentBytes);
  ZuvFree(a);
  ZuvFreeTemporary(b);
  ZuvFree(c);
  ZuvFree(nullptr);
  // Each block is freed through the function matching its allocation, and the block count returns
  // to where it began.
  EXPECT_EQ(ZuvGetHeapStatistics().currentBlocks, before.currentBlocks);
}

TEST(ZuvConfig, TheHostTableIsReadIgnoringCase) {
  uint32_t value = 7;
  EXPECT_EQ(ZuvGetInternalConfigVar("small16k.arenasize", value), S_OK);
  EXPECT_EQ(value, 16384u);
  EXPECT_EQ(ZuvGetInternalConfigVar("Spaced.Value", value), S_OK);
  EXPECT_EQ(value, 42u);  // as atoi reads it
  value = 7;
  EXPECT_EQ(ZuvGetInternalConfigVar("Missing.Value", value), E_FAIL);
  // A missing name leaves the value untouched and answers E_FAIL.
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(ZuvGetInternalConfigVar(nullptr, value), E_FAIL);
}

TEST(ZMemoryArena, TheStringArenaIsOpenAndSizedByTheHostTable) {
  ZMemoryManager* manager = ZMemoryManager::GetInstance();
  ZMemoryArena* strings = nullptr;
  // Every manager slot is scanned for the arena named "ZString"; empty slots come back null.
  for (uint32_t slot = 0; slot < ZMemoryManager::kSlots; ++slot) {
    ZMemoryArena* arena = manager->GetArena(slot);
    if (arena && std::strcmp(arena->GetName(), "ZString") == 0) strings = arena;
  }
  ASSERT_NE(strings, nullptr);
  EXPECT_TRUE(strings->IsOpen());
  // The host table gives the string arena 4 MiB, 4194304 bytes.
  EXPECT_EQ(strings->GetCapacity(), 4194304u);
  EXPECT_EQ(strings->GetAlignmentHint(), 16u);
  uint32_t used = strings->GetUsed();
  // Strings made before the test already use the arena.
  EXPECT_GT(used, 0u);
  ZString s("taken from the string arena");
  // A second Initialize on an open arena answers S_FALSE and does nothing.
  EXPECT_EQ(strings->Initialize(), S_FALSE);  // already open
}

TEST(ZMemoryArena, AnArenaWithoutASizeOpensOnTheHeapAndGrows) {
  ZMemoryArena arena("NoSizeForThisOne", 8);
  // Construction alone registers the arena in a manager slot; it opens only with Initialize.
  EXPECT_LT(arena.GetArenaIndex(), ZMemoryArena::kUnregistered);
  EXPECT_EQ(ZMemoryManager::GetInstance()->GetArena(arena.GetArenaIndex()), &arena);
  EXPECT_FALSE(arena.IsOpen());
  ASSERT_EQ(arena.Initialize(), S_OK);
  EXPECT_TRUE(arena.IsOpen());
  // A capacity of 0 shows that the arena has no block of its own; the 64 requests of 10000 bytes,
  // 640000 in all, come from the heap.
  EXPECT_EQ(arena.GetCapacity(), 0u);
  std::vector<void*> blocks;
  for (int i = 0; i < 64; ++i) {
    void* p = arena.Alloc(10000);
    ASSERT_NE(p, nullptr);
    std::memset(p, i, 10000);
    blocks.push_back(p);
  }
  for (void* p : blocks) arena.Free(p);
  uint8_t slot = arena.GetArenaIndex();
  arena.Cleanup();
  EXPECT_FALSE(arena.IsOpen());
  // Cleanup closes the arena but keeps its slot.
  EXPECT_EQ(arena.GetArenaIndex(), slot);
}

TEST(ZMemoryArena, ABlockArenaGrowsInPlaceUpToItsCapacity) {
  ZMemoryArena arena("Medium", 16);
  ASSERT_EQ(arena.Initialize(), S_OK);
  // The host table sizes "Medium" at 262144 bytes, and Initialize uses its first 8192 bytes at
  // once.
  EXPECT_EQ(arena.GetCapacity(), 262144u);
  EXPECT_EQ(arena.GetUsed(), 8192u);  // the first segment
  std::vector<void*> blocks;
  for (int i = 0; i < 100; ++i) blocks.push_back(arena.Alloc(1000));
  // 100 blocks of 1000 bytes take over 100000 bytes of the block, so each block costs more than it
  // asked for.
  EXPECT_GT(arena.GetUsed(), 100000u);
  EXPECT_LE(arena.GetUsed(), 262144u);
  // A request larger than the whole block is refused, not fatal.
  EXPECT_EQ(arena.Alloc(300000), nullptr);
  void* aligned = arena.AllocAligned(100, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);

  struct Counter : IZArenaWalkCallback {
    void OnFreeBlock(void*, size_t) override { ++free; }
    void OnBusyBlock(void*, size_t size) override {
      ++busy;
      bytes += size;
    }
    int free = 0, busy = 0;
    size_t bytes = 0;
  } counter;
  arena.Walk(&counter);
  // The 100 blocks plus the aligned one make 101 busy blocks, holding at least 100 * 1000 + 100 =
  // 100100 bytes.
  EXPECT_EQ(counter.busy, 101);
  EXPECT_GE(counter.bytes, 100100u);

  for (void* p : blocks) arena.Free(p);
  arena.Free(aligned);
  uint32_t maxUsed = arena.GetMaxUsed();
  EXPECT_EQ(arena.Compact(), S_OK);
  EXPECT_LT(arena.GetUsed(), maxUsed);  // free memory at the end given back
  // Compacting lowers the bytes in use but keeps the high-water mark.
  EXPECT_EQ(arena.GetMaxUsed(), maxUsed);
}

TEST(ZMemoryArena, ResizeWorksInPlaceOnly) {
  ZMemoryArena arena("Medium", 16);
  ASSERT_EQ(arena.Initialize(), S_OK);
  void* a = arena.Alloc(104);
  void* b = arena.Alloc(104);
  EXPECT_EQ(arena.Resize(b, 120), b);  // the wilderness follows b
  EXPECT_EQ(arena.Resize(a, 2000), nullptr);  // b follows a: no move
  arena.Free(a);
  arena.Free(b);
}

TEST(ZMemoryArena, StatisticsOfUnnamedAndUnopenedArenas) {
  ZMemoryArena unnamed;
  char text[1024];
  EXPECT_EQ(unnamed.FormatStats(text, sizeof text, true), 0);  // not open: nothing
  EXPECT_STREQ(text, "");
  EXPECT_EQ(unnamed.Initialize(), E_FAIL);  // no name, no size variable
  // The unnamed arena has no size in the host table, so the size must be passed in.
  ASSERT_EQ(unnamed.Initialize(32768u), S_OK);
  void* p = unnamed.Alloc(100);
  unnamed.FormatStats(text, sizeof text, true);
  // The 100-byte request appears as 104 busy bytes in the detailed format.
  EXPECT_NE(std::strstr(text, "Capacity:  32768, Used:    8192, Max:    8192 ('')\n"), nullptr)
      << text;
  EXPECT_NE(std::strstr(text, "  Busy :     104 (    104, #=    1)    Free : "), nullptr) << text;
  // Passing false selects the second layout, which opens with a header line and gives block
  // counts.
  unnamed.FormatStats(text, sizeof text, false);
  EXPECT_EQ(std::string(text).rfind("Memory arena stats: ('')\n  Capacity:    32768, Used:", 0), 0u)
      << text;
  EXPECT_NE(std::strstr(text, "    # Busy:        1, # Free: "), nullptr) << text;
  unnamed.Free(p);

  ::testing::internal::CaptureStderr();
  // DumpStats with a null target writes to stderr and covers every registered arena, the string
  // arena included.
  ZMemoryManager::DumpStats(nullptr, true);
  std::string dump = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(dump.find("---- Memory Manager -- Arena count: "), std::string::npos) << dump;
  EXPECT_NE(dump.find("('ZString')"), std::string::npos) << dump;
}

TEST(ZMemoryArena, ACallersBlockAndTheDebugMethod) {
  std::vector<char> block(65536);
  ZMemoryArena onBlock("OnBlock", 16);
  // The arena carves its blocks from the caller's 64 KiB vector, so the pointer must lie inside
  // it.
  ASSERT_EQ(onBlock.Initialize(block.data(), static_cast<uint32_t>(block.size())), S_OK);
  char* p = static_cast<char*>(onBlock.Alloc(100));
  EXPECT_GE(p, block.data());
  EXPECT_LT(p, block.data() + block.size());
  onBlock.Free(p);

  ZMemoryArena debug("DebugOne", 16);
  // The debug flags are set before Initialize, which opens the arena with its 65536 bytes.
  debug.SetFlags(ZMemoryArena::kFlagDebug | ZMemoryArena::kFlagDebugCheck);
  ASSERT_EQ(debug.Initialize(65536u), S_OK);
  void* q = debug.Alloc(50);
  EXPECT_NE(q, nullptr);
  debug.Free(q);
}

// Where Alloc would end the process, TryAlloc answers null and leaves the
// arena as it was, so a request sized by a file can be refused.
TEST(ZMemoryArena, TryAllocIsNullWhereAllocWouldEndTheProcess) {
  ZMemoryArena arena("Small16k", 16);
  ASSERT_EQ(arena.Initialize(), S_OK);
  EXPECT_EQ(arena.TryAlloc(20000), nullptr);  // larger than the whole arena
  EXPECT_EQ(arena.TryAllocAligned(20000, 64), nullptr);
  std::vector<void*> blocks;
  while (void* p = arena.TryAlloc(1000)) blocks.push_back(p);
  EXPECT_GE(blocks.size(), 7u);
  EXPECT_LE(arena.GetUsed(), 16384u);
  EXPECT_EQ(arena.TryAllocAligned(1000, 64), nullptr);
  // The arena goes on: a freed block serves again, through either call.
  arena.Free(blocks.back());
  // After a Free, plain Alloc serves the freed block again instead of ending the process.
  blocks.back() = arena.Alloc(1000);
  EXPECT_NE(blocks.back(), nullptr);
  for (void* p : blocks) arena.Free(p);
  // With every block freed, 4000 bytes fit again.
  EXPECT_NE(arena.TryAlloc(4000), nullptr);
}

TEST(ZMemoryArenaDeathTest, AnExhaustedArenaIsFatalAndNamesTheRequest) {
  // 100 requests of 1000 bytes exceed the 16384-byte arena; the message names both the arena and
  // the size that failed.
  EXPECT_EXIT(
      {
        ZMemoryArena arena("Small16k", 16);
        arena.Initialize();
        for (int i = 0; i < 100; ++i) arena.Alloc(1000);
      },
      ::testing::ExitedWithCode(kFatalExit),
      "FATAL ERROR: Arena 'Small16k' out of memory\n.*Attempted alloc of 1000 bytes\\.");
}

TEST(ZMemoryArenaDeathTest, AFatalErrorHandlerDoesNotKeepAnExhaustedArenaGoing) {
  // The handler is called with the error's text, but the process still ends, so "carried on" never
  // appears.
  EXPECT_EXIT(
      {
        ZuvSetFatalErrorHandler([](ZuvErrorDetails* details) {
          fprintf(stderr, "handler saw: %s\n", details->text);
        });
        ZMemoryArena arena("Small16k", 16);
        arena.Initialize();
        for (int i = 0; i < 100; ++i) arena.Alloc(1000);
        fprintf(stderr, "carried on\n");
      },
      ::testing::ExitedWithCode(kFatalExit), "handler saw: Arena 'Small16k' out of memory");
}

TEST(ZMemoryArenaDeathTest, AllocatingBeforeTheArenaIsOpenIsFatal) {
  // Alloc on an arena that was never initialized ends the process.
  EXPECT_EXIT(
      {
        ZMemoryArena arena("NotOpenYet", 16);
        arena.Alloc(24);
      },
      ::testing::ExitedWithCode(kFatalExit), "Arena 'NotOpenYet' is not open");
}

TEST(ZMemoryArenaDeathTest, AnArenaSmallerThanItsFirstSegmentIsFatal) {
  // The size the host table gives "TooSmall" is smaller than the arena's first segment, so
  // Initialize itself is fatal.
  EXPECT_EXIT(
      {
        ZMemoryArena arena("TooSmall", 16);
        arena.Initialize();
      },
      ::testing::ExitedWithCode(kFatalExit), "Arena 'TooSmall' of 4000 bytes is too small");
}

TEST(ZMemoryArenaDeathTest, The256thArenaIsFatal) {
  // The arenas are never deleted; 256 more on top of those already registered overflow the
  // manager's slots in the child process.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 256; ++i) new ZMemoryArena("Many", 16);
      },
      ::testing::ExitedWithCode(kFatalExit), "FATAL ERROR: Too many memory arenas");
}

TEST(ZMemoryPool, BlocksAreBumpedAlignedAndReused) {
  ZMemoryPool pool(100);
  // A new pool starts with one block of the size given.
  EXPECT_EQ(pool.GetBlockCount(), 1);
  char* first = static_cast<char*>(pool.Malloc(60));
  char* second = static_cast<char*>(pool.Malloc(60));
  EXPECT_EQ(pool.GetBlockCount(), 2);  // 64 + 64 do not fit in 100
  // 250 bytes round up to 256, more than the 100-byte size, so this request gets a block of its
  // own.
  char* big = static_cast<char*>(pool.Malloc(250));
  EXPECT_EQ(pool.GetBlockCount(), 3);
  char* small = static_cast<char*>(pool.Malloc(10));  // fits behind `second`
  EXPECT_EQ(pool.GetBlockCount(), 3);
  for (char* p : {first, second, big, small})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
  std::memset(big, 1, 250);
  // Reset keeps all blocks and only rewinds where they serve from.
  pool.Reset();
  // After a reset the newest block serves from its start again; a request
  // must leave room in a block (250 rounds up to 256, the whole block).
  EXPECT_EQ(pool.Malloc(60), big);
  EXPECT_EQ(pool.GetBlockCount(), 3);
  // With 64 bytes of the reset block taken, 256 no longer fit and a fourth block is made.
  EXPECT_NE(pool.Malloc(250), big);
  EXPECT_EQ(pool.GetBlockCount(), 4);
  // A negative size is refused with null.
  EXPECT_EQ(pool.Malloc(-1), nullptr);
  EXPECT_EQ(ZMemoryPool::GetDefaultSize(), 8192);
  ZMemoryPool byDefault;
  // 8000 bytes fit inside the default block of 8192, so no second block is made.
  EXPECT_NE(byDefault.Malloc(8000), nullptr);
  EXPECT_EQ(byDefault.GetBlockCount(), 1);
}

}  // namespace

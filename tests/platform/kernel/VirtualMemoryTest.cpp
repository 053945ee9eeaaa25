/*
 * Checks the Windows virtual memory calls over host memory. The cases cover page-aligned,
 * zero-filled blocks that are reserved and committed, pages committed and decommitted inside a
 * reserved region, and protection changes. They also cover the argument rules under which each
 * call fails.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "win/kernel.h"

TEST(VirtualMemory, CommitReserveAndReleaseWithSizeZero) {
  // Three pages and 100 bytes, so the allocation covers four pages.
  const size_t size = 3 * 4096 + 100;
  auto* block = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
  // Sampling every 509th byte spreads the zero check over all four pages.
  for (size_t i = 0; i < size; i += 509) EXPECT_EQ(block[i], 0) << i;
  std::memset(block, 0xAB, size);

  // Release needs the base and size 0.
  EXPECT_FALSE(VirtualFree(block, size, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(VirtualFree(block + 4096, 0, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE));

  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, 0x12345), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(VirtualMemory, CommitPagesOfAReservedRegionAndDecommitThem) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  auto* region = static_cast<unsigned char*>(VirtualAlloc(nullptr, 16 * page, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(region, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(region, page, PAGE_READONLY, &old));
  EXPECT_EQ(old, PAGE_NOACCESS);

  unsigned char* pages = region + 4 * page;
  // Starting 10 bytes in, a two-page range touches three pages, and the returned address is
  // rounded down to the first of them.
  ASSERT_EQ(VirtualAlloc(pages + 10, 2 * page, MEM_COMMIT, PAGE_READWRITE), pages);
  std::memset(pages, 7, 2 * page + 10);  // three pages: 10 bytes past two reach the third
  ASSERT_TRUE(VirtualFree(pages, 3 * page, MEM_DECOMMIT));
  // Recommitting after the decommit gives fresh zeroed pages, so the 7s written earlier are gone.
  ASSERT_EQ(VirtualAlloc(pages, 3 * page, MEM_COMMIT, PAGE_READWRITE), pages);
  EXPECT_EQ(pages[0], 0);
  EXPECT_EQ(pages[2 * page], 0);

  int outside = 0;
  EXPECT_EQ(VirtualAlloc(&outside, 16, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  // Two pages starting at the last of sixteen run past the reservation, so the commit fails.
  EXPECT_EQ(VirtualAlloc(region + 15 * page, 2 * page, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
}

#if defined(__x86_64__)
TEST(VirtualMemory, ProtectMakesAHeapBlockExecutable) {
  // The callback action builds its entry points in an ordinary heap block
  // and makes it executable: "mov eax, 42; ret".
  const unsigned char code[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};
  // The block comes from new, so it need not start on a page boundary, and the protection change
  // still succeeds on it.
  std::unique_ptr<unsigned char[]> block(new unsigned char[9 * 20]);
  std::memcpy(block.get() + 9, code, sizeof(code));
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(block.get(), 9 * 20, PAGE_EXECUTE_READWRITE, &old));
  EXPECT_EQ(old, PAGE_READWRITE);
  auto function = reinterpret_cast<int (*)()>(block.get() + 9);
  EXPECT_EQ(function(), 42);
  DWORD executable = 0;
  // The old protection is put back afterwards, and the call reports the executable state it
  // replaced.
  ASSERT_TRUE(VirtualProtect(block.get(), 9 * 20, old, &executable));
  EXPECT_EQ(executable, PAGE_EXECUTE_READWRITE);
}
#endif

TEST(VirtualMemory, ProtectRefusesWhatTheOriginalRefuses) {
  int value = 0;
  EXPECT_FALSE(VirtualProtect(&value, sizeof(value), PAGE_READWRITE, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DWORD old = 0;
  EXPECT_FALSE(VirtualProtect(nullptr, 16, PAGE_READWRITE, &old));
  EXPECT_FALSE(VirtualProtect(&value, sizeof(value), 0x77, &old));
}

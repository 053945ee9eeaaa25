/*
 * Captures the call stack from inside an exported, non-inlined function and checks how addresses
 * are named. The forms covered are symbol plus offset, a demangled C++ signature, a plain C name,
 * or a zero-padded hexadecimal number when no symbol covers the address.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/kernel.h"

// Exported by the test program, so the dynamic symbol table names them.
extern "C" __attribute__((visibility("default"), noinline)) int KernelTestCapture(void** addresses, int count) {
  int recorded = ZwinCaptureStack(addresses, count, 0);
  asm volatile("" ::: "memory");  // no tail call: keep this frame
  return recorded;
}
__attribute__((visibility("default"), noinline)) int KernelTestMangled(int value) { return value * 3 + 1; }

TEST(StackWalk, CapturesTheCallersFramesAndNamesThem) {
  void* addresses[8] = {};
  int count = KernelTestCapture(addresses, 8);
  ASSERT_GE(count, 2);
  std::string innermost = ZwinDescribeAddress(addresses[0], true);
  // rfind from position 0 only checks the start, so the name must begin with the function followed
  // by a hexadecimal offset.
  EXPECT_EQ(innermost.rfind("KernelTestCapture+0x", 0), 0u) << innermost;

  ZwinSymbolInfo info;
  ASSERT_TRUE(ZwinLookupAddress(addresses[0], info, true));
  EXPECT_EQ(info.name, "KernelTestCapture");
  // The captured address is a return point inside the function, past its first byte.
  EXPECT_GT(info.displacement, 0u);
  EXPECT_NE(info.module, "");

  // Skipping one frame drops KernelTestCapture's own.
  void* fewer[8] = {};
  int skipped = ZwinCaptureStack(fewer, 8, 1);
  EXPECT_GT(skipped, 0);
  EXPECT_EQ(ZwinCaptureStack(fewer, 0, 0), 0);
  EXPECT_EQ(ZwinCaptureStack(nullptr, 8, 0), 0);
}

TEST(StackWalk, DescribesFunctionsModulesAndStrayAddresses) {
  EXPECT_EQ(ZwinDescribeAddress(reinterpret_cast<void*>(&KernelTestMangled)), "KernelTestMangled(int)");
  EXPECT_EQ(ZwinDescribeAddress(reinterpret_cast<void*>(&KernelTestCapture)), "KernelTestCapture");
  EXPECT_EQ(ZwinDescribeAddress(reinterpret_cast<void*>(0x10)), "0x0000000000000010");
  ZwinSymbolInfo info;
  EXPECT_FALSE(ZwinLookupAddress(nullptr, info));
}

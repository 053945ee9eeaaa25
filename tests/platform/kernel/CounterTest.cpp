/*
 * Checks that the performance counter runs at 1,000,000 ticks per second, moves forward at least
 * as fast as real time, and rejects a null output. A manual mode freezes both the counter and
 * GetTickCount until it is advanced.
 */
#include <gtest/gtest.h>

#include "win/kernel.h"

TEST(PerformanceCounter, CountsMicrosecondsAndIsMonotone) {
  LARGE_INTEGER f{}, a{}, b{};
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(20);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  // A 20 ms sleep at 1 MHz is at least 20000 ticks.
  EXPECT_GE(b.QuadPart - a.QuadPart, 20000);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(PerformanceCounter, ManualTimeMovesOnlyWhenAdvancedAndDrivesTheTickCount) {
  ZwinSetManualTime(true, 5000);
  EXPECT_TRUE(ZwinIsManualTime());
  LARGE_INTEGER a{}, b{};
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  EXPECT_EQ(a.QuadPart, 5000);
  // GetTickCount follows the manual counter in milliseconds: 5000 µs gives 5.
  EXPECT_EQ(GetTickCount(), 5u);
  Sleep(5);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_EQ(b.QuadPart, 5000);
  ZwinAdvanceManualTime(20000);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_EQ(b.QuadPart, 25000);
  // After advancing by 20000, the counter reads 25000 µs and the tick count reads 25 ms.
  EXPECT_EQ(GetTickCount(), 25u);

  // Off: the monotonic clock again, and advancing does nothing.
  ZwinSetManualTime(false);
  EXPECT_FALSE(ZwinIsManualTime());
  ZwinAdvanceManualTime(1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, 2000);
  // This upper bound shows that the advance of 1,000,000,000 was ignored while manual mode was
  // off.
  EXPECT_LT(b.QuadPart - a.QuadPart, 1000000000);
}

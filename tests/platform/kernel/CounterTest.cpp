#include <gtest/gtest.h>

#include "win/kernel.h"

TEST(PerformanceCounter, CountsMicrosecondsAndIsMonotone) {
  LARGE_INTEGER f{}, a{}, b{};
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(20);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, 20000);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

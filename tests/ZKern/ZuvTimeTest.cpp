#include <gtest/gtest.h>

#include "ZuvTime.h"
#include "win/kernel.h"

// The clock is process-wide and starts once, so the whole life of the clock
// is checked in one test: a timer use before the first clock call starts it.
TEST(ZuvTime, TimerBeforeClockStartsItAndMeasuresASleep) {
  EXPECT_EQ(ZuvGetMainHwnd(), nullptr);
  ZuvStartTimer(3);
  Sleep(30);
  uint32_t ticks = ZuvStopTimer(3);
  uint32_t us = ZuvTimeAsMicroSeconds(ticks);
  EXPECT_GE(us, 30000u);
  EXPECT_LT(us, 5000000u);
  // The timer started the clock, so the system time is already running.
  uint32_t t0 = ZuvGetSystemTime();
  EXPECT_GE(t0, 30u);
  Sleep(15);
  uint32_t t1 = ZuvGetSystemTime();
  EXPECT_GE(t1, t0 + 15);
  // The slot is not changed by stopping it.
  EXPECT_GE(ZuvStopTimer(3), ticks);
}

TEST(ZuvTime, SlotsOutsideTheTableAreIgnored) {
  ZuvStartTimer(-1);
  ZuvStartTimer(kZuvTimerSlots);
  EXPECT_EQ(ZuvStopTimer(-1), 0u);
  EXPECT_EQ(ZuvStopTimer(kZuvTimerSlots), 0u);
  EXPECT_EQ(ZuvStopTimer(1000000), 0u);
}

TEST(ZuvTime, SharedValues) {
  HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  ZuvSetMainHwnd(w);
  EXPECT_EQ(ZuvGetMainHwnd(), w);
  ZuvSetMainHwnd(nullptr);
  EXPECT_EQ(ZuvGetFrameRate(), 0u);
  ZuvSetFrameRate(60);
  EXPECT_EQ(ZuvGetFrameRate(), 60u);
}

// The "threadsafe" death-test style runs the statement in a freshly started
// copy of this program, where the clock has not been used yet.
TEST(ZuvTimeDeathTest, FirstCallReturnsZeroThenElapsedMilliseconds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        uint32_t first = ZuvGetSystemTime();
        Sleep(20);
        uint32_t second = ZuvGetSystemTime();
        std::exit(first == 0 && second >= 20 && second < 5000 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

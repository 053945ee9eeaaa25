/*
 * Exercises the multimedia timer calls in two modes. With a zwin::ManualMmClock installed by
 * zwin::SetMmClock, Advance fires every due timer on the test's own thread, so exact firing times
 * can be compared. With the real clock, callbacks arrive while the test thread sleeps, so the test
 * polls an atomic counter. A Calls record reaches its callback through the user DWORD_PTR. The
 * manual clock must be removed at the end so that later tests see the real clock again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "win/winmm.h"

namespace {

struct Calls {
  std::vector<DWORD> times;  // timeGetTime inside each callback
  UINT killSelfAfter = 0;    // kills its own timer at that many calls
  std::atomic<int> count{0};
};

void CALLBACK Record(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* calls = reinterpret_cast<Calls*>(user);
  calls->times.push_back(timeGetTime());
  // The count is raised before the comparison, so its first value is 1. The default killSelfAfter
  // of 0 therefore never matches, and the timer is never killed.
  if (++calls->count == static_cast<int>(calls->killSelfAfter)) {
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  }
}

void CALLBACK Count(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) { ++reinterpret_cast<Calls*>(user)->count; }

TEST(ManualClock, RunsDueTimersInOrderOnTheCallingThread) {
  zwin::ManualMmClock clock(1000);
  zwin::SetMmClock(&clock);
  EXPECT_EQ(timeGetTime(), 1000u);
  Calls load, once, selfKill;
  selfKill.killSelfAfter = 2;
  // Periodic every 62 ms from 1000: fires at 1062, 1124 and 1186. The next firing, 1248, lies past
  // the 1200 reached below.
  UINT loadTimer = timeSetEvent(62, 31, Record, reinterpret_cast<DWORD_PTR>(&load), TIME_PERIODIC);
  UINT oneShot = timeSetEvent(100, 0, Record, reinterpret_cast<DWORD_PTR>(&once), TIME_ONESHOT);
  // Fires at 1050 and 1100 and kills itself inside the second callback, so 1150 never comes.
  UINT killer = timeSetEvent(50, 0, Record, reinterpret_cast<DWORD_PTR>(&selfKill), TIME_PERIODIC);
  ASSERT_NE(loadTimer, 0u);
  ASSERT_NE(oneShot, 0u);
  ASSERT_NE(killer, 0u);
  clock.Advance(200);
  EXPECT_EQ(timeGetTime(), 1200u);
  EXPECT_EQ(load.times, (std::vector<DWORD>{1062, 1124, 1186}));
  EXPECT_EQ(once.times, (std::vector<DWORD>{1100}));
  EXPECT_EQ(selfKill.times, (std::vector<DWORD>{1050, 1100}));
  EXPECT_EQ(timeKillEvent(oneShot), MMSYSERR_INVALPARAM);  // gone after firing
  EXPECT_EQ(timeKillEvent(killer), MMSYSERR_INVALPARAM);
  EXPECT_EQ(timeKillEvent(loadTimer), TIMERR_NOERROR);
  // The killed periodic timer gains no firing from a further second of clock.
  clock.Advance(1000);
  EXPECT_EQ(load.times.size(), 3u);
  // Restores the real clock for the tests that follow.
  zwin::SetMmClock(nullptr);
}

TEST(RealClock, PeriodicTimerStopsWhenKilled) {
  DWORD a = timeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // 19 rather than 20 leaves room for millisecond rounding.
  EXPECT_GE(timeGetTime() - a, 19u);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  TIMECAPS caps{};
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);

  Calls calls;
  UINT id = timeSetEvent(5, 1, Count, reinterpret_cast<DWORD_PTR>(&calls), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // Waits up to 400 × 5 ms = 2 s for three callbacks.
  for (int i = 0; i < 400 && calls.count < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  int after = calls.count;
  EXPECT_GE(after, 3);
  // Six 5 ms periods, enough for a surviving timer to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls.count, after);  // no callback once the kill returned
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);

  // A timer may kill itself from its callback.
  Calls self;
  self.killSelfAfter = 1;
  UINT selfId = timeSetEvent(5, 1, Record, reinterpret_cast<DWORD_PTR>(&self), TIME_PERIODIC);
  for (int i = 0; i < 400 && self.count < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(self.count, 1);
  EXPECT_EQ(timeKillEvent(selfId), MMSYSERR_INVALPARAM);

  // A zero delay, a null callback and the event-set flag are each refused with id 0.
  EXPECT_EQ(timeSetEvent(0, 0, Count, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 0, nullptr, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 0, Count, 0, TIME_PERIODIC | TIME_CALLBACK_EVENT_SET), 0u);
}

}  // namespace

// Presents kept to the display, on a manual clock: with a swap interval of
// one, where the driver runs ahead of the display an early present waits
// out the rest of the refresh period and a late one waits for nothing;
// where the driver waits for the display nothing is added; IMMEDIATE never
// waits; and where a full-screen picture shows in a window of another
// shape.
#include <gtest/gtest.h>

#include <vector>

#include "PresentPacer.h"
#include "win/zwin_d3d8.h"

using namespace zwin_d3d8;

namespace {

using Clock = PresentPacer::Clock;
using std::chrono::milliseconds;

// A manual clock: sleeping moves it to the time asked for.
struct ManualTiming {
  Clock::time_point now{};
  std::vector<Clock::time_point> sleeps;
  PresentPacer::Timing Timing() {
    return {[this] { return now; }, [this](Clock::time_point until) {
              sleeps.push_back(until);
              if (until > now) now = until;
            }};
  }
};

// A display whose swap waits: it returns at the first refresh at or after
// it is asked (late by what the caller says), and counts the refreshes
// that passed without a present.
struct WaitingDisplay {
  Clock::time_point start;
  int64_t periodNs;
  int64_t lastRefresh = -1;
  int missed = 0;
  void Swap(ManualTiming& timing, int64_t lateUs = 0) {
    const int64_t asked = std::chrono::duration_cast<std::chrono::nanoseconds>(timing.now - start).count();
    const int64_t refresh = (asked + periodNs - 1) / periodNs;
    if (lastRefresh >= 0 && refresh > lastRefresh + 1) ++missed;
    lastRefresh = refresh;
    timing.now = start + std::chrono::nanoseconds(refresh * periodNs) + std::chrono::microseconds(lateUs);
  }
};

struct PacingCase {
  const char* name;
  bool paced;
  int refreshHz;
  // Microseconds of work between the end of one present and the next
  // swap's return, which does not wait for the display.
  std::vector<int64_t> workUs;
  // When each present ends, in nanoseconds from the first swap.
  std::vector<int64_t> endsNs;
};

// A driver whose swap returns at once: once a present has come faster than
// the display refreshes, each early one waits out the rest of the period
// after the last one's slot.
TEST(D3D8PresentPacing, ADriverThatRunsAheadIsHeldToTheRefreshPeriod) {
  // The period held to is that of the stated rate plus one, rounded up to
  // the nanosecond: 61 Hz for a display that states 60, 145 for 144.
  constexpr int64_t k60 = 16393443, k144 = 6896552, kUnknown = 16666667;
  const PacingCase cases[] = {
      // Presents as fast as they come are one period apart, without drift.
      {"early presents at 60 Hz", true, 60, {0, 0, 0, 1000}, {0, k60, 2 * k60, 3 * k60}},
      // A present later than a period waits for nothing and counts afresh.
      {"a slow frame", true, 60, {0, 0, 30000, 2000}, {0, k60, k60 + 30000000, 2 * k60 + 30000000}},
      // An unknown rate (0) or one no display has is held to 60 Hz.
      {"an unknown rate", true, 0, {0, 0, 0}, {0, kUnknown, 2 * kUnknown}},
      {"an impossible rate", true, 5000, {0, 0, 0}, {0, kUnknown, 2 * kUnknown}},
      {"a 144 Hz display", true, 144, {0, 0, 0, 3000}, {0, k144, 2 * k144, 3 * k144}},
      // Work of most of a period: held once the presents have come half a
      // period ahead of the display, by what the present lacks of one.
      {"work of most of a period", true, 60, {0, 12000, 12000, 12000, 12000},
       {0, 12000000, 12000000 + k60, 12000000 + 2 * k60, 12000000 + 3 * k60}},
      // After the first presents held, one is let go at once to see whether
      // the driver now waits; it still runs ahead, so the next is held to
      // the slot after the one the early present kept.
      {"a look at the driver after two held presents", true, 60, {0, 0, 0, 0, 0, 0, 0},
       {0, k60, 2 * k60, 3 * k60, 3 * k60, 5 * k60, 6 * k60}},
      // IMMEDIATE: never held back.
      {"immediate", false, 60, {0, 0, 1000}, {0, 0, 1000000}},
  };
  for (const PacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTiming timing;
    const Clock::time_point start = timing.now;
    PresentPacer pacer(timing.Timing());
    pacer.Configure(c.paced, c.refreshHz);
    std::vector<int64_t> ends;
    for (const int64_t work : c.workUs) {
      timing.now += std::chrono::microseconds(work);
      pacer.AfterSwap();
      ends.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(timing.now - start).count());
    }
    EXPECT_EQ(ends, c.endsNs);
    if (!c.paced) {
      EXPECT_TRUE(timing.sleeps.empty());
    }
  }
}

// Over a long run, the presents let go to look at the driver take the slot
// of the next: a driver that runs ahead presents once per period on
// average, and never more than twice in one.
TEST(D3D8PresentPacing, ADriverThatRunsAheadKeepsToThePeriodOverALongRun) {
  const struct {
    const char* name;
    int statedHz;
    int64_t workUs;
  } cases[] = {{"60 Hz, 1 ms frames", 60, 1000}, {"144 Hz, no work", 144, 0}, {"an unknown rate", 0, 200}};
  constexpr int kFrames = 6000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTiming timing;
    const Clock::time_point start = timing.now;
    PresentPacer pacer(timing.Timing());
    pacer.Configure(true, c.statedHz);
    const Clock::duration period = pacer.Period();
    std::vector<Clock::duration> ends;
    for (int i = 0; i < kFrames; ++i) {
      timing.now += std::chrono::microseconds(c.workUs);
      pacer.AfterSwap();
      ends.push_back(timing.now - start);
    }
    EXPECT_GE(ends.back(), period * (kFrames - 2));
    EXPECT_LE(ends.back(), period * kFrames);
    for (size_t i = 2; i < ends.size(); ++i) {
      ASSERT_GE(ends[i] - ends[i - 2], period - std::chrono::microseconds(c.workUs)) << "present " << i;
    }
    EXPECT_TRUE(pacer.DriverRunsAhead());
  }
}

struct WaitingCase {
  const char* name;
  // The display's true refresh period, and the rate it states.
  int64_t displayPeriodNs;
  int statedHz;
  // For frame i: microseconds of work after the last present, and how late
  // the swap comes back after the refresh it waited for.
  int64_t (*workUs)(int frame);
  int64_t (*lateUs)(int frame);
};

// A driver whose swap waits for the display's next refresh: the pacer adds
// nothing, whatever the noise. (Holding back, after a swap that came back
// late, every on-time one that followed, held 5,489 of 6,000 frames in the
// first row, and missed refreshes in the second.)
TEST(D3D8PresentPacing, ADriverThatWaitsForTheDisplayIsNeverHeldBack) {
  const WaitingCase cases[] = {
      {"late then on time: one swap 1 ms late every 500 frames", 16666667, 60, [](int) -> int64_t { return 3000; },
       [](int i) -> int64_t { return i % 500 == 499 ? 1000 : 0; }},
      {"a display slightly faster than stated (60.05 Hz as 60)", 16652789, 60, [](int) -> int64_t { return 3000; },
       [](int) -> int64_t { return 0; }},
      {"a display stated a whole hertz slower (59.94 Hz as 59)", 16683350, 59, [](int) -> int64_t { return 5000; },
       [](int) -> int64_t { return 0; }},
      {"a heavy frame after a late swap (6 ms late, then 10 ms of work)", 16666667, 60,
       [](int i) -> int64_t { return i % 50 == 0 ? 10000 : 8000; },
       [](int i) -> int64_t { return i % 50 == 49 ? 6000 : 0; }},
      {"up to 2 ms of noise on every swap", 16666667, 60, [](int) -> int64_t { return 5000; },
       [](int i) -> int64_t { return (i * 7919) % 2001; }},
      {"a 144 Hz display late every third swap", 6944445, 144, [](int) -> int64_t { return 2000; },
       [](int i) -> int64_t { return i % 3 == 0 ? 1500 : 0; }},
      // Judged against the fastest display there is, not held to 60.
      {"a 144 Hz display of unknown rate", 6944445, 0, [](int) -> int64_t { return 2000; },
       [](int) -> int64_t { return 0; }},
  };
  constexpr int kFrames = 6000;
  for (const WaitingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTiming timing;
    WaitingDisplay display{timing.now, c.displayPeriodNs};
    PresentPacer pacer(timing.Timing());
    pacer.Configure(true, c.statedHz);
    for (int i = 0; i < kFrames; ++i) {
      timing.now += std::chrono::microseconds(c.workUs(i));
      display.Swap(timing, c.lateUs(i));
      pacer.AfterSwap();
      EXPECT_FALSE(pacer.DriverRunsAhead()) << "frame " << i;
    }
    EXPECT_EQ(timing.sleeps.size(), 0u);
    EXPECT_EQ(display.missed, 0);
  }
}

// A driver whose swaps come back at once for a while (a swap queue filling
// in the first frames, a hidden window), then wait for the display: the
// presents held while it ran ahead stop within a window of its waiting, at
// whatever phase the holds began, and no refresh is missed. (Judged from
// the held presents' own pace, a driver that waits looked as if it ran
// ahead, and every later present was held, some 10 ms each at 60 Hz.)
TEST(D3D8PresentPacing, HoldsStopOnceADriverThatRanAheadWaits) {
  const struct {
    const char* name;
    int aheadFor;
    int64_t displayPeriodNs;
    int statedHz;
    int64_t workUs;
  } cases[] = {
      {"3 at once, then 60 Hz", 3, 16666667, 60, 5000},
      {"3 at once, then 144 Hz", 3, 6944445, 144, 2000},
      {"3 at once, then 59.94 Hz stated as 59", 3, 16683350, 59, 5000},
      {"40 at once, then 60 Hz", 40, 16666667, 60, 5000},
      {"40 at once, then 144 Hz", 40, 6944445, 144, 2000},
      {"40 at once, then 59.94 Hz stated as 59", 40, 16683350, 59, 5000},
      {"40 at once, then 60 Hz with 11 ms frames", 40, 16666667, 60, 11000},
  };
  constexpr int kFrames = 6000;
  for (const auto& c : cases) {
    // The holds begin at another phase of the display's refresh each time.
    for (int phase = 0; phase < 8; ++phase) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(phase);
      ManualTiming timing;
      WaitingDisplay display{timing.now, c.displayPeriodNs};
      timing.now += std::chrono::nanoseconds(c.displayPeriodNs * phase / 8);
      PresentPacer pacer(timing.Timing());
      pacer.Configure(true, c.statedHz);
      int lastHeld = -1;
      for (int i = 0; i < kFrames; ++i) {
        timing.now += std::chrono::microseconds(c.workUs);
        if (i >= c.aheadFor) display.Swap(timing);
        const size_t sleeps = timing.sleeps.size();
        pacer.AfterSwap();
        if (timing.sleeps.size() > sleeps) lastHeld = i;
      }
      EXPECT_GE(lastHeld, 0) << "the presents that came at once are held";
      EXPECT_LT(lastHeld, c.aheadFor + PresentPacer::kWindow);
      EXPECT_EQ(display.missed, 0);
      EXPECT_FALSE(pacer.DriverRunsAhead());
    }
  }
}

// Across the switch both ways: a driver that waits, then runs ahead (its
// window hidden), then waits again (shown), twice over. Holding starts at
// the first or second present that runs ahead, the presents that run ahead
// keep to the period on average, and holding stops within a window of the
// driver waiting again, with no refresh missed while it waits.
TEST(D3D8PresentPacing, HoldingFollowsADriverThatSwitchesBetweenWaitingAndRunningAhead) {
  const struct {
    const char* name;
    int64_t displayPeriodNs;
    int statedHz;
    int64_t workUs;
  } cases[] = {{"60 Hz, 5 ms frames", 16666667, 60, 5000}, {"144 Hz, 2 ms frames", 6944445, 144, 2000}};
  // The frames at which the driver begins to run ahead, and to wait again.
  constexpr int kAhead[] = {300, 900}, kWaits[] = {500, 1300}, kFrames = 1600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTiming timing;
    WaitingDisplay display{timing.now, c.displayPeriodNs};
    PresentPacer pacer(timing.Timing());
    pacer.Configure(true, c.statedHz);
    std::vector<bool> held(kFrames);
    std::vector<Clock::time_point> ends(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      const bool ahead = (i >= kAhead[0] && i < kWaits[0]) || (i >= kAhead[1] && i < kWaits[1]);
      timing.now += std::chrono::microseconds(c.workUs);
      if (!ahead) {
        // A refresh missed across the switch does not count: the display
        // showed nothing of the frames that ran ahead.
        if (i == kWaits[0] || i == kWaits[1]) display.lastRefresh = -1;
        display.Swap(timing);
      }
      const size_t sleeps = timing.sleeps.size();
      pacer.AfterSwap();
      held[static_cast<size_t>(i)] = timing.sleeps.size() > sleeps;
      ends[static_cast<size_t>(i)] = timing.now;
    }
    EXPECT_EQ(display.missed, 0);
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      const auto from = held.begin();
      if (run == 0) {
        EXPECT_EQ(std::find(from, from + kAhead[0], true), from + kAhead[0]) << "held before";
      }
      EXPECT_TRUE(held[static_cast<size_t>(kAhead[run])] || held[static_cast<size_t>(kAhead[run] + 1)])
          << "the first or second present that runs ahead is held";
      const Clock::duration span = ends[static_cast<size_t>(kWaits[run] - 1)] - ends[static_cast<size_t>(kAhead[run])];
      EXPECT_GE(span, pacer.Period() * (kWaits[run] - kAhead[run] - 2)) << "one present a period";
      // Nothing is held from a window after the driver waits again until
      // it runs ahead again.
      const int quietFrom = kWaits[run] + PresentPacer::kWindow, quietTo = run == 0 ? kAhead[1] : kFrames;
      EXPECT_EQ(std::find(from + quietFrom, from + quietTo, true), from + quietTo) << "holding stops once it waits";
    }
  }
}

// Changing the rate (a reset, another display) keeps the last present as
// the start of the next period.
TEST(D3D8PresentPacing, ANewRateCountsFromTheLastPresent) {
  ManualTiming timing;
  const Clock::time_point start = timing.now;
  PresentPacer pacer(timing.Timing());
  pacer.Configure(true, 60);
  for (int i = 0; i < 2; ++i) pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, std::chrono::nanoseconds(16393443));
  EXPECT_EQ(pacer.RefreshHz(), 60);
  pacer.Configure(true, 100);
  EXPECT_EQ(pacer.RefreshHz(), 100);
  timing.now += milliseconds(4);
  pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, std::chrono::nanoseconds(16393443 + 9900991));
  pacer.Configure(false, 100);
  pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, std::chrono::nanoseconds(16393443 + 9900991));
}

struct PictureCase {
  const char* name;
  UINT pictureWidth, pictureHeight, windowWidth, windowHeight;
  RECT expected;
};

TEST(D3D8PictureRect, TheFullScreenPictureKeepsItsAspectCentredBetweenBands) {
  const PictureCase cases[] = {
      {"5:4 screen: bands above and below", 800, 600, 1280, 1024, {0, 32, 1280, 992}},
      {"16:9 screen: bands left and right", 800, 600, 1920, 1080, {240, 0, 1680, 1080}},
      {"16:10 screen", 800, 600, 1680, 1050, {140, 0, 1540, 1050}},
      {"the same aspect: the whole window", 800, 600, 1024, 768, {0, 0, 1024, 768}},
      {"the picture's own size", 800, 600, 800, 600, {0, 0, 800, 600}},
      {"a smaller screen scales down", 800, 600, 640, 512, {0, 16, 640, 496}},
      {"an odd remainder goes below", 4, 3, 8, 7, {0, 0, 8, 6}},
      {"rounded to the nearest pixel", 3, 2, 1024, 768, {0, 42, 1024, 725}},
      {"a very narrow picture keeps a pixel", 1, 10000, 100, 100, {49, 0, 50, 100}},
      {"an empty picture: the whole window", 0, 600, 1280, 1024, {0, 0, 1280, 1024}},
      {"an empty window", 800, 600, 0, 0, {0, 0, 0, 0}},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT r = ZwinD3D8PictureRect(c.pictureWidth, c.pictureHeight, c.windowWidth, c.windowHeight);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

}  // namespace

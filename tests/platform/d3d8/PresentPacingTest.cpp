// Presents kept to the display, on a manual clock. The pacer is judged as a
// person sees it, on a simulated display (a refresh period and a phase;
// swaps that either wait for the next refresh or return at once after a
// copy): a driver that runs ahead is held to the display's rate with about
// one refresh a second that gets two presents (one frame never shown); a
// driver that waits loses no refresh to a hold and is presented at its
// display's rate, also at an unknown rate and after first swaps that came
// back at once; IMMEDIATE never waits. Also: where a full-screen picture
// shows in a window of another shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PresentPacer.h"
#include "win/zwin_d3d8.h"

using namespace zwin_d3d8;

namespace {

using Clock = PresentPacer::Clock;
using std::chrono::nanoseconds;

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
  int64_t Ns() const { return std::chrono::duration_cast<nanoseconds>(now.time_since_epoch()).count(); }
};

// A display that refreshes every `periodNs` from `phaseNs` on.
struct SimulatedDisplay {
  int64_t periodNs;
  int64_t phaseNs;
  // The first refresh at or after t.
  int64_t RefreshFrom(int64_t t) const {
    const int64_t d = t - phaseNs;
    return d <= 0 ? 0 : (d + periodNs - 1) / periodNs;
  }
  int64_t TimeOf(int64_t refresh) const { return phaseNs + refresh * periodNs; }
};

// What the driver does with frame k: its work before the swap, whether the
// swap waits for the display's next refresh (returning late by `lateNs`)
// or returns after its copy.
struct DriverFrame {
  int64_t workNs;
  bool waits;
  int64_t copyNs = 0;
  int64_t lateNs = 0;
};

// What the display showed of a run.
struct DisplayRun {
  // The refresh at which each frame first shows, and when it was presented.
  std::vector<int64_t> shownAt, presentedNs;
  // Refreshes lost to holds before each frame of a driver that waits: the
  // frame shows later than the refresh after the frame before, and later
  // than it would have unheld (started at the last swap's return).
  std::vector<int64_t> lost;
  // Whether the pacer held presents after each frame.
  std::vector<bool> holding;

  double Seconds(int from, int to) const { return (presentedNs[to - 1] - presentedNs[from]) / 1e9; }
  double PresentsPerSecond(int from, int to) const { return (to - from - 1) / Seconds(from, to); }
  // Refresh periods with two presents (the first of them never shown).
  int Doubles(int from, int to) const {
    int n = 0;
    for (int k = from; k + 1 < to; ++k) n += shownAt[k] == shownAt[k + 1];
    return n;
  }
  // Refreshes that showed no new frame.
  int64_t Empty(int from, int to) const {
    int64_t n = 0;
    for (int k = from; k + 1 < to; ++k) n += std::max<int64_t>(0, shownAt[k + 1] - shownAt[k] - 1);
    return n;
  }
  int64_t Lost(int from, int to) const {
    int64_t n = 0;
    for (int k = from; k < to; ++k) n += lost[k];
    return n;
  }
};

DisplayRun RunDisplay(const SimulatedDisplay& display, int statedHz, int frames,
                      const std::function<DriverFrame(int)>& frameAt) {
  ManualTiming timing;
  PresentPacer pacer(timing.Timing());
  pacer.Configure(true, statedHz);
  DisplayRun run;
  run.shownAt.resize(frames);
  run.presentedNs.resize(frames);
  run.lost.assign(frames, 0);
  run.holding.resize(frames);
  int64_t lastReturn = 0;
  for (int k = 0; k < frames; ++k) {
    const DriverFrame f = frameAt(k);
    timing.now += nanoseconds(f.workNs);
    pacer.BeforeSwap();
    if (f.waits) {
      const int64_t refresh = display.RefreshFrom(timing.Ns());
      run.shownAt[k] = refresh;
      run.presentedNs[k] = display.TimeOf(refresh);
      timing.now = Clock::time_point(nanoseconds(display.TimeOf(refresh) + f.lateNs));
      if (k > 0) {
        const int64_t unheld = display.RefreshFrom(lastReturn + f.workNs);
        run.lost[k] = std::max<int64_t>(0, refresh - std::max(run.shownAt[k - 1] + 1, unheld));
      }
    } else {
      timing.now += nanoseconds(f.copyNs);
      run.presentedNs[k] = timing.Ns();
      run.shownAt[k] = display.RefreshFrom(timing.Ns());
    }
    lastReturn = timing.Ns();
    pacer.AfterSwap();
    run.holding[k] = pacer.DriverRunsAhead();
  }
  return run;
}

int64_t PeriodNs(double hz) { return static_cast<int64_t>(1e9 / hz + 0.5); }

struct Display {
  const char* name;
  double hz;
  int statedHz;
};
const Display kKnownRates[] = {{"60 Hz", 60, 60}, {"59.94 Hz stated as 59", 60000.0 / 1001, 59}, {"75 Hz", 75, 75},
                               {"144 Hz", 144, 144}};
constexpr int kFrames = 6000;
constexpr int kPhases = 32;

// A driver that runs ahead at a known rate is held steadily to the rate
// stated plus one: no present is let go early, so two presents share a
// refresh about once a second (the extra hertz), whatever the phase, the
// frame's cost or the swap's copy (1 to 3 ms in software does not read as
// waiting). (Letting one present in 18 go at once to look at the driver
// put two presents in a refresh 3 to 9 times a second; frames of half a
// period or more were not held to the rate.)
TEST(D3D8PresentPacing, ADriverThatRunsAheadIsHeldSteadilyToTheRate) {
  for (const Display& d : kKnownRates) {
    const int64_t period = PeriodNs(d.hz);
    for (const int64_t workUs : {200, 2000, 5000, 11000}) {
      for (const int64_t copyUs : {0, 1000, 3000}) {
        if ((workUs + copyUs) * 1000 >= period) continue;
        SCOPED_TRACE(std::string(d.name) + ", frames of " + std::to_string(workUs) + " us, copy of " +
                     std::to_string(copyUs) + " us");
        for (int phase = 0; phase < kPhases; ++phase) {
          SCOPED_TRACE(phase);
          const DisplayRun run = RunDisplay({period, period * phase / kPhases}, d.statedHz, kFrames, [&](int) {
            return DriverFrame{workUs * 1000, false, copyUs * 1000};
          });
          const double seconds = run.Seconds(0, kFrames);
          EXPECT_LE(run.Doubles(0, kFrames) / seconds, 1.2) << "refresh periods a second with two presents";
          EXPECT_LE(run.PresentsPerSecond(0, kFrames), d.statedHz + 1.5);
          EXPECT_EQ(run.Empty(0, kFrames), 0) << "refreshes without a new frame";
          EXPECT_TRUE(run.holding[2]) << "held from the second present";
          EXPECT_EQ(std::count(run.holding.begin() + 2, run.holding.end(), false), 0) << "holding stopped";
        }
      }
    }
  }
}

// Where the display's rate is unknown (0, as Xvfb and SDL's offscreen driver
// state), a driver that runs ahead is held to about 60 presents a second
// at any frame cost. (Judged against the fastest display there is, it ran
// free with frames over 1 ms: 435 presents a second with 2 ms frames.)
TEST(D3D8PresentPacing, AtAnUnknownRateADriverThatRunsAheadIsHeldToSixty) {
  for (const int64_t workUs : {200, 2000, 5000, 11000}) {
    for (const int64_t copyUs : {0, 3000}) {
      SCOPED_TRACE(std::to_string(workUs) + " us frames, copy of " + std::to_string(copyUs) + " us");
      for (int phase = 0; phase < kPhases; ++phase) {
        const int64_t period = PeriodNs(60);
        const DisplayRun run = RunDisplay({period, period * phase / kPhases}, 0, kFrames, [&](int) {
          return DriverFrame{workUs * 1000, false, copyUs * 1000};
        });
        EXPECT_LE(run.PresentsPerSecond(0, kFrames), 62);
        EXPECT_GE(run.PresentsPerSecond(0, kFrames), 58);
      }
    }
  }
}

// How a driver that waits spends its frames: a share of the display's
// period each, or most of them short with every fifth at 0.85 of it.
struct WaitingFrames {
  const char* name;
  double share, everyFifth;
};
const WaitingFrames kWaitingFrames[] = {{"frames of 0.15 of a period", 0.15, 0.15},
                                        {"frames of 0.6 of a period", 0.6, 0.6},
                                        {"frames of 0.15, every fifth 0.85", 0.15, 0.85},
                                        {"frames of 0.6, every fifth 0.85", 0.6, 0.85}};

// A driver that waits, from the start or after 3 or 40 swaps that came
// back at once (a swap queue filling, a window shown again), at known and
// unknown rates: at most one refresh is lost to holds at the switch (four
// where the rate is unknown and the swap must first be seen to wait), none
// after it, and it is presented at its display's rate (a 144 Hz display of
// unknown rate at 144, not held to 60). (Holds begun on another phase held
// up to 17 presents and, with uneven frames, lost a refresh in 7 to 19 of
// 32 phases.)
TEST(D3D8PresentPacing, ADriverThatWaitsLosesNoRefreshToHolds) {
  const Display displays[] = {{"60 Hz", 60, 60},    {"59.94 Hz stated as 59", 60000.0 / 1001, 59},
                              {"75 Hz", 75, 75},    {"144 Hz", 144, 144},
                              {"60 Hz of unknown rate", 60, 0}, {"144 Hz of unknown rate", 144, 0}};
  constexpr int kSettled = 200;
  for (const Display& d : displays) {
    const int64_t period = PeriodNs(d.hz);
    for (const int atOnce : {0, 3, 40}) {
      for (const WaitingFrames& w : kWaitingFrames) {
        SCOPED_TRACE(std::string(d.name) + ", " + std::to_string(atOnce) + " at once, " + w.name);
        for (int phase = 0; phase < kPhases; ++phase) {
          SCOPED_TRACE(phase);
          const DisplayRun run = RunDisplay({period, period * phase / kPhases}, d.statedHz, kFrames, [&](int k) {
            const double share = k % 5 == 4 ? w.everyFifth : w.share;
            return DriverFrame{static_cast<int64_t>(share * period), k >= atOnce};
          });
          EXPECT_LE(run.Lost(atOnce, atOnce + kSettled), d.statedHz == 0 ? 4 : 1) << "at the switch";
          EXPECT_EQ(run.Empty(atOnce + kSettled, kFrames), 0) << "refreshes without a new frame";
          EXPECT_NEAR(run.PresentsPerSecond(atOnce + kSettled, kFrames), d.hz, d.hz / 1000);
          // Holds that drift onto the refreshes of a driver that waits end
          // within some 500 presents at a known rate, a few at an unknown one.
          const int lastHeld =
              static_cast<int>(std::find(run.holding.rbegin(), run.holding.rend(), true).base() - run.holding.begin());
          EXPECT_LE(lastHeld, atOnce + (d.statedHz == 0 ? 10 : 500));
        }
      }
    }
  }
}

// Swaps of a driver that waits that come back late now and then, or
// displays a little off their stated rate: no refresh lost to a hold.
TEST(D3D8PresentPacing, ADriverThatWaitsWithNoisySwapsLosesNoRefresh) {
  const struct {
    const char* name;
    double hz;
    int statedHz;
    int64_t (*workUs)(int frame);
    int64_t (*lateUs)(int frame);
  } cases[] = {
      {"one swap 1 ms late every 500 frames", 60, 60, [](int) -> int64_t { return 3000; },
       [](int i) -> int64_t { return i % 500 == 499 ? 1000 : 0; }},
      {"a display slightly faster than stated (60.05 Hz as 60)", 60.05, 60, [](int) -> int64_t { return 3000; },
       [](int) -> int64_t { return 0; }},
      {"a heavy frame after a late swap (6 ms late, then 10 ms of work)", 60, 60,
       [](int i) -> int64_t { return i % 50 == 0 ? 10000 : 8000; },
       [](int i) -> int64_t { return i % 50 == 49 ? 6000 : 0; }},
      {"up to 2 ms of noise on every swap", 60, 60, [](int) -> int64_t { return 5000; },
       [](int i) -> int64_t { return (i * 7919) % 2001; }},
      {"a 144 Hz display late every third swap", 144, 144, [](int) -> int64_t { return 2000; },
       [](int i) -> int64_t { return i % 3 == 0 ? 1500 : 0; }},
      {"up to 0.3 ms of noise, 144 Hz of unknown rate, frames of 0.85 of a period", 144, 0,
       [](int) -> int64_t { return 5903; }, [](int i) -> int64_t { return (i * 7919) % 301; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t period = PeriodNs(c.hz);
    for (int phase = 0; phase < kPhases; ++phase) {
      SCOPED_TRACE(phase);
      const DisplayRun run = RunDisplay({period, period * phase / kPhases}, c.statedHz, kFrames, [&](int k) {
        return DriverFrame{c.workUs(k) * 1000, true, 0, c.lateUs(k) * 1000};
      });
      EXPECT_EQ(run.Lost(0, kFrames), 0);
    }
  }
}

// A driver that waits, then runs ahead (its window hidden), then waits
// again (shown), twice over: holding starts by the second present that runs
// ahead and keeps to the rate with two presents in a refresh at most about
// once a second (and once at the switch), and once it waits again at most
// one refresh is lost at the switch (four at an unknown rate) and none
// after.
TEST(D3D8PresentPacing, HoldingFollowsADriverThatSwitchesBetweenWaitingAndRunningAhead) {
  const Display displays[] = {{"60 Hz", 60, 60},   {"59.94 Hz stated as 59", 60000.0 / 1001, 59},
                              {"144 Hz", 144, 144}, {"60 Hz of unknown rate", 60, 0},
                              {"144 Hz of unknown rate", 144, 0}};
  // Where the driver begins to run ahead, and to wait again.
  constexpr int kAhead[] = {300, 900}, kWaits[] = {500, 1300}, kSwitchFrames = 1600, kSettled = 100;
  for (const Display& d : displays) {
    const int64_t period = PeriodNs(d.hz);
    for (const double share : {0.15, 0.6}) {
      SCOPED_TRACE(std::string(d.name) + ", frames of " + std::to_string(share) + " of a period");
      for (int phase = 0; phase < kPhases; ++phase) {
        SCOPED_TRACE(phase);
        const DisplayRun run = RunDisplay({period, period * phase / kPhases}, d.statedHz, kSwitchFrames, [&](int k) {
          const bool ahead = (k >= kAhead[0] && k < kWaits[0]) || (k >= kAhead[1] && k < kWaits[1]);
          return DriverFrame{static_cast<int64_t>(share * period), !ahead};
        });
        const int allowed = d.statedHz == 0 ? 4 : 1;
        EXPECT_LE(run.Lost(0, kSettled), allowed);
        EXPECT_EQ(run.Lost(kSettled, kAhead[0]), 0);
        for (int i = 0; i < 2; ++i) {
          SCOPED_TRACE(i);
          EXPECT_TRUE(run.holding[kAhead[i] + 1]) << "held by the second present that runs ahead";
          // The first two presents that run ahead share a refresh.
          EXPECT_LE(run.Doubles(kAhead[i], kWaits[i]), 1.2 * run.Seconds(kAhead[i], kWaits[i]) + 2);
          EXPECT_LE(run.PresentsPerSecond(kAhead[i] + 2, kWaits[i]), d.statedHz == 0 ? 62 : d.statedHz + 1.5);
          EXPECT_LE(run.Lost(kWaits[i], kWaits[i] + kSettled), allowed) << "at the switch";
          EXPECT_EQ(run.Lost(kWaits[i] + kSettled, i == 0 ? kAhead[1] : kSwitchFrames), 0);
        }
      }
    }
  }
}

// The hold itself, present by present: early presents one period after the
// last slot (the rate stated plus one), without drift; a late one waits for
// nothing and counts afresh; nothing is let go early; IMMEDIATE never waits.
TEST(D3D8PresentPacing, EarlyPresentsAreHeldToOnePeriodAfterTheLastSlot) {
  // The periods held to: 61 Hz for a display that states 60 or none, 145
  // for one that states 144, rounded up to the nanosecond.
  constexpr int64_t k61 = 16393443, k145 = 6896552;
  const struct {
    const char* name;
    bool paced;
    int refreshHz;
    // Microseconds of work between the end of one present and the next
    // swap's return, which does not wait for the display.
    std::vector<int64_t> workUs;
    // When each present ends, in nanoseconds from the first swap.
    std::vector<int64_t> endsNs;
  } cases[] = {
      // The second present that runs ahead is held to a period after the
      // first; each one after a period after the slot of the one before.
      {"early presents at 60 Hz", true, 60, {0, 0, 0, 0, 1000}, {0, 0, k61, 2 * k61, 3 * k61}},
      // A present later than a period waits for nothing and counts afresh.
      {"a slow frame", true, 60, {0, 0, 0, 30000, 2000}, {0, 0, k61, k61 + 30000000, 2 * k61 + 30000000}},
      // An unknown rate (0) or one no display has is taken as 60.
      {"an unknown rate", true, 0, {0, 0, 0, 0}, {0, 0, k61, 2 * k61}},
      {"an impossible rate", true, 5000, {0, 0, 0, 0}, {0, 0, k61, 2 * k61}},
      {"a 144 Hz display", true, 144, {0, 0, 0, 0, 3000}, {0, 0, k145, 2 * k145, 3 * k145}},
      // Work of most of a period is held by what it lacks of one.
      {"work of most of a period", true, 60, {0, 12000, 12000, 12000, 12000},
       {0, 12000000, 12000000 + k61, 12000000 + 2 * k61, 12000000 + 3 * k61}},
      // Twelve presents that run ahead: none is let go early to look.
      {"no present let go early", true, 60, std::vector<int64_t>(12, 0),
       {0, 0, k61, 2 * k61, 3 * k61, 4 * k61, 5 * k61, 6 * k61, 7 * k61, 8 * k61, 9 * k61, 10 * k61}},
      // IMMEDIATE: never held back.
      {"immediate", false, 60, {0, 0, 1000}, {0, 0, 1000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTiming timing;
    const Clock::time_point start = timing.now;
    PresentPacer pacer(timing.Timing());
    pacer.Configure(c.paced, c.refreshHz);
    std::vector<int64_t> ends;
    for (const int64_t work : c.workUs) {
      timing.now += std::chrono::microseconds(work);
      pacer.BeforeSwap();
      pacer.AfterSwap();
      ends.push_back(std::chrono::duration_cast<nanoseconds>(timing.now - start).count());
    }
    EXPECT_EQ(ends, c.endsNs);
    if (!c.paced) {
      EXPECT_TRUE(timing.sleeps.empty());
    }
  }
}

// A swap that blocked within the copy does not read as waiting, and a
// single one that blocked long (a driver that runs ahead, delayed once on a
// busy processor) stops no holding: at 144 Hz a software swap's copy of 1
// to 3 ms is held, a swap of half a period is held once more and the second
// in a row lets the driver go. At an unknown rate the margin alone tells:
// the present after a long swap goes at once, and holding goes on only
// where the next swap returns at once. Without BeforeSwap a swap counts as
// returning at once.
TEST(D3D8PresentPacing, TheSwapsBlockTellsWhetherTheDriverWaits) {
  ManualTiming timing;
  PresentPacer pacer(timing.Timing());
  const auto present = [&](int64_t workUs, int64_t blockUs) {
    timing.now += std::chrono::microseconds(workUs);
    pacer.BeforeSwap();
    timing.now += std::chrono::microseconds(blockUs);
    const size_t sleeps = timing.sleeps.size();
    pacer.AfterSwap();
    return timing.sleeps.size() > sleeps;
  };
  pacer.Configure(true, 144);
  for (int i = 0; i < 3; ++i) present(500, 1000);
  EXPECT_TRUE(pacer.DriverRunsAhead());
  EXPECT_EQ(pacer.WaitThreshold(), nanoseconds(6896552 / 2)) << "half the 145 Hz period";
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(present(500, 1000 + 1000 * (i % 3))) << "a copy that varies";
  EXPECT_TRUE(present(500, 3500)) << "one long swap";
  EXPECT_TRUE(present(500, 1000));
  EXPECT_TRUE(present(500, 3500));
  EXPECT_FALSE(present(500, 3600)) << "the second in a row";
  EXPECT_FALSE(pacer.DriverRunsAhead());

  pacer.Configure(true, 0);
  for (int i = 0; i < 3; ++i) present(500, 0);
  EXPECT_TRUE(pacer.DriverRunsAhead());
  EXPECT_EQ(pacer.WaitThreshold(), nanoseconds(16393443 / 8)) << "the copy learned (none) and an eighth of 61 Hz";
  EXPECT_FALSE(present(500, 2100)) << "one long swap: its present goes at once";
  EXPECT_TRUE(present(500, 200)) << "the next returned at once";
  EXPECT_TRUE(pacer.DriverRunsAhead());
  EXPECT_FALSE(present(500, 2100));
  EXPECT_FALSE(present(500, 1500));
  EXPECT_FALSE(pacer.DriverRunsAhead());

  ManualTiming bare;
  PresentPacer hookless(bare.Timing());
  hookless.Configure(true, 60);
  for (int i = 0; i < 3; ++i) {
    bare.now += std::chrono::microseconds(5000);
    hookless.AfterSwap();
  }
  EXPECT_TRUE(hookless.DriverRunsAhead());
}

// Changing the rate (a reset, another display) keeps the last present as
// the start of the next period.
TEST(D3D8PresentPacing, ANewRateCountsFromTheLastPresent) {
  ManualTiming timing;
  const Clock::time_point start = timing.now;
  PresentPacer pacer(timing.Timing());
  pacer.Configure(true, 60);
  for (int i = 0; i < 3; ++i) pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, nanoseconds(16393443));
  EXPECT_EQ(pacer.RefreshHz(), 60);
  pacer.Configure(true, 100);
  EXPECT_EQ(pacer.RefreshHz(), 100);
  timing.now += std::chrono::milliseconds(4);
  pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, nanoseconds(16393443 + 9900991));
  pacer.Configure(false, 100);
  pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, nanoseconds(16393443 + 9900991));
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

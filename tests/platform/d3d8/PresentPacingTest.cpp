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

// A driver whose swap returns at once: once two presents have come faster
// than the display refreshes, each early one waits out the rest of the
// period after the last.
TEST(D3D8PresentPacing, ADriverThatRunsAheadIsHeldToTheRefreshPeriod) {
  const PacingCase cases[] = {
      // 60 Hz: 16,666,667 ns a period (rounded up, never shorter than the
      // display's). Presents as fast as they come are one period apart,
      // without drift.
      {"early presents at 60 Hz", true, 60, {0, 0, 0, 1000, 0}, {0, 0, 16666667, 33333334, 50000001}},
      // A present later than a period waits for nothing and counts afresh.
      {"a slow frame", true, 60, {0, 0, 5000, 30000, 2000}, {0, 0, 16666667, 46666667, 63333334}},
      // An unknown rate (0) or one no display has is 60 Hz.
      {"an unknown rate", true, 0, {0, 0, 0}, {0, 0, 16666667}},
      {"an impossible rate", true, 5000, {0, 0, 0}, {0, 0, 16666667}},
      {"a 144 Hz display", true, 144, {0, 0, 0, 3000}, {0, 0, 6944445, 13888890}},
      // Work of most of a period: held once the presents have come a
      // period ahead of the display, by what the present lacks of one.
      {"work of most of a period", true, 60, {0, 12000, 12000, 12000, 12000},
       {0, 12000000, 24000000, 36000000, 52666667}},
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
      {"a heavy frame after a late swap (6 ms late, then 10 ms of work)", 16666667, 60,
       [](int i) -> int64_t { return i % 50 == 0 ? 10000 : 8000; },
       [](int i) -> int64_t { return i % 50 == 49 ? 6000 : 0; }},
      {"up to 2 ms of noise on every swap", 16666667, 60, [](int) -> int64_t { return 5000; },
       [](int i) -> int64_t { return (i * 7919) % 2001; }},
      {"a 144 Hz display late every third swap", 6944445, 144, [](int) -> int64_t { return 2000; },
       [](int i) -> int64_t { return i % 3 == 0 ? 1500 : 0; }},
  };
  constexpr int kFrames = 6000;
  for (const WaitingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTiming timing;
    const Clock::time_point start = timing.now;
    PresentPacer pacer(timing.Timing());
    pacer.Configure(true, c.statedHz);
    int64_t lastRefresh = -1;
    int missed = 0;
    for (int i = 0; i < kFrames; ++i) {
      timing.now += std::chrono::microseconds(c.workUs(i));
      // The swap returns after the first refresh at or after it is asked.
      const int64_t asked = std::chrono::duration_cast<std::chrono::nanoseconds>(timing.now - start).count();
      const int64_t refresh = (asked + c.displayPeriodNs - 1) / c.displayPeriodNs;
      if (lastRefresh >= 0 && refresh > lastRefresh + 1) ++missed;
      lastRefresh = refresh;
      timing.now = start + std::chrono::nanoseconds(refresh * c.displayPeriodNs) +
                   std::chrono::microseconds(c.lateUs(i));
      pacer.AfterSwap();
      EXPECT_FALSE(pacer.DriverRunsAhead()) << "frame " << i;
    }
    EXPECT_EQ(timing.sleeps.size(), 0u);
    EXPECT_EQ(missed, 0);
  }
}

// Changing the rate (a reset, another display) keeps the last present as
// the start of the next period.
TEST(D3D8PresentPacing, ANewRateCountsFromTheLastPresent) {
  ManualTiming timing;
  const Clock::time_point start = timing.now;
  PresentPacer pacer(timing.Timing());
  pacer.Configure(true, 60);
  for (int i = 0; i < 3; ++i) pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, std::chrono::nanoseconds(16666667));
  pacer.Configure(true, 100);
  timing.now += milliseconds(4);
  pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, std::chrono::nanoseconds(16666667) + milliseconds(10));
  pacer.Configure(false, 100);
  pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, std::chrono::nanoseconds(16666667) + milliseconds(10));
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

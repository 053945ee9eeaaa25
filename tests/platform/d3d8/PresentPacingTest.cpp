// Presents kept to the display, on a manual clock: with a swap interval of
// one an early present waits out the rest of the refresh period, a late one
// waits for nothing, IMMEDIATE never waits; and where a full-screen picture
// shows in a window of another shape.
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
  // Microseconds of work (or of the swap's own wait) between the end of
  // one present and the next swap's return.
  std::vector<int64_t> workUs;
  // When each present ends, in nanoseconds from the first swap.
  std::vector<int64_t> endsNs;
};

TEST(D3D8PresentPacing, AnEarlyPresentWaitsOutTheRefreshPeriod) {
  const PacingCase cases[] = {
      // 60 Hz: 16,666,667 ns a period (rounded up, never shorter than the
      // display's). Presents as fast as they come are one period apart,
      // without drift.
      {"early presents at 60 Hz", true, 60, {0, 0, 0, 1000}, {0, 16666667, 33333334, 50000001}},
      // A present later than a period waits for nothing and counts afresh.
      {"a slow frame", true, 60, {0, 5000, 30000, 2000}, {0, 16666667, 46666667, 63333334}},
      // An unknown rate (0) or one no display has is 60 Hz.
      {"an unknown rate", true, 0, {0, 0}, {0, 16666667}},
      {"an impossible rate", true, 5000, {0, 0}, {0, 16666667}},
      {"a 144 Hz display", true, 144, {0, 0, 3000}, {0, 6944445, 13888890}},
      // A swap that waited for a display a little faster than its stated
      // rate (60.24 Hz said as 60) is on time: held back by what it lacks
      // of a period, each frame would come a little later until it missed
      // a refresh. More than the slack early is held back.
      {"a display slightly faster than its rate", true, 60, {0, 16600, 16600, 16600},
       {0, 16600000, 33200000, 49800000}},
      {"more than the slack early", true, 60, {0, 16000}, {0, 16666667}},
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

// Changing the rate (a reset, another display) keeps the last present as
// the start of the next period.
TEST(D3D8PresentPacing, ANewRateCountsFromTheLastPresent) {
  ManualTiming timing;
  const Clock::time_point start = timing.now;
  PresentPacer pacer(timing.Timing());
  pacer.Configure(true, 60);
  pacer.AfterSwap();
  pacer.Configure(true, 100);
  timing.now += milliseconds(4);
  pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, milliseconds(10));
  pacer.Configure(false, 100);
  pacer.AfterSwap();
  EXPECT_EQ(timing.now - start, milliseconds(10));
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

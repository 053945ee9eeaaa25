// The seconds a player is shown, read off frames of the real program as a
// person reads them (only the captured frames are drawn):
// - a versus round between two computer players shows no time at the top
//   until its last ten seconds, then the seconds left, 10 down to 1, each
//   read just after its tick and just before the next (drawn on black
//   outlines over the wall, their faces are the font's own strokes);
// - the tournament's seconds stay at the top from one tick to the next:
//   frames just after a tick, half-way and just before the next one read
//   the same number, and the next tick's frames one less (its seconds used
//   to go blank for the last fifth of each second).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedNumbers.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"

namespace e2e {
namespace {

// A pass to capture and the number a person reads at the top then.
struct Moment {
  int pass;
  const char* seconds;  // "" for none
};

std::vector<int> Passes(const std::vector<Moment>& moments) {
  std::vector<int> passes;
  for (const Moment& moment : moments) passes.push_back(moment.pass);
  return passes;
}

class GrubsHavocClock : public GrubsHavocEndToEnd {
 protected:
  // Each moment's capture (CapturedAt(stem, pass)) reads its seconds, the
  // digits' corners up to `cornerGap` pixels apart (ReadTextNumber).
  void ExpectSecondsRead(const std::vector<Moment>& moments, const std::string& stem, int cornerGap) {
    for (const Moment& moment : moments) {
      Capture frame;
      ASSERT_TRUE(frame.Load(CapturedAt(stem, moment.pass))) << moment.pass;
      EXPECT_EQ(ReadTextNumber(frame, kClockSeconds, cornerGap), moment.seconds) << "pass " << moment.pass;
    }
  }
};

TEST_F(GrubsHavocClock, TheVersusRoundShowsItsLastTenSecondsCountingDown) {
  // The round's clock starts at pass 2 and runs out at pass 4502; its last
  // ten seconds start at pass 4002, a tick every 50 passes: each number is
  // read 4 passes after its tick and 5 before the next.
  std::vector<Moment> moments = {{3990, ""}};
  static const char* const kShown[] = {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
  for (int second = 0; second < 10; ++second) {
    moments.push_back({4006 + 50 * second, kShown[second]});
    moments.push_back({4047 + 50 * second, kShown[second]});
  }
  PlayComputerRoundCapturing(1, "round", Passes(moments));
  // The face page at one and a half times its size: a font pixel is 4.5
  // screen pixels, and those meeting at a corner show 2 blended ones apart.
  ExpectSecondsRead(moments, "round", 2);
}

TEST_F(GrubsHavocClock, TheTournamentsSecondsStayShownFromOneTickToTheNext) {
  // The title, TOURNAMENT, Countdown and the first character: the round
  // starts at pass 871 and ticks at passes 921 (59 left), 971 (58), ...
  const std::string keys = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Down") +
                           Press(10000, "Return") + Press(13000, "Return") + Press(16000, "Return");
  const std::vector<Moment> moments = {{925, "59"}, {946, "59"}, {967, "59"}, {975, "58"}, {1017, "58"}};
  const std::vector<int> passes = Passes(moments);
  const RunResult run = RunMenus(keys, passes.back(), {CaptureAt("countdown", passes)});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  ASSERT_TRUE(Has(run.log, "Countdown_started"));
  // The outline page: its grown strokes meet.
  ExpectSecondsRead(moments, "countdown", 0);
}

}  // namespace
}  // namespace e2e

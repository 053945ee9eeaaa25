// The seconds a player is shown, read off frames of the real program as a
// person reads them (only the captured frames are drawn):
// - a versus round between two computer players shows no time at the top
//   until its last ten seconds, then the seconds left, 10 down to 1, each
//   from its tick to the next;
// - the tournament's seconds stay at the top from one tick to the next:
//   frames just after a tick, half-way and just before the next one read
//   the same number, and the next tick's frames one less (its seconds used
//   to go blank for the last fifth of each second).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedNumbers.h"
#include "ComputerRound.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"

namespace e2e {
namespace {

// Where both modes show their seconds: the top of the screen, over the
// middle of the sea (at 800 x 600).
constexpr Area kSeconds{340, 60, 460, 140};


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
  // Each moment's capture (CapturedAt(stem, pass)) reads its seconds.
  void ExpectSecondsRead(const std::vector<Moment>& moments, const std::string& stem) {
    for (const Moment& moment : moments) {
      Capture frame;
      ASSERT_TRUE(frame.Load(CapturedAt(stem, moment.pass))) << moment.pass;
      EXPECT_EQ(ReadTextNumber(frame, kSeconds), moment.seconds) << "pass " << moment.pass;
    }
  }
};

TEST_F(GrubsHavocClock, TheVersusRoundShowsItsLastTenSecondsCountingDown) {
  // The round's clock starts at pass 2 and runs out at pass 4502; its last
  // ten seconds start at pass 4002, a tick every 50 passes.
  const std::vector<Moment> moments = {{3990, ""},  {4006, "10"}, {4047, "10"},
                                       {4056, "9"}, {4230, "6"},  {4495, "1"}};
  const std::vector<int> passes = Passes(moments);
  ASSERT_TRUE(WriteComputerRoundSettings(m_run));
  std::vector<std::string> env = ComputerRoundSwitches(passes.back(), 1, m_dir / "report.txt", false);
  env.push_back(CaptureAt("round", passes));
  const RunResult run = Run(OnePlayerRoundArgs(), env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  ExpectSecondsRead(moments, "round");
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
  ExpectSecondsRead(moments, "countdown");
}

}  // namespace
}  // namespace e2e

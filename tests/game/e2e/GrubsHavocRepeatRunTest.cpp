// The first start in a fresh run folder writes what later starts read (the
// class database, the game-mode index, the save game); none of it may
// change the round. The round between two computer players, without
// drawing, is played twice from one fresh copy of the run folder, with the
// same seed and settings: the second start reads what the first one wrote,
// and both write the same round report (the wall-clock lines aside).
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ComputerRound.h"
#include "GrubsHavocRun.h"

namespace e2e {
namespace {

class GrubsHavocRepeatRun : public GrubsHavocEndToEnd {
 protected:
  // One round of `frames` frames in the run folder copy as it is.
  std::map<std::string, std::string> PlayRound(const fs::path& report) {
    RunResult run = Run(OnePlayerRoundArgs(), ComputerRoundSwitches(kFrames, 1, report, false));
    ExpectCleanRun(run);
    EXPECT_EQ(run.exitCode, 3) << "the frame limit ends the run: " << run.errors;
    return ReadRoundReport(report);
  }

  static constexpr int kFrames = 600;
};

TEST_F(GrubsHavocRepeatRun, TheFirstStartAndTheNextPlayTheSameRound) {
  ASSERT_TRUE(WriteComputerRoundSettings(m_run));
  const fs::path written[] = {m_run / "ZUV" / "ZuvClsDb.dat", m_run / "demo" / "data" / "gmindex.dat",
                              m_run / "demo" / "data" / "GameSave.dat"};
  for (const fs::path& file : written) ASSERT_FALSE(fs::exists(file)) << file << " in a fresh run folder";

  const std::map<std::string, std::string> first = PlayRound(m_dir / "first.txt");
  for (const fs::path& file : written) EXPECT_TRUE(fs::exists(file)) << file << " after the first start";
  const std::map<std::string, std::string> second = PlayRound(m_dir / "second.txt");

  ASSERT_EQ(first.count("message_hash"), 1u);
  EXPECT_EQ(first.at("frames"), std::to_string(kFrames));
  EXPECT_GT(std::stoull(first.at("side.0.shots")) + std::stoull(first.at("side.1.shots")), 0u)
      << "the round is under way";
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace e2e

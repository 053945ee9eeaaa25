// Two computer players play a whole round of the real program against each
// other: the front end off (/NOFEND), the match set up through the game's
// own tuning text (ComputerRound.h), no drawing, the virtual clock, a fixed
// seed and a round report. The round ends by itself (a side wins, or the
// default mode's 90 s run out) and the program ends with it, long before
// the frame limit, both players deciding and shooting all along (seeds 1,
// 2 and 3); the same seed plays the same round again, another seed
// another one, and drawing changes nothing of what the report counts.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComputerRound.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"

namespace e2e {
namespace {

using Report = std::map<std::string, std::string>;

// The sea's band where the boats float and the wall above it, each side of
// the divider (at 800 x 600).
constexpr Area kLeftSea{0, 380, 400, 470};
constexpr Area kRightSea{400, 380, 800, 470};
constexpr Area kLeftWall{0, 20, 390, 180};
constexpr Area kRightWall{410, 20, 800, 180};

uint64_t Number(const Report& report, const std::string& key) {
  const auto line = report.find(key);
  if (line == report.end()) {
    ADD_FAILURE() << "the report has no " << key;
    return 0;
  }
  return std::stoull(line->second);
}

class GrubsHavocComputerRound : public GrubsHavocEndToEnd {
 protected:
  // One round in a fresh copy of the run folder with the computer round's
  // settings, its last frame captured when drawn; its report is read into
  // `report`, and the run is expected to be clean.
  RunResult PlayRound(uint32_t seed, int frames, bool draw, Report* report) {
    FreshRunFolder();
    EXPECT_TRUE(WriteComputerRoundSettings(m_run));
    const fs::path file = m_dir / "report.txt";
    std::vector<std::string> env = ComputerRoundSwitches(frames, seed, file, draw);
    if (draw) env.push_back("GRUBSHAVOC_CAPTURE=" + CapturePath().string());
    RunResult run = Run(OnePlayerRoundArgs(), env);
    ExpectCleanRun(run);
    // An arena or a decoder out of memory says so in the log or on
    // standard error.
    EXPECT_EQ(CountContaining(run.log, "out of memory"), 0u);
    EXPECT_EQ(run.errors.find("out of memory"), std::string::npos) << run.errors;
    EXPECT_TRUE(Has(run.log, "Front End Task : starting game of type 3"));
    *report = ReadRoundReport(file);
    EXPECT_FALSE(report->empty()) << "no report";
    return run;
  }
};

// One seed a test, so that the rounds run side by side.
class GrubsHavocComputerRoundOfSeed : public GrubsHavocComputerRound,
                                      public ::testing::WithParamInterface<uint32_t> {};

// Both computer players keep deciding and shooting for the whole round:
// each makes at least 5 decision passes and 8 shots (weapons used).
TEST_P(GrubsHavocComputerRoundOfSeed, TwoComputerPlayersKeepDecidingAndShootingUntilTheMatchEndsByItself) {
  Report report;
  const RunResult run = PlayRound(GetParam(), kComputerRoundFrames, false, &report);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_LT(Number(report, "frames"), static_cast<uint64_t>(kComputerRoundFrames));
  EXPECT_EQ(report.count("round.2.winner"), 0u);
  const uint64_t winner = Number(report, "round.1.winner");
  EXPECT_TRUE(winner == 0 || winner == 1) << winner;
  for (const char* side : {"side.0.", "side.1."}) {
    SCOPED_TRACE(side);
    EXPECT_GE(Number(report, std::string(side) + "shots"), 8u);
    EXPECT_GE(Number(report, std::string(side) + "decision_passes"), 5u);
  }
  const uint64_t hits = Number(report, "side.0.damage_taken") + Number(report, "side.1.damage_taken") +
                        Number(report, "side.0.blocks_struck") + Number(report, "side.1.blocks_struck");
  EXPECT_GT(hits, 0u) << "no boat damaged and no block struck";
  EXPECT_EQ(Number(report, "positions.not_finite"), 0u);
  EXPECT_LT(Number(report, "arena.peak"), Number(report, "arena.capacity"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, GrubsHavocComputerRoundOfSeed, ::testing::Values(1u, 2u, 3u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

TEST_F(GrubsHavocComputerRound, TheSameSeedPlaysTheSameRoundAndAnotherSeedAnotherOne) {
  Report first;
  Report second;
  Report other;
  EXPECT_EQ(PlayRound(1, kComputerRoundFrames, false, &first).exitCode, 0);
  EXPECT_EQ(PlayRound(1, kComputerRoundFrames, false, &second).exitCode, 0);
  EXPECT_EQ(PlayRound(2, kComputerRoundFrames, false, &other).exitCode, 0);
  ASSERT_EQ(first.count("message_hash"), 1u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(other.at("seed"), "2");
  EXPECT_NE(other["message_hash"], first["message_hash"]);
}

TEST_F(GrubsHavocComputerRound, DrawingChangesNothingOfTheRoundAndShowsThePlayField) {
  constexpr int kFrames = 300;
  Report undrawn;
  Report drawn;
  EXPECT_EQ(PlayRound(1, kFrames, false, &undrawn).exitCode, 3);
  EXPECT_EQ(PlayRound(1, kFrames, true, &drawn).exitCode, 3);
  EXPECT_EQ(drawn.at("frames"), std::to_string(kFrames));
  EXPECT_EQ(WithoutEngineArenas(drawn), WithoutEngineArenas(undrawn));

  Capture capture;
  ASSERT_TRUE(capture.Load(CapturePath()));
  ASSERT_EQ(capture.Width(), 800);
  ASSERT_EQ(capture.Height(), 600);
  // The sea on both halves, and each wall holds blocks of the level's five
  // colours (yellow, red, green, purple, orange).
  for (const Area& sea : {kLeftSea, kRightSea}) EXPECT_GE(capture.CountNear(sea, kWaterSurface, 8), 1000u);
  for (const Area& wall : {kLeftWall, kRightWall}) {
    for (int colour = 0; colour < 5; ++colour)
      EXPECT_GE(capture.Count(wall, kBlockColours[colour]), 200u) << "block colour " << colour + 1;
  }
  // The grub on its boat on the left half, the goat on the right one.
  EXPECT_GE(capture.CountNear(kLeftSea, kCharacterColour, 2), 6u);
  EXPECT_EQ(capture.CountNear(kRightSea, kCharacterColour, 2), 0u);
  EXPECT_GE(capture.CountNear(kRightSea, kGoatColour, 2), 6u);
  EXPECT_EQ(capture.CountNear(kLeftSea, kGoatColour, 2), 0u);
}

}  // namespace
}  // namespace e2e

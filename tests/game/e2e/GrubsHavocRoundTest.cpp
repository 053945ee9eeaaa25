// The one-player round with the front end off (/NOFEND), on the demo data:
// game initialisation asks the front end's game set-up for a game of type 1,
// which starts the round of the default mode at once. Each run is checked by
// its exit code, its log (clean, every missing game value logged) and the
// frame it captured last, at pixels whose colours the demo data fixes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"

namespace e2e {
namespace {

using GrubsHavocRound = GrubsHavocEndToEnd;

constexpr const char* kParsingDefaultMode = "Parsing Mode File : demo\\modes\\default.txt";
constexpr const char* kGameStart = "Front End Task : starting game of type 1";

// The band of the sea where the boat floats, and the wall's place on the
// left half of the field.
constexpr Area kSeaLine{0, 380, 800, 470};
constexpr Area kWall{0, 20, 420, 180};

void ExpectRoundLog(const RunResult& run) {
  ExpectCleanRun(run);
  for (const char* line : {"Grubs Havoc : Build 1.08 (PC Demo)", "  Skip frontend", "Loading Section : 2",
                           "Loading Section : 1"})
    EXPECT_TRUE(Has(run.log, line)) << line;
  for (const char* line : {kGameStart, "MSG_START_GAME"}) EXPECT_EQ(CountStartingWith(run.log, line), 1u) << line;
  EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen "), 0u);
}

TEST_F(GrubsHavocRound, OnePlayerRoundWithoutTheFrontEndShowsTheFieldTheSameOnEveryRun) {
  RunResult run = RunRound(kOnePlayerRoundFrames);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectRoundLog(run);
  EXPECT_TRUE(Has(run.log, kParsingDefaultMode));
  EXPECT_LT(FindStartingWith(run.log, kGameStart), FindStartingWith(run.log, "MSG_START_GAME"));

  Capture capture;
  ASSERT_TRUE(capture.Load(CapturePath()));
  ASSERT_EQ(capture.Width(), 800);
  ASSERT_EQ(capture.Height(), 600);
  struct KnownPixel {
    const char* what;
    int x, y;
    Rgba colour;
    int tolerance;
  };
  const KnownPixel pixels[] = {
      {"the backdrop above the wall's right end", 600, 150, kGameBackdropColour, 2},
      {"the backdrop over the right half", 700, 300, kGameBackdropColour, 2},
      {"the sea's surface", 400, 440, kWaterSurface, 8},
      {"the sea below the boats", 400, 500, kWaterBody, 8},
      {"the sea on the right", 700, 470, kWaterBody, 8},
      {"the health bar's frame", 470, 539, Rgba(20, 20, 30), 8},
      {"the health bar's fill", 470, 543, Rgba(6, 186, 125), 8},
      {"the weapon panel's disc", 226, 540, Rgba(30, 40, 70), 8},
      {"the weapon panel's bazooka", 261, 557, Rgba(40, 180, 60), 8},
  };
  for (const KnownPixel& pixel : pixels) {
    const Rgba at = capture.At(pixel.x, pixel.y);
    EXPECT_TRUE(capture.Near(pixel.x, pixel.y, pixel.colour, pixel.tolerance))
        << pixel.what << " at " << pixel.x << ", " << pixel.y << ": " << int(at.r) << ", " << int(at.g) << ", "
        << int(at.b);
  }
  // The wall holds blocks of each of the level's five colours (yellow, red,
  // green, purple, orange), and the boat floats on the sea.
  for (int colour = 0; colour < 5; ++colour)
    EXPECT_GE(capture.Count(kWall, kBlockColours[colour]), 200u) << "block colour " << colour + 1;
  EXPECT_GE(capture.Count(kSeaLine, kCharacterColour), 6u);

  // A second run from a fresh copy draws the same frame, byte for byte.
  const std::string first = ReadFile(CapturePath());
  FreshRunFolder();
  run = RunRound(kOnePlayerRoundFrames);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectRoundLog(run);
  EXPECT_TRUE(ReadFile(CapturePath()) == first) << "the captures differ";

  // A run in the same folder keeps the mode index it built.
  run = RunRound(100);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectRoundLog(run);
  EXPECT_EQ(CountStartingWith(run.log, "Parsing Mode File : "), 0u);
}

TEST_F(GrubsHavocRound, TheRightKeyMovesTheBoatRightAndClosingTheWindowEndsTheRoundInOrder) {
  RunResult run = RunRound(kOnePlayerRoundFrames);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  Capture capture;
  ASSERT_TRUE(capture.Load(CapturePath()));
  const double still = capture.MeanX(kSeaLine, kCharacterColour);
  ASSERT_GE(still, 0.0) << "no boat on the sea";

  // Player 1's right key held for a second, once the round is on.
  FreshRunFolder();
  run = RunRound(kOnePlayerRoundFrames, "2000 key down Right\n3000 key up Right\n");
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectRoundLog(run);
  ASSERT_TRUE(capture.Load(CapturePath()));
  EXPECT_GT(capture.MeanX(kSeaLine, kCharacterColour), still + 20.0);

  // The window closed in the middle of the round: everything is shut down
  // in order and the exit code is 0.
  FreshRunFolder();
  run = RunRound(kOnePlayerRoundFrames, "3000 close\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  ExpectRoundLog(run);
}

}  // namespace
}  // namespace e2e

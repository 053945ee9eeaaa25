// The tournament (Countdown) as a person plays it in the real program:
// from the title through the game type's TOURNAMENT item, the mode list and
// the character screen into the game, then three bazooka shots straight up
// into the wall. The wall and the weapons are small fixtures put in place
// of the mode's: every block grey (no red shot pops a grey one) but a few
// reds in the shots' path, and every weapon a red bazooka, so that each
// shot pops one red block: the HUD's score then reads 10, 20 and 30, read
// digit by digit off captures. When the sixty seconds are up, "GAME OVER"
// shows and then the high-score entry, here the tables at once (30 does
// not reach the table), with the table of the game just played
// highlighted: not the title screen.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedNumbers.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"
#include "LevelFiles.h"

namespace e2e {
namespace {

using GrubsHavocTournament = GrubsHavocEndToEnd;

constexpr const char* kBuilding = "Front End Task : building screen ";
constexpr const char* kGameStart = "Front End Task : starting game of type 2";

// Where the one player's score stands (at 800 x 600).
constexpr Area kScore{330, 555, 470, 598};
// The table of the game just played, on the high-score tables, and the
// game's name on the title screen.
constexpr Rgba kPlayedTable{255, 90, 41};
constexpr Rgba kTitleGold{250, 200, 40};
constexpr Rgba kTitleRed{220, 40, 40};


// The screens the run built from the line `from` on, in order.
std::vector<int> ScreensBuilt(const RunResult& run, size_t from = 0) {
  std::vector<int> screens;
  for (size_t i = from; i < run.log.size(); ++i) {
    const std::string& line = run.log[i];
    if (line.rfind(kBuilding, 0) == 0) screens.push_back(std::stoi(line.substr(std::string(kBuilding).size())));
  }
  return screens;
}

TEST_F(GrubsHavocTournament, ThreeBlocksPoppedReadThirtyAndTheEndShowsTheHighScoresNotTheTitle) {
  // The wall: ten rows of ten, all grey (no shot pops a grey block) but
  // for six reds over the boat in its three lowest rows, the rows the wall
  // shows lowest from the start; every weapon a red bazooka.
  LevelSource level;
  level.file = "Challenge.gzl";
  for (int row = 0; row < 7; ++row) level.rows.push_back("XXXXXXXXXX");
  for (const char* row : {"XXXXRRRXXX", "XXXXXRRXXX", "XXXXXRXXXX"}) level.rows.push_back(row);
  const std::vector<uint8_t> levelBytes = LevelFileBytes(level);
  Put(m_run / "demo" / "levels" / "Challenge.gzl", std::string(levelBytes.begin(), levelBytes.end()));
  WeaponListSource weapons;
  weapons.file = "Challenge.gzw";
  weapons.entries.push_back({"Bazooka", "Red"});
  const std::vector<uint8_t> weaponBytes = WeaponListFileBytes(weapons);
  Put(m_run / "demo" / "levels" / "Challenge.gzw", std::string(weaponBytes.begin(), weaponBytes.end()));

  // The language list (no save game yet), the title, the game type's
  // second item (TOURNAMENT), the mode list's Countdown and the first
  // character; in the game, the aim raised to straight up and three shots,
  // the fire held 1.5 s each.
  const std::string keys = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Down") +
                           Press(10000, "Return") + Press(13000, "Return") + Press(16000, "Return") +
                           Press(18500, "Up", 4500) + Press(23500, "Return", 1500) +
                           Press(28000, "Return", 1500) + Press(32500, "Return", 1500);
  // Drawn only: the HUD before the shots and 2.5 s after each, the game
  // over 1 s after the time is up, and the screen 11 s after it.
  const std::vector<int> passes = {1150, 1375, 1600, 1825, 3925, 4500};
  const RunResult run = RunMenus(keys, passes.back(), {CaptureAt("pass", passes)});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  const size_t start = FindStartingWith(run.log, kGameStart);
  ASSERT_LT(start, run.log.size()) << "no tournament started";
  EXPECT_TRUE(Has(run.log, "Countdown_started"));

  Capture frame[6];
  for (int k = 0; k < 6; ++k)
    ASSERT_TRUE(frame[k].Load(CapturedAt("pass", passes[k]))) << passes[k];
  // Each shot pops one red block: 10 points each, the running score.
  EXPECT_EQ(ReadNumber(frame[0], kScore), "0000000");
  EXPECT_EQ(ReadNumber(frame[1], kScore), "0000010");
  EXPECT_EQ(ReadNumber(frame[2], kScore), "0000020");
  EXPECT_EQ(ReadNumber(frame[3], kScore), "0000030");

  // The end: "GAME OVER" across the screen, then the high-score entry (15020),
  // which shows the tables at once; never the title (15005).
  const Area words{120, 270, 680, 350};
  const size_t wordsArea = static_cast<size_t>(words.x1 - words.x0) * (words.y1 - words.y0);
  EXPECT_LE(frame[4].CountNear(words, kGameBackdropColour, 4), wordsArea / 2) << "GAME OVER";
  EXPECT_EQ(ScreensBuilt(run, start), std::vector<int>{15020});
  const Area whole{0, 0, 800, 600};
  EXPECT_GE(frame[5].CountNear(whole, kPlayedTable, 8), 300u) << "the table of the game just played";
  EXPECT_LE(frame[5].CountNear(whole, kTitleGold, 8), 100u) << "GRUBS of the title";
  EXPECT_LE(frame[5].CountNear(whole, kTitleRed, 8), 100u) << "HAVOC of the title";
}

}  // namespace
}  // namespace e2e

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

#include "BitmapFont.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"
#include "LevelFiles.h"

namespace e2e {
namespace {

using GrubsHavocTournament = GrubsHavocEndToEnd;

constexpr const char* kBuilding = "Front End Task : building screen ";
constexpr const char* kGameStart = "Front End Task : starting game of type 2";

// The HUD's digit faces, and where the one player's score stands (at
// 800 x 600).
constexpr Rgba kDigitFace{255, 255, 255};
constexpr Area kScore{330, 555, 470, 598};
// The table of the game just played, on the high-score tables, and the
// game's name on the title screen.
constexpr Rgba kPlayedTable{255, 90, 41};
constexpr Rgba kTitleGold{250, 200, 40};
constexpr Rgba kTitleRed{220, 40, 40};

// One key pressed for `ms` at `at`.
std::string Press(int at, const char* key, int ms = 100) {
  return std::to_string(at) + " key down " + key + "\n" + std::to_string(at + ms) + " key up " + key + "\n";
}

// The screens the run built from the line `from` on, in order.
std::vector<int> ScreensBuilt(const RunResult& run, size_t from = 0) {
  std::vector<int> screens;
  for (size_t i = from; i < run.log.size(); ++i) {
    const std::string& line = run.log[i];
    if (line.rfind(kBuilding, 0) == 0) screens.push_back(std::stoi(line.substr(std::string(kBuilding).size())));
  }
  return screens;
}

// Whether a pixel shows a digit's white face.
bool Face(const Capture& capture, int x, int y) { return capture.Near(x, y, kDigitFace, 60); }

// The digit of the font that best fits the box of a digit's face pixels:
// the digit's ink (its 5 x 7 font pixels from its first to its last set
// column and row) is stretched over the box, and a pixel of the box agrees
// when the capture shows a face there and the stretched digit has ink
// within a pixel to either side, or shows none and the digit has a gap
// within a pixel (the HUD draws the font at under two pixels a column, so
// strokes land a pixel either way); the same the other way round. '?' when
// the best digit agrees at fewer than 95 in 100 pixels or another comes
// within 2 in 100.
char ReadDigit(const Capture& capture, int x0, int y0, int x1, int y1) {
  char best = '?';
  double bestShare = 0.0, secondShare = 0.0;
  for (char digit = '0'; digit <= '9'; ++digit) {
    const uint8_t* glyph = FontGlyph(static_cast<char32_t>(digit));
    const int left = FontInkLeft(glyph), width = FontInkWidth(glyph);
    int top = kFontRows, bottom = -1;
    for (int row = 0; row < kFontRows; ++row)
      for (int column = 0; column < kFontColumns; ++column)
        if (FontPixel(glyph, column, row)) top = std::min(top, row), bottom = std::max(bottom, row);
    if (width <= 0 || bottom < top) continue;
    const int height = bottom - top + 1;
    auto ink = [&](int x, int y) {
      const int column = left + static_cast<int>((x - x0 + 0.5) * width / (x1 - x0));
      const int row = top + static_cast<int>((y - y0 + 0.5) * height / (y1 - y0));
      return FontPixel(glyph, column, row);
    };
    int agree = 0, checks = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        bool faceFits = false, inkFits = false;
        for (int near = std::max(x - 1, x0); near <= std::min(x + 1, x1 - 1); ++near) {
          faceFits |= ink(near, y) == Face(capture, x, y);
          inkFits |= Face(capture, near, y) == ink(x, y);
        }
        agree += faceFits + inkFits;
        checks += 2;
      }
    }
    const double share = static_cast<double>(agree) / checks;
    if (share > bestShare) {
      secondShare = bestShare;
      bestShare = share;
      best = digit;
    } else {
      secondShare = std::max(secondShare, share);
    }
  }
  return bestShare >= 0.95 && bestShare - secondShare >= 0.02 ? best : '?';
}

// The number a HUD counter shows in the area, read as a person reads it:
// each digit is a run of columns holding its white face (the dark outlines
// part the digits), read over the box of its face pixels.
std::string ReadNumber(const Capture& capture, const Area& area) {
  auto columnHasFace = [&](int x) {
    for (int y = area.y0; y < area.y1; ++y)
      if (Face(capture, x, y)) return true;
    return false;
  };
  std::string number;
  for (int x = area.x0; x < area.x1;) {
    if (!columnHasFace(x)) {
      ++x;
      continue;
    }
    const int x0 = x;
    while (x < area.x1 && columnHasFace(x)) ++x;
    int y0 = area.y1, y1 = area.y0;
    for (int y = area.y0; y < area.y1; ++y)
      for (int column = x0; column < x; ++column)
        if (Face(capture, column, y)) y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    number += ReadDigit(capture, x0, y0, x, y1);
  }
  return number;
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

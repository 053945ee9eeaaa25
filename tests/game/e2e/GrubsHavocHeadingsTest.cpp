// The round's growing headings in French, whose words are the longest of
// the seven languages by the fonts' kerning (the game-over words PARTIE
// TERMINÉE the longest of all; the time-up words TEMPS ÉCOULÉ ! and the
// start word PARTEZ ! as long as the longest), read off the real program's
// captures as a person reads them:
// - a tournament played from the menus with a clock of 4 s: its start word
//   and, after the clock, its game-over words;
// - the versus round of one side with a clock of 5 s: its time-up words.
// Each heading, at every moment it shows, keeps 40 pixels or more of the
// screen clear at each side, at its largest too; at its steady size its
// faces read at 3:1 or more against everything right round them (their
// outline, or the sky where they have none), and the words drawn in the
// plain faces of the fonts read whole, letter by letter.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedText.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"

namespace e2e {
namespace {

constexpr Rgba kWhite{255, 255, 255};
// The game-over words' faces at their peak colour, on their outline.
constexpr Rgba kGameOverFace{255, 220, 255};
constexpr Rgba kGameOverOutline{150, 30, 40};

constexpr int kMargin = 40;

// The first and last columns of the area that hold a pixel within 40 of any
// of the colours; {-1, -1} when none does.
std::pair<int, int> Columns(const Capture& capture, const Area& area, const std::vector<Rgba>& colours) {
  std::pair<int, int> columns{-1, -1};
  for (int x = area.x0; x < area.x1; ++x) {
    bool found = false;
    for (const Rgba& colour : colours) found |= capture.CountNear(Area{x, area.y0, x + 1, area.y1}, colour, 40) > 0;
    if (!found) continue;
    if (columns.first < 0) columns.first = x;
    columns.second = x;
  }
  return columns;
}

// Whether the reading begins with the letters shown (signs such as "!" are
// read as a letter or not at all, so what follows them is not asked for).
bool BeginsAsShown(const std::string& read, const std::string& shown) {
  std::string letters = shown;
  while (!letters.empty() && letters.back() == ' ') letters.pop_back();
  return read.size() >= letters.size() && ReadAsShown(read.substr(0, letters.size()), letters);
}

class GrubsHavocHeadings : public GrubsHavocEndToEnd {
 protected:
  Capture Captured(const std::string& stem, int pass) const {
    Capture capture;
    EXPECT_TRUE(capture.Load(CapturedAt(stem, pass))) << stem << pass;
    return capture;
  }
  // Every capture of the passes whose band shows the heading's faces keeps
  // them `kMargin` pixels or more inside the screen; the widest it shows.
  int ExpectInsideTheScreen(const std::string& stem, const std::vector<int>& passes, const Area& band,
                            const std::vector<Rgba>& colours) {
    int widest = 0;
    for (int pass : passes) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      const auto [x0, x1] = Columns(Captured(stem, pass), band, colours);
      if (x0 < 0) continue;
      EXPECT_GE(x0, kMargin);
      EXPECT_LT(x1, 800 - kMargin);
      widest = std::max(widest, x1 - x0 + 1);
    }
    return widest;
  }
  // The heading's faces at 3:1 or more against what lies right round them
  // and, given its words, the heading read as them.
  void ExpectReadable(const Capture& capture, const Area& band, Rgba face, const char* words = nullptr) {
    if (words) {
      EXPECT_PRED2(BeginsAsShown, ReadTextLine(capture, band, face, 40), ShownLetters(words)) << words;
    }
    const AroundFaces around = ReadAroundFaces(capture, band, face, 40);
    ASSERT_GE(around.faces, 500u) << "the words are shown";
    EXPECT_EQ(around.bandUnderThree, 0u) << "of the " << around.band << " pixels round the faces";
  }
};

std::vector<int> Every(int from, int to, int step) {
  std::vector<int> passes;
  for (int pass = from; pass <= to; pass += step) passes.push_back(pass);
  return passes;
}

TEST_F(GrubsHavocHeadings, TheTournamentsStartWordAndGameOverFitTheScreenAndReadInFrench) {
  // The language list (no save game: French, the locale's), the title, the
  // game type's TOURNAMENT, Countdown and the first character: the round
  // starts at pass 870 with "PARTEZ !", which swells to 3 times its size
  // over 0.5 s and holds its size from 1 s to 1.5 s; the clock of 4 s runs
  // out at pass 1070, and the game-over words show for 6 s, at their peak
  // colours from 1 s to 5 s, held at their largest.
  ASSERT_TRUE(ReplaceInModeFile("countdown.txt", "TIME 60 ", "TIME 4 "));
  const std::string keys = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Down") +
                           Press(10000, "Return") + Press(13000, "Return") + Press(16000, "Return");
  const std::vector<int> start = Every(872, 944, 4), over = Every(1125, 1315, 38);
  std::vector<int> passes = start;
  passes.insert(passes.end(), over.begin(), over.end());
  const RunResult run = RunMenus(keys, passes.back(), {"LANG=fr_FR.UTF-8", CaptureAt("pass", passes)});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  ASSERT_TRUE(Has(run.log, "Countdown_started"));

  // The start word over the sky, below the wall, white without outline;
  // its letters are the bold faces of the first font's outline page, whose
  // strokes meet, so they are not read one by one.
  const Area startBand{0, 180, 800, 290};
  ExpectInsideTheScreen("pass", start, startBand, {kWhite});
  for (int pass : {932, 940}) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    ExpectReadable(Captured("pass", pass), startBand, kWhite);
  }
  // The game-over words across the middle.
  const Area overBand{0, 230, 800, 350};
  const int widest = ExpectInsideTheScreen("pass", over, overBand, {kGameOverFace, kGameOverOutline});
  EXPECT_GE(widest, 600) << "the words at their largest fill the screen between its margins";
  for (int pass : {1163, 1277}) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    ExpectReadable(Captured("pass", pass), overBand, kGameOverFace, "PARTIE TERMIN\xC3\x89" "E");
  }
}

TEST_F(GrubsHavocHeadings, TheTimeUpWordsFitTheScreenAsTheySwellAndReadOnTheirOutlinesInFrench) {
  // The round of one side, nobody at the keys, with a clock of 5 s: time
  // up at pass 252. "TEMPS ÉCOULÉ !" swells to 1.8 times its size over
  // 0.5 s, settles at its size by 1 s and holds it to 3 s.
  ASSERT_TRUE(ReplaceInModeFile("default.txt", "INTERVAL 90000", "INTERVAL 5000"));
  const std::vector<int> passes = Every(255, 345, 3);
  std::vector<std::string> env = Checked(passes.back());
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  env.push_back(CaptureAt("pass", passes));
  env.push_back("LANG=fr_FR.UTF-8");
  const RunResult run = Run(OnePlayerRoundArgs(), env, {"LC_ALL", "LC_MESSAGES"});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);

  const Area band{0, 170, 800, 290};
  const int widest = ExpectInsideTheScreen("pass", passes, band, {kWhite});
  const Capture steady = Captured("pass", 333);
  const auto [x0, x1] = Columns(steady, band, {kWhite});
  ASSERT_GE(x0, 0) << "the words at their size";
  EXPECT_GE(widest, (x1 - x0 + 1) * 3 / 2) << "the swell was seen";
  ExpectReadable(steady, band, kWhite, "TEMPS \xC3\x89" "COUL\xC3\x89 !");
}

}  // namespace
}  // namespace e2e

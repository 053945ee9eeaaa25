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
// The words of a match between two computer players, with a clock of 5 s,
// each in the language whose text is the longest: the round's won word
// over the winner's half (the Polish ZWYCIĘSTWO), the tallies' heading
// over each half (the Spanish BLOQUES DESTRUIDOS), time up's words over
// the screen and the next round's number (the French TEMPS ÉCOULÉ ! and
// MANCHE 2).
// Each keeps 40 pixels or more of its half, or of the screen, clear at each
// side at every captured moment of its swell, its largest too; the seeds
// are ones whose words come in with a clip that leaves their width whole,
// so that their largest shows.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedText.h"
#include "ComputerRound.h"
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
  // them `kMargin` pixels or more inside the band's sides (the screen's, or
  // a half's: faces that run past it show as faces at its side); the
  // widest it shows.
  int ExpectInsideTheScreen(const std::string& stem, const std::vector<int>& passes, const Area& band,
                            const std::vector<Rgba>& colours) {
    int widest = 0;
    for (int pass : passes) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      const auto [x0, x1] = Columns(Captured(stem, pass), band, colours);
      if (x0 < 0) continue;
      EXPECT_GE(x0, band.x0 + kMargin);
      EXPECT_LT(x1, band.x1 - kMargin);
      widest = std::max(widest, x1 - x0 + 1);
    }
    return widest;
  }
  // The width of the faces in the band of one capture; 0 when it shows none.
  int WidthAt(const std::string& stem, int pass, const Area& band, const std::vector<Rgba>& colours) const {
    const auto [x0, x1] = Columns(Captured(stem, pass), band, colours);
    return x0 < 0 ? 0 : x1 - x0 + 1;
  }
  // A match of three rounds between two computer players in the language
  // of the locale, with a clock of 5 s and the seed, drawing only the
  // passes; the first round's winner (0 left, 1 right).
  int PlayMatchCapturing(const char* locale, uint32_t seed, const std::vector<int>& passes) {
    EXPECT_TRUE(ReplaceInModeFile("default.txt", "INTERVAL 90000", "INTERVAL 5000"));
    EXPECT_TRUE(WriteComputerMatchSettings(m_run, 3));
    const fs::path report = m_dir / "report.txt";
    std::vector<std::string> env = ComputerRoundSwitches(passes.back(), seed, report, false);
    env.push_back(CaptureAt("pass", passes));
    env.push_back(std::string("LANG=") + locale);
    const RunResult run = Run(OnePlayerRoundArgs(), env, {"LC_ALL", "LC_MESSAGES"});
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    const std::map<std::string, std::string> rounds = ReadRoundReport(report);
    const auto winner = rounds.find("round.1.winner");
    EXPECT_NE(winner, rounds.end()) << "the first round was won";
    return winner == rounds.end() ? 0 : std::stoi(winner->second);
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

// Time up after 5 s (pass 252) ends the first round with nothing
// destroyed on either side; the first round's winner's ZWYCIĘSTWO comes in
// at pass 256, swells to 1.25 times its size at 0.4 s (pass 276, white),
// settles at its size by 0.8 s (turning cyan and white again) and holds it
// to 3.2 s. Seed 4 brings it in with the clip that grows its height only.
TEST_F(GrubsHavocHeadings, TheWonWordSwellsInsideTheWinnersHalfInPolish) {
  std::vector<int> passes = Every(256, 330, 2);
  passes.push_back(405);
  const int winner = PlayMatchCapturing("pl_PL.UTF-8", 4, passes);
  ASSERT_TRUE(winner == 0 || winner == 1) << winner;

  // The winner's half, over the sky between the tallies and the sea; its
  // faces from white through cyan and back.
  const Area half{winner * 400, 250, winner * 400 + 400, 360};
  const std::vector<Rgba> faces = {Rgba(255, 255, 255), Rgba(190, 255, 255), Rgba(128, 255, 255),
                                   Rgba(64, 255, 255), Rgba(0, 255, 255)};
  const int widest = ExpectInsideTheScreen("pass", passes, half, faces);
  const int steady = WidthAt("pass", 405, half, faces);
  ASSERT_GT(steady, 0) << "the word at its size";
  EXPECT_GE(widest, steady * 6 / 5) << "the swell was seen";
  EXPECT_PRED2(BeginsAsShown, ReadTextLine(Captured("pass", 405), half, kWhite, 40),
               ShownLetters("ZWYCI\xC4\x98STWO"));
}

// The same time up in Spanish: over each half the tallies' heading BLOQUES
// DESTRUIDOS swells to 0.72 times the font's size at 0.5 s (pass 278) and
// settles at 0.63 by 1 s.
TEST_F(GrubsHavocHeadings, TheTalliesHeadingsSwellInsideTheirHalvesInSpanish) {
  const std::vector<int> passes = Every(256, 330, 2);
  PlayMatchCapturing("es_ES.UTF-8", 4, passes);
  for (int side : {0, 1}) {
    SCOPED_TRACE("half " + std::to_string(side));
    const Area half{side * 400, 140, side * 400 + 400, 185};
    const int widest = ExpectInsideTheScreen("pass", passes, half, {kWhite});
    const int steady = WidthAt("pass", passes.back(), half, {kWhite});
    ASSERT_GT(steady, 0) << "the heading at its size";
    EXPECT_GE(widest, steady * 11 / 10) << "the swell was seen";
  }
}

// The same time up in French: TEMPS ÉCOULÉ ! over the middle swells to
// twice the font's size at 0.5 s (pass 278) and settles by 1 s; the wipe
// after 4 s brings the second round, whose MANCHE 2 comes in at pass 480,
// swells to 3 times the font's size at 0.5 s (pass 506, white) and settles
// at twice by 1 s (light blue), in the bold faces of the first font's
// outline page, which are not read one by one. Seed 3 brings the number in
// with the clip that grows its height only.
TEST_F(GrubsHavocHeadings, TimeUpAndTheNextRoundsNumberSwellInsideTheScreenInFrench) {
  const std::vector<int> timeUp = Every(276, 330, 2), number = Every(480, 508, 2);
  std::vector<int> passes = timeUp;
  passes.insert(passes.end(), number.begin(), number.end());
  passes.push_back(550);
  PlayMatchCapturing("fr_FR.UTF-8", 3, passes);

  const Area timeUpBand{0, 70, 800, 140};
  const int timeUpWidest = ExpectInsideTheScreen("pass", timeUp, timeUpBand, {kWhite});
  const int timeUpSteady = WidthAt("pass", timeUp.back(), timeUpBand, {kWhite});
  ASSERT_GT(timeUpSteady, 0) << "time up's words at their size";
  EXPECT_GE(timeUpWidest, timeUpSteady * 6 / 5) << "the swell was seen";

  const Area numberBand{0, 200, 800, 400};
  const std::vector<Rgba> faces = {kWhite, Rgba(210, 239, 255)};
  const int widest = ExpectInsideTheScreen("pass", number, numberBand, faces);
  const int steady = WidthAt("pass", 550, numberBand, faces);
  ASSERT_GT(steady, 0) << "the number at its size";
  EXPECT_GE(widest, steady * 4 / 3) << "the swell was seen";
}

}  // namespace
}  // namespace e2e

// What a person reads in the real program, measured in its captures: each
// text of the menus that stands on a picture of the demo data (the texts'
// colours are the game's own) reaches at least 3:1 contrast, by relative
// luminance, against every colour that shows around it: the result
// screen's names on the winner's rays, the control options' keys on the
// board and its players' headings on their bars, the character screen's
// name tag over the purple sky and the swaying trunk, the title's "DEMO
// VERSION" on the sea, the credits' nickname on its bar and the high-score
// tables' bottom rows on the sea.
// The versus round's last ten seconds, white digits over the wall's blocks
// of every colour, read at 3:1 on their black outlines at every moment.
// And no pixel of the menus' edges shows the clear colour, the sky the game
// clears to, at frame times of 7, 20 and 50 ms, on each screen's first
// visit and when it is returned to by Escape, while the focus moves (the
// view follows it) and the trees sway.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedNumbers.h"
#include "ComputerRound.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"
#include "frontend/ControlMapperButton.h"
#include "frontend/PlayerTag.h"

namespace e2e {
namespace {

using GrubsHavocContrast = GrubsHavocEndToEnd;

// The clear colour (0.17647059, 0.6509804, 1.0).
constexpr Rgba kClearColour{45, 166, 255};


Rgba Colour(const uint8_t* rgba) { return Rgba(rgba[0], rgba[1], rgba[2]); }

// A text found in a capture: its pixels of one colour, and the colours
// beside it.
struct Reading {
  size_t pixels = 0;
  // Around the text: the pixels of the rows it spans, from kSide pixels left
  // of it to kSide right of it, that lie more than kOutline pixels from each
  // of its pixels (its outline and the blended edges left out); the colours
  // that cover a sixth of them or more, each with its share.
  std::vector<std::pair<Rgba, double>> around;
};

constexpr int kSide = 10;
constexpr int kOutline = 3;

Reading Read(const Capture& capture, const Area& area, Rgba colour) {
  Reading reading;
  std::vector<std::pair<int, int>> text;
  int x0 = area.x1, x1 = area.x0, y0 = area.y1, y1 = area.y0;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x)
      if (capture.Near(x, y, colour, 4)) {
        text.push_back({x, y});
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  reading.pixels = text.size();
  if (text.empty()) return reading;
  // Marks every pixel within kOutline of the text's.
  const int w = x1 - x0 + 1 + 2 * kSide, h = y1 - y0 + 1;
  std::vector<char> near(static_cast<size_t>(w) * h, 0);
  for (const auto& [tx, ty] : text)
    for (int y = std::max(y0, ty - kOutline); y <= std::min(y1, ty + kOutline); ++y)
      for (int x = tx - kOutline; x <= tx + kOutline; ++x) near[(y - y0) * w + (x - x0 + kSide)] = 1;
  std::map<uint32_t, size_t> counts;
  size_t total = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0 - kSide; x <= x1 + kSide; ++x) {
      if (near[(y - y0) * w + (x - x0 + kSide)]) continue;
      const Rgba at = capture.At(x, y);
      ++counts[static_cast<uint32_t>(at.r) << 16 | at.g << 8 | at.b];
      ++total;
    }
  for (const auto& [key, count] : counts)
    if (count * 6 >= total)
      reading.around.push_back(
          {Rgba(static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)),
           static_cast<double>(count) / static_cast<double>(total)});
  return reading;
}

// One text of a capture: what it is, its colour (the game's), and the
// area it is looked for in.
struct Text {
  const char* what;
  const char* capture;
  Area area;
  Rgba colour;
};

// Checks each text in its capture of the test's folder.
void ExpectReadable(const fs::path& folder, const std::vector<Text>& texts) {
  for (const Text& text : texts) {
    SCOPED_TRACE(text.what);
    Capture capture;
    ASSERT_TRUE(capture.Load(folder / (std::string(text.capture) + ".png"))) << text.capture;
    const Reading reading = Read(capture, text.area, text.colour);
    ASSERT_GE(reading.pixels, 40u) << "the text is not there";
    ASSERT_FALSE(reading.around.empty());
    for (const auto& [behind, share] : reading.around) {
      EXPECT_GE(ContrastRatio(text.colour, behind), 3.0)
          << "on " << int(behind.r) << ", " << int(behind.g) << ", " << int(behind.b) << " (" << share * 100
          << "% of what is around it): " << ContrastRatio(text.colour, behind);
    }
  }
}

TEST_F(GrubsHavocContrast, EachTextOnAPictureOfTheDemoDataReadsAtThreeToOne) {
  const uint8_t(*players)[4] = ControlMapperButton::kPlayerColours;
  uint8_t goat[4];
  PlayerTag::GetTagColour(7, goat);

  // The menus: the language list (no save game yet), the title, the game
  // type's two-player item, the mode list and the character screen, where
  // player 1 moves left onto the goat. The trees sway over 1.5 s (75
  // passes): the left trunk stands behind the tag's name at passes 975 and
  // 1000 and not at 1025.
  const std::string toTheGoat = Press(2000, "Return") + Press(5000, "Return") + Press(8000, "Down") +
                                Press(11000, "Return") + Press(14000, "Return") + Press(18000, "Left");
  RunResult run = RunMenus(toTheGoat, 1025, {CaptureAt("menus", {240, 975, 1000, 1025})});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  // The title's "DEMO VERSION" (its face and the second colour round it)
  // and the goat's name on player 1's tag.
  ExpectReadable(m_dir, {
      {"DEMO VERSION", "menus240", {300, 560, 500, 595}, Rgba(171, 216, 255)},
      {"DEMO VERSION's face", "menus240", {300, 560, 500, 595}, Rgba(57, 134, 199)},
      {"GOAT on the tag, the trunk behind", "menus975", {30, 140, 110, 180}, Colour(goat)},
      {"GOAT on the tag, the trunk behind", "menus1000", {30, 140, 110, 180}, Colour(goat)},
      {"GOAT on the tag, the trunk away", "menus1025", {30, 140, 110, 180}, Colour(goat)},
  });

  // The options' control options (player 1's keys, then player 2's after
  // Return on the chooser; the focus taken down to the first row before
  // each capture, so that the chooser's heading shows at rest), Escape back
  // to the options and the credits, where the eighth person's nickname
  // rides on its bar.
  const std::string toTheCredits = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Up") +
                                   Press(8000, "Return") + Press(11000, "Down") + Press(11500, "Down") +
                                   Press(12000, "Return") + Press(15000, "Down") + Press(16500, "Up") +
                                   Press(17000, "Return") + Press(18000, "Down") + Press(20000, "Escape") +
                                   Press(23000, "Down") + Press(23500, "Down") + Press(24000, "Down") +
                                   Press(24500, "Return");
  FreshRunFolder();
  run = RunMenus(toTheCredits, 1600, {CaptureAt("options", {800, 950, 1600})});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  ExpectReadable(m_dir, {
      {"player 1's keys on the board", "options800", {400, 285, 560, 445}, Colour(players[0])},
      {"player 2's keys on the board", "options950", {400, 285, 560, 445}, Colour(players[1])},
      {"PLAYER 1 CONTROLS on its bar", "options800", {280, 226, 520, 252}, Colour(players[0])},
      {"PLAYER 2 CONTROLS on its bar", "options950", {280, 226, 520, 252}, Colour(players[1])},
      {"the credits' nickname", "options1600", {250, 280, 550, 320}, Rgba(255, 210, 29)},
  });

  // A match between two computer players and its result screen, 5 s after
  // the round's time ran out, once won by player 1 (seed 1: the red rays)
  // and once by player 2 (seed 3: the blue rays).
  for (const auto& [seed, winner] : {std::pair{"1", "0"}, std::pair{"3", "1"}}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    FreshRunFolder();
    ASSERT_TRUE(WriteComputerRoundSettings(m_run));
    constexpr int kResult = 4980;
    std::vector<std::string> env = Checked(kResult);
    env.push_back(std::string("GRUBSHAVOC_SEED=") + seed);
    env.push_back("GRUBSHAVOC_NO_DRAW=1");
    env.push_back(CaptureAt("result", {kResult}));
    env.push_back("GRUBSHAVOC_ROUND_REPORT=" + (m_dir / "report.txt").string());
    run = Run(OnePlayerRoundArgs(), env);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen 15018"), 1u) << "the match result";
    EXPECT_EQ(ReadRoundReport(m_dir / "report.txt")["round.1.winner"], winner) << "the side that won";
    // The names: the player's colour on the face, the second colour round
    // it.
    ExpectReadable(m_dir, {
        {"player 2's name", "result4980", {520, 360, 740, 420}, Rgba(79, 172, 246)},
        {"player 2's name's face", "result4980", {520, 360, 740, 420}, Colour(players[1])},
        {"player 1's name", "result4980", {60, 360, 280, 420}, Rgba(243, 97, 98)},
        {"player 1's name's face", "result4980", {60, 360, 280, 420}, Colour(players[0])},
    });
  }
}

TEST_F(GrubsHavocContrast, TheHighScoreTablesBottomRowsReadOnTheSea) {
  // A tournament played to its end without a shot: its score of 0 does not
  // reach the table, so the high-score tables show at once (their rows in
  // place by pass 4450). The last table of each column stands on the
  // menus' sea, its three rows ("EMPTY 0") across the crests of the sea's
  // three layers, which the waves move: the rows' gold names are read at
  // three moments.
  const std::string keys = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Down") +
                           Press(10000, "Return") + Press(13000, "Return") + Press(16000, "Return");
  const std::vector<int> passes = {4500, 4550, 4600};
  const RunResult run = RunMenus(keys, passes.back(), {CaptureAt("scores", passes)});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  constexpr Rgba kRowName{255, 178, 0};
  static const char* const kRows[] = {"the left column's last table, row 1", "the right column's last table, row 1",
                                      "the left column's last table, row 2", "the right column's last table, row 2",
                                      "the left column's last table, row 3", "the right column's last table, row 3"};
  for (int pass : passes) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    const std::string capture = "scores" + std::to_string(pass);
    std::vector<Text> rows;
    for (int row = 0; row < 3; ++row) {
      const int y = 505 + 25 * row;
      rows.push_back({kRows[2 * row], capture.c_str(), {100, y, 185, y + 25}, kRowName});
      rows.push_back({kRows[2 * row + 1], capture.c_str(), {535, y, 615, y + 25}, kRowName});
    }
    ExpectReadable(m_dir, rows);
  }
}


TEST_F(GrubsHavocContrast, TheVersusRoundsLastTenSecondsReadOnTheirOutlinesOverAnyBlock) {
  // A round between two computer players (seed 1): its last ten seconds
  // run from pass 4002 to time up at 4502, a tick every 50 passes. Every
  // half second, just after each tick and half-way to the next, and just
  // before time up, the white digits at the top read at 3:1 or more on
  // what lies right round them, their black outline, whichever block
  // stands behind; and at some of those moments a light block (under 3:1
  // against white: orange here) covers a twentieth of what lies beyond
  // the outline, so the outline is what parts the digits from it.
  std::vector<int> passes;
  for (int pass = 4006; pass < 4500; pass += 25) passes.push_back(pass);
  passes.push_back(4497);
  PlayComputerRoundCapturing(1, "round", passes);
  bool overLightBlock = false;
  for (int pass : passes) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    Capture frame;
    ASSERT_TRUE(frame.Load(CapturedAt("round", pass)));
    const AroundFaces around = ReadAroundFaces(frame, kClockSeconds, kDigitFace, 60);
    ASSERT_GE(around.faces, 100u) << "the seconds are shown";
    EXPECT_EQ(around.bandUnderThree, 0u) << "of the " << around.band << " pixels round the digits";
    overLightBlock |= around.beyondUnderThree * 20 >= around.beyond;
  }
  EXPECT_TRUE(overLightBlock) << "no moment shows the digits over a light block";
}

// The menus at one frame time a test (the virtual clock's milliseconds a
// frame), so that the runs go side by side.
class GrubsHavocMenuEdges : public GrubsHavocEndToEnd, public ::testing::WithParamInterface<int> {};

// The menus' view rises and falls with the focused item and turns to keep
// looking at the centre, over frames of the frame time; the trees sway over
// 1.5 s. At no moment does a pixel of the view's edges show the clear
// colour, the sky the game clears to; the backdrop's purple shows there.
TEST_P(GrubsHavocMenuEdges, NoEdgePixelOfTheMenusShowsTheClearColourAsTheFocusMovesAndTheTreesSway) {
  const int frameMs = GetParam();
  // Each screen on its first visit and when returned to by Escape, its
  // focus taken to its highest and lowest items (700 ms at each): the
  // language list (no save game yet: the first screen; the next language
  // and back to English), the title, the game type (down to OPTIONS), GAME
  // OPTIONS (BACK, then down to CONTROL OPTIONS), CONTROL OPTIONS (ACCEPT
  // and the scheme's chooser), Escape to GAME OPTIONS (on to LANGUAGE), the
  // language list again, Escape to GAME OPTIONS, Escape to the game type
  // (OPTIONS and CAMPAIGN), Escape to the title. A frame every 350 ms:
  // every focus is seen at least once 350 ms or more after it moved.
  const std::string keys =
      Press(1200, "Right") + Press(1900, "Left") + Press(2600, "Return") + Press(4200, "Return") +
      Press(6000, "Down") + Press(6700, "Down") + Press(7400, "Down") + Press(8100, "Down") + Press(8800, "Return") +
      Press(10800, "Up") + Press(11500, "Down") + Press(12200, "Down") + Press(12900, "Down") +
      Press(13600, "Return") + Press(15600, "Up") + Press(16300, "Down") + Press(17000, "Escape") +
      Press(19000, "Up") + Press(19700, "Down") + Press(20400, "Up") + Press(21100, "Up") + Press(21800, "Return") +
      Press(23800, "Right") + Press(24500, "Left") + Press(25200, "Escape") + Press(27200, "Escape") +
      Press(29200, "Up") + Press(29900, "Down") + Press(30600, "Escape");
  constexpr int kEndMs = 33000, kEveryMs = 350;
  std::vector<int> passes;
  for (int ms = kEveryMs; ms <= kEndMs; ms += kEveryMs) passes.push_back(ms / frameMs);
  const RunResult run = RunMenus(keys, kEndMs / frameMs,
                                 {"GRUBSHAVOC_CLOCK=virtual:" + std::to_string(frameMs), CaptureAt("edge", passes)});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  // The screens in the order the keys lead to them.
  size_t line = 0;
  for (int screen : {15096, 15005, 15007, 15008, 15011, 15008, 15096, 15008, 15007, 15005}) {
    line = FindStartingWith(run.log, "Front End Task : building screen " + std::to_string(screen), line);
    ASSERT_LT(line, run.log.size()) << "screen " << screen << " in its turn";
    ++line;
  }
  for (int pass : passes) {
    SCOPED_TRACE("pass " + std::to_string(pass) + " (" + std::to_string(pass * frameMs) + " ms)");
    Capture capture;
    ASSERT_TRUE(capture.Load(CapturedAt("edge", pass)));
    const int w = capture.Width(), h = capture.Height();
    ASSERT_EQ(w, 800);
    size_t clear = 0, backdrop = 0;
    for (const Area& edge : {Area{0, 0, w, 1}, Area{0, h - 1, w, h}, Area{0, 0, 1, h}, Area{w - 1, 0, w, h}}) {
      clear += capture.CountNear(edge, kClearColour, 12);
      backdrop += capture.CountNear(edge, kMenuBackgroundColour, 4);
    }
    EXPECT_EQ(clear, 0u) << "edge pixels of the clear colour";
    EXPECT_GE(backdrop, 20u) << "edge pixels of the backdrop";
  }
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, GrubsHavocMenuEdges, ::testing::Values(7, 20, 50),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "ms";
                         });

}  // namespace
}  // namespace e2e

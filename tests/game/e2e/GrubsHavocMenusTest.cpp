// The real program's menus driven by scripted keys (player 1's arrows and
// Return, at least 3 s apart so that every screen has arrived), in a fresh
// copy of the run folder under an English locale: the first run changes an
// option, which the game saves at once, and the second run, in the same
// folder, goes from the title through the game type, the mode list and the
// character screen into a game. Another pair of runs chooses one round per
// match on the game settings screen, reached from the title through the
// options, and then plays a match between two computer players: it ends
// after one round. The volume bars read as levels (the level's bars bright),
// and the options screen shows its focused entry wherever Escape led back
// to it from. Player 1's fire moved to Space in CONTROL OPTIONS chooses in
// the menus, sails on the campaign map (whose keys line names it) and fires
// in the round. Where only some frames are looked at, only they are drawn.
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ComputerRound.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"
#include "frontend/Slider.h"
#include "frontend/TextButton.h"
#include "tasks/GameDataStore.h"

namespace e2e {
namespace {

using GrubsHavocMenus = GrubsHavocEndToEnd;

const std::vector<std::string> kMenuArgs = {"/WIN", "/NOLOGO", "/NOSOUND"};

constexpr const char* kBuilding = "Front End Task : building screen ";
constexpr const char* kGameStart = "Front End Task : starting game of type 2";

// The screens the run built, in order.
std::vector<int> ScreensBuilt(const RunResult& run) {
  std::vector<int> screens;
  for (const std::string& line : run.log) {
    if (line.rfind(kBuilding, 0) == 0) screens.push_back(std::stoi(line.substr(std::string(kBuilding).size())));
  }
  return screens;
}


// The run's settings: checked and captured, the input script, and a locale
// whose language is English.
std::vector<std::string> MenuSettings(std::vector<std::string> env, const std::string& input) {
  env.push_back(input);
  env.push_back("LANG=en_GB.UTF-8");
  return env;
}

const std::vector<std::string> kOtherLocales = {"LC_ALL", "LC_MESSAGES"};

// The settings with drawing off but for the passes captured, each into its
// file.
std::vector<std::string> DrawnOnlyAt(std::vector<std::string> env,
                                     const std::vector<std::pair<int, fs::path>>& captures) {
  std::string list;
  for (const auto& [pass, path] : captures)
    list += (list.empty() ? "" : ",") + std::to_string(pass) + ":" + path.string();
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  env.push_back("GRUBSHAVOC_CAPTURE_AT=" + list);
  return env;
}

TEST_F(GrubsHavocMenus, AnOptionChangedIsSavedAndTheNextRunStartsAGameFromTheMenus) {
  // Run 1: the language list (no save game yet), the title, the game type
  // screen up to the options, down to the sound options, down to the music
  // slider and one step left.
  const std::string changeMusic = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Up") +
                                  Press(10000, "Return") + Press(13000, "Down") + Press(16000, "Return") +
                                  Press(19000, "Down") + Press(22000, "Left");
  // Drawn are only the frames captured: the music slider focused at its
  // saved level (5) and, at the end, after the step.
  const fs::path atFive = m_dir / "music5.png";
  RunResult run = Run(kMenuArgs,
                      MenuSettings(DrawnOnlyAt(Checked(1150), {{1090, atFive}, {1150, CapturePath()}}),
                                   InputScript(changeMusic)),
                      kOtherLocales);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  // The language list takes its key although no logo ran before it.
  EXPECT_EQ(ScreensBuilt(run), (std::vector<int>{15096, 15005, 15007, 15008, 15009}));

  // The slider's step was saved at once; so was the language the list
  // showed first, English under this locale.
  {
    GameDataStore save;
    ASSERT_TRUE(save.Load((m_run / "demo" / "data" / "GameSave.dat").c_str(), true));
    int music = -1, language = -1;
    EXPECT_TRUE(save.GetInt(8000010, &music));
    EXPECT_EQ(music, 4);
    EXPECT_TRUE(save.GetInt(99, &language));
    EXPECT_EQ(language, 1);
  }

  // The music slider has focus (its bars drawn 1.4 times as large, 33
  // pixels apart from x 421, each taller than the one before, all through
  // the row y 320): the bars of the level are bright, the others dark. At
  // 5 all five are bright; after one step left the fifth is dark.
  const Rgba dark(Slider::kDarkBar[0], Slider::kDarkBar[1], Slider::kDarkBar[2]);
  const Rgba bright(Slider::kBrightBar[0], Slider::kBrightBar[1], Slider::kBrightBar[2]);
  Capture capture;
  for (const auto& [path, level] : {std::pair{atFive, 5}, std::pair{CapturePath(), 4}}) {
    SCOPED_TRACE("music at " + std::to_string(level));
    ASSERT_TRUE(capture.Load(path));
    for (int bar = 0; bar < 5; ++bar) {
      const int x = 421 + 33 * bar + 18;
      const Rgba at = capture.At(x, 320);
      EXPECT_TRUE(capture.Near(x, 320, bar < level ? bright : dark, 2))
          << "bar " << bar << ": " << int(at.r) << ", " << int(at.g) << ", " << int(at.b);
    }
  }

  // Run 2, in the same folder: the title first (the save was loaded), the
  // two-player game type (the second item), the first mode of the list and
  // player 1's fire on the first character.
  const std::string startGame = Press(1000, "Return") + Press(4000, "Down") + Press(7000, "Return") +
                                Press(10000, "Return") + Press(13000, "Return");
  run = Run(kMenuArgs, MenuSettings(DrawnOnlyAt(Checked(975), {{975, CapturePath()}}), InputScript(startGame)),
            kOtherLocales);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  EXPECT_EQ(ScreensBuilt(run), (std::vector<int>{15005, 15007, 15062, 15013}));
  EXPECT_EQ(CountStartingWith(run.log, kGameStart), 1u);
  EXPECT_EQ(CountStartingWith(run.log, "*** Front End Task : front-end section(s)"), 0u);
  // The menus' sections (3 and 6) emptied before the game started; the
  // play's sections load after it, and no menu section comes back.
  const size_t start = FindStartingWith(run.log, kGameStart);
  ASSERT_LT(start, run.log.size());
  EXPECT_LT(FindStartingWith(run.log, "Unloading Section : 3"), start);
  EXPECT_LT(FindStartingWith(run.log, "Loading Section : ", start), run.log.size());
  EXPECT_EQ(FindStartingWith(run.log, "Loading Section : 3", start), run.log.size());
  EXPECT_EQ(FindStartingWith(run.log, "Loading Section : 6", start), run.log.size());
  EXPECT_LT(start, FindStartingWith(run.log, "MSG_START_GAME", start));

  // 5 s into the game: the game's backdrop, not the menus' background.
  ASSERT_TRUE(capture.Load(CapturePath()));
  for (const auto& [x, y] : {std::pair{700, 200}, std::pair{600, 250}}) {
    EXPECT_TRUE(capture.Near(x, y, kGameBackdropColour, 2)) << x << ", " << y;
    EXPECT_FALSE(capture.Near(x, y, kMenuBackgroundColour, 30)) << x << ", " << y;
  }
}

TEST_F(GrubsHavocMenus, OneRoundChosenOnTheGameSettingsScreenMakesTheNextMatchOneRound) {
  // The language list (no save game yet) leads to the title; from there
  // Return, Down to Options (the last of the game type's five items),
  // Return, Return on the game settings item (the options' first), and
  // Left on the rounds chooser: from 3 to 1.
  const std::string chooseOneRound = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Down") +
                                     Press(7500, "Down") + Press(8000, "Down") + Press(8500, "Down") +
                                     Press(11000, "Return") + Press(14000, "Return") + Press(17000, "Left");
  // The menus run the same without drawing, only faster.
  std::vector<std::string> menus = Checked(900);
  menus.push_back("GRUBSHAVOC_NO_DRAW=1");
  RunResult run = Run(kMenuArgs, MenuSettings(menus, InputScript(chooseOneRound)), kOtherLocales);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  EXPECT_EQ(ScreensBuilt(run), (std::vector<int>{15096, 15005, 15007, 15008, 15089}));
  {
    GameDataStore save;
    ASSERT_TRUE(save.Load((m_run / "demo" / "data" / "GameSave.dat").c_str(), true));
    int rounds = -1;
    EXPECT_TRUE(save.GetInt(1000202, &rounds));
    EXPECT_EQ(rounds, 1) << "saved at once";
  }

  // The next match, in the same folder: two computer players, the tuning
  // asking for three rounds; the save's one round wins, so the match (and
  // the run) ends after its first round.
  ASSERT_TRUE(WriteComputerMatchSettings(m_run, 3));
  const fs::path reportFile = m_dir / "report.txt";
  run = Run(OnePlayerRoundArgs(), ComputerRoundSwitches(kComputerRoundFrames, 1, reportFile, false));
  ASSERT_EQ(run.exitCode, 0) << "the match ended before the frame limit: " << run.errors;
  ExpectCleanRun(run);
  const std::map<std::string, std::string> report = ReadRoundReport(reportFile);
  EXPECT_EQ(report.count("round.1.winner"), 1u);
  EXPECT_EQ(report.count("round.2.winner"), 0u) << "one round made the match";
}

// The options screen's entries, from the first (the game settings) to the
// last (back): bands of rows that hold each caption, pulsed or not.
constexpr Area kOptionEntries[] = {{150, 191, 650, 235}, {150, 243, 650, 287}, {150, 293, 650, 337},
                                   {150, 345, 650, 389}, {150, 395, 650, 439}, {150, 498, 650, 542}};

// The face pixels of a caption in the band: at the resting colour, and lit
// (the focus colour or paler, up to white, which only the focused entry
// shows: its pulse runs from the focus colour to white and back).
struct CaptionFace {
  size_t resting = 0;
  size_t lit = 0;
};

CaptionFace FaceOf(const Capture& capture, const Area& band) {
  const uint8_t* focus = TextButton::kFocusColour;
  CaptionFace face;
  face.resting = capture.CountNear(
      band, Rgba(TextButton::kNormalColour[0], TextButton::kNormalColour[1], TextButton::kNormalColour[2]), 3);
  for (int y = band.y0; y < band.y1; ++y) {
    for (int x = band.x0; x < band.x1; ++x) {
      const Rgba at = capture.At(x, y);
      face.lit += at.r >= focus[0] - 3 && at.g >= focus[1] - 3 && at.b >= focus[2] - 3;
    }
  }
  return face;
}

TEST_F(GrubsHavocMenus, TheOptionsShowTheirFocusedEntryAfterEscapeFromTheSoundAndTheControlOptions) {
  // The language list (no save game yet), the title, the game type up to
  // the options; Down to the sound options, Return, Escape; then Down twice
  // to the control options, Return, Escape. Each way back ends on the
  // options with the first entry focused, as when the screen was first
  // built.
  const std::string keys = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Up") +
                           Press(10000, "Return") + Press(13000, "Down") + Press(16000, "Return") +
                           Press(19000, "Escape") + Press(23000, "Down") + Press(23500, "Down") +
                           Press(26000, "Return") + Press(29000, "Escape");
  // Five frames over one whole pulse (1.4 s, 70 passes) after each way
  // back, from 2.6 s after the Escape on: the focused caption swells from
  // its resting size to about 1.4 times that and back, and one of the frames
  // falls near its smallest, where only its paler face tells it apart.
  constexpr int kAfterSound = 1080, kAfterControls = 1580, kApart = 14, kFrames = 5;
  std::vector<std::pair<int, fs::path>> frames;
  for (int start : {kAfterSound, kAfterControls})
    for (int k = 0; k < kFrames; ++k)
      frames.emplace_back(start + k * kApart, m_dir / ("options" + std::to_string(start + k * kApart) + ".png"));
  const RunResult run = Run(
      kMenuArgs, MenuSettings(DrawnOnlyAt(Checked(kAfterControls + kFrames * kApart), frames), InputScript(keys)),
      kOtherLocales);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  EXPECT_EQ(ScreensBuilt(run), (std::vector<int>{15096, 15005, 15007, 15008, 15009, 15008, 15011, 15008}));

  for (const auto& [pass, path] : frames) {
    SCOPED_TRACE((pass < kAfterControls ? "after the sound options, pass " : "after the control options, pass ") +
                 std::to_string(pass));
    Capture capture;
    ASSERT_TRUE(capture.Load(path));
    for (size_t entry = 0; entry < std::size(kOptionEntries); ++entry) {
      const CaptionFace face = FaceOf(capture, kOptionEntries[entry]);
      if (entry == 0) {
        EXPECT_GE(face.lit, 200u) << "the focused entry lights up";
        EXPECT_LT(face.resting, 20u) << "the focused entry is not at rest";
      } else {
        EXPECT_LT(face.lit, 20u) << "entry " << entry << " lights up";
        EXPECT_GE(face.resting, 150u) << "entry " << entry << " is not at rest";
      }
    }
  }
}

// The pixels of the area where two captures differ (by more than 30 in a
// channel).
size_t Differing(const Capture& a, const Capture& b, const Area& area) {
  size_t count = 0;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      const Rgba p = a.At(x, y), q = b.At(x, y);
      count += std::abs(p.r - q.r) > 30 || std::abs(p.g - q.g) > 30 || std::abs(p.b - q.b) > 30;
    }
  return count;
}

// The campaign map's keys line: its first part (the direction keys and
// CHOOSE A ROUTE) and its second (the fire key and SAIL); the boat on the
// start node (its hull's colour).
constexpr Area kMapRouteKeys{60, 552, 460, 585};
constexpr Area kMapSailKey{470, 552, 615, 585};
constexpr Area kMapStartNode{70, 495, 135, 545};
constexpr Rgba kHull{170, 110, 50};

// The menus take the players' keys: player 1's fire moved from Return to
// Space in CONTROL OPTIONS, as a person does it (down to FIRE, Return,
// Space, then down to ACCEPT and Return: the menus' own keys lead there
// after a change), is kept in the save game; then Return chooses nothing
// on GAME TYPE and Space chooses, the character screen takes Space, the
// campaign map's bottom line names the fire key as it is bound (its part
// differs from the line of the keys as shipped, the rest is the same) and
// Space sails. The next run's round, from the same save game, fires on
// Space and not on Return.
TEST_F(GrubsHavocMenus, PlayerOnesFireMovedToSpaceChoosesInTheMenusSailsOnTheMapAndFires) {
  // The map with the keys as shipped, from a fresh folder: the language
  // list, the title, CAMPAIGN and the first character, all with Return.
  RunResult run = RunMenus(Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Return") +
                               Press(10000, "Return"),
                           660, {CaptureAt("shipped", {650})});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ASSERT_EQ(ScreensBuilt(run), (std::vector<int>{15096, 15005, 15007, 15013, 15060}));
  Capture asShipped;
  ASSERT_TRUE(asShipped.Load(CapturedAt("shipped", 650)));

  FreshRunFolder();
  const std::string keys =
      Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Up") + Press(10000, "Return") +
      Press(13000, "Down") + Press(13500, "Down") + Press(16000, "Return") +  // CONTROL OPTIONS
      Press(19000, "Down") + Press(19500, "Down") + Press(20000, "Down") + Press(20500, "Down") +
      Press(21000, "Down") + Press(22000, "Return") + Press(24000, "Space") +  // FIRE is Space
      Press(26000, "Down") + Press(26500, "Down") + Press(27000, "Down") + Press(28000, "Return") +  // ACCEPT
      Press(31000, "Escape") +                                                // GAME TYPE
      Press(35000, "Return") + Press(38000, "Space") + Press(41000, "Space") +  // the map
      Press(47000, "Space");                                                  // sail
  run = RunMenus(keys, 2460, {CaptureAt("map", {2300, 2450})});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  EXPECT_EQ(ScreensBuilt(run), (std::vector<int>{15096, 15005, 15007, 15008, 15011, 15008, 15007, 15013, 15060}));
  // Return at 35 s chose nothing: Space did, at 38 s.
  EXPECT_GE(TimeOf(m_run, std::string(kBuilding) + "15013"), 38000);
  {
    GameDataStore save;
    ASSERT_TRUE(save.Load((m_run / "demo" / "data" / "GameSave.dat").c_str(), true));
    EXPECT_EQ(save.GetControlBinding(5000).input.objectIndex, 57) << "fire pressed";
    EXPECT_EQ(save.GetControlBinding(5001).input.objectIndex, 57) << "fire released";
  }
  Capture before, after;
  ASSERT_TRUE(before.Load(CapturedAt("map", 2300)));
  ASSERT_TRUE(after.Load(CapturedAt("map", 2450)));
  EXPECT_GE(before.CountNear(kMapSailKey, Rgba(255, 255, 255), 0), 100u) << "the fire key's part is shown";
  EXPECT_GE(Differing(before, asShipped, kMapSailKey), 100u) << "and names another key than as shipped";
  EXPECT_LE(Differing(before, asShipped, kMapRouteKeys), 10u) << "the direction keys are as shipped";
  EXPECT_GE(before.Count(kMapStartNode, kHull), 100u) << "the boat on its node";
  EXPECT_EQ(after.Count(kMapStartNode, kHull), 0u) << "the boat sailed";

  // The round, from the save game, without the menus: three presses of
  // Space fire three shots; two of Return, later, fire none.
  std::string round;
  for (int at : {4000, 7000, 10000}) round += Press(at, "Space");
  for (int at : {13000, 16000}) round += Press(at, "Return");
  std::vector<std::string> env = Checked(1000);
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  env.push_back("GRUBSHAVOC_ROUND_REPORT=" + (m_dir / "report.txt").string());
  env.push_back(InputScript(round));
  run = Run(OnePlayerRoundArgs(), env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  EXPECT_EQ(ReadRoundReport(m_dir / "report.txt")["side.0.shots"], "3");
}

}  // namespace
}  // namespace e2e

// The display toggle (Alt+Return) and the screenshot key (Ctrl+G with
// /ENABLEDEBUGKEYS) in the real program, headless: the keys work after two
// toggles as before them (the one-player round fires as many shots, the
// menus take Return), the Return of Alt+Return reaches neither the menus
// nor the first player's fire, and a screenshot is the window's 800 x 600
// picture in a window and in full screen.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"

namespace e2e {
namespace {

using GrubsHavocDisplay = GrubsHavocEndToEnd;

constexpr const char* kBuilding = "Front End Task : building screen ";


// `key` pressed for 100 ms while `modifier` is held, from `ms` to ms + 200.
std::string Chord(int ms, const char* modifier, const char* key) {
  return std::to_string(ms) + " key down " + modifier + "\n" + Press(ms + 50, key) + std::to_string(ms + 200) +
         " key up " + modifier + "\n";
}

// The round's shots of the first player: eight presses of his fire
// (Return), 3 s apart so that each finds the weapon ready (the shot
// straight up falls back on the boat), after
// `before` (Alt+Return twice, or nothing); drawing off.
class ShotsTest : public GrubsHavocDisplay {
 protected:
  long Shots(const std::string& before) {
    std::string script = before;
    for (int i = 0; i < 8; ++i) script += Press(4000 + 3000 * i, "Return");
    std::vector<std::string> env = Checked(kFrames);
    env.push_back("GRUBSHAVOC_NO_DRAW=1");
    env.push_back("GRUBSHAVOC_ROUND_REPORT=" + (m_dir / "report.txt").string());
    env.push_back(InputScript(script));
    const RunResult run = Run(OnePlayerRoundArgs(), env);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    m_toggles = CountStartingWith(run.log, "Toggle");
    const auto report = ReadRoundReport(m_dir / "report.txt");
    const auto shots = report.find("side.0.shots");
    return shots == report.end() ? -1 : std::stol(shots->second);
  }

  static constexpr int kFrames = 1600;  // 32 s: the last press at 25 s
  size_t m_toggles = 0;
};

TEST_F(ShotsTest, AfterTwoDisplayTogglesTheRoundFiresAsManyShotsAsWithout) {
  const long plain = Shots("");
  EXPECT_EQ(plain, 8);
  EXPECT_EQ(m_toggles, 0u);
  // To full screen and back before the presses; the toggles' own Return
  // fires nothing.
  FreshRunFolder();
  EXPECT_EQ(Shots(Chord(2000, "Left Alt", "Return") + Chord(3000, "Right Alt", "Return")), plain);
  EXPECT_EQ(m_toggles, 2u);
}

TEST_F(GrubsHavocDisplay, AltReturnOnTheTitleTogglesTheDisplayAndLeavesTheScreen) {
  // The language list (no save game yet), Return to the title, Alt+Return
  // there, then Return: the game type screen comes only with that Return.
  const std::string script = Press(1000, "Return") + Chord(4000, "Left Alt", "Return") + Press(8000, "Return");
  std::vector<std::string> env = Checked(500);
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  env.push_back(InputScript(script));
  env.push_back("LANG=en_GB.UTF-8");
  const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, env, {"LC_ALL", "LC_MESSAGES"});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  std::vector<std::string> screens;
  for (const std::string& line : run.log)
    if (line.rfind(kBuilding, 0) == 0) screens.push_back(line.substr(std::string(kBuilding).size()));
  EXPECT_EQ(screens, (std::vector<std::string>{"15096", "15005", "15007"}));
  EXPECT_EQ(CountStartingWith(run.log, "Toggle"), 1u);
  EXPECT_GE(TimeOf(m_run, "Toggle"), 4000);
  EXPECT_GE(TimeOf(m_run, std::string(kBuilding) + "15007"), 8000);
}

// Ctrl+G a second into the one-player round: the screenshot is the window's
// picture at 800 x 600, the game's backdrop and sea where the frame has
// them, windowed (/WIN) and in full screen (the game's default), where the
// screen shows the picture stretched.
TEST_F(GrubsHavocDisplay, AScreenshotIsTheWindowsPictureInAWindowAndInFullScreen) {
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    FreshRunFolder();
    std::vector<std::string> args = {"/NOLOGO", "/NOFEND", "/NOSOUND", "/ENABLEDEBUGKEYS"};
    if (windowed) args.push_back("/WIN");
    std::vector<std::string> env = Checked(75);
    env.push_back(InputScript(Chord(1000, "Left Ctrl", "G")));
    const RunResult run = Run(args, env);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    EXPECT_TRUE(Has(run.log, "Screenshot saved : Screen000.bmp (800 x 600)"));
    Capture shot;
    ASSERT_TRUE(shot.LoadBmp(m_run / "Screen000.bmp"));
    EXPECT_EQ(shot.Width(), 800);
    EXPECT_EQ(shot.Height(), 600);
    for (const auto& [x, y, colour, tolerance] :
         {std::tuple{600, 150, kGameBackdropColour, 2}, std::tuple{700, 300, kGameBackdropColour, 2},
          std::tuple{400, 500, kWaterBody, 8}}) {
      const Rgba at = shot.At(x, y);
      EXPECT_TRUE(shot.Near(x, y, colour, tolerance))
          << x << ", " << y << ": " << int(at.r) << ", " << int(at.g) << ", " << int(at.b);
    }
  }
}

}  // namespace
}  // namespace e2e

// The command line: the word holder's quoting rules, and the option table
// from words to start-up settings and log lines (case, quoted words, words
// that are not options, values as bytes, later options overriding earlier
// ones, a value missing at the end or refused, the refused /OGL and the
// 2D-only /3DW).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ZuvLog.h"
#include "ZuvLogCapture.h"
#include "app/CommandLineArgs.h"
#include "app/GameApp.h"
#include "app/GameMain.h"
#include "app/GameSwitches.h"
#include "frontend/Fonts.h"

namespace {

// Copies each parsed word's text into a vector of strings in index order, so one EXPECT_EQ
// compares a whole parse and a failure prints every word.
std::vector<std::string> Words(const CommandLineArgs& args) {
  std::vector<std::string> words;
  for (int i = 0; i < args.GetCount(); ++i) words.emplace_back(args.Get(i).GetText());
  return words;
}

TEST(CommandLineArgs, ParseSplitsAtBlanksAndKeepsQuotedWordsWhole) {
  // Each case pairs a raw line with the exact words Parse must leave. Traced: "\"\" x \"\"" gives
  // only "x", so an empty quoted pair adds no word. "ab\"cd ef" keeps a quote in the middle of a
  // word as a plain character. "\"x\"y" ends the quoted word at its closing quote with no blank
  // needed. An unclosed quote runs to the end of the line.
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"/WIN /W 640", {"/WIN", "/W", "640"}},
      {"  /a\t/b  ", {"/a", "/b"}},
      {"\"/W\" 640", {"/W", "640"}},
      {"\"a quoted word\" next", {"a quoted word", "next"}},
      {"\"\" x \"\"", {"x"}},
      {"ab\"cd ef", {"ab\"cd", "ef"}},
      {"\"open to the end", {"open to the end"}},
      {"\"x\"y", {"x", "y"}},
  };
  for (const auto& c : cases) {
    CommandLineArgs args;
    // Loads a leftover word first, so each case also proves that Parse drops earlier words instead
    // of adding to them; the temporary vector lives to the end of this statement, which covers the
    // call.
    args.SetFromArgv(1, const_cast<char**>(std::vector<const char*>{"old"}.data()));
    // Parse answers 0 for every case, blank and empty lines included.
    EXPECT_EQ(args.Parse(c.line), 0);
    EXPECT_EQ(Words(args), c.words) << "'" << c.line << "'";
  }
  CommandLineArgs args;
  // A null line is accepted like an empty one: answer 0 and no words.
  EXPECT_EQ(args.Parse(nullptr), 0);
  EXPECT_EQ(args.GetCount(), 0);
}

TEST(CommandLineArgs, SetFromArgvTakesTheWordsAsTheShellSplitThem) {
  const char* argv[] = {"/W", "a word with blanks", "\"quoted\""};
  CommandLineArgs args;
  // These parsed words must be replaced, not kept, by the three argv words below.
  args.Parse("/old /words");
  EXPECT_EQ(args.SetFromArgv(3, const_cast<char**>(argv)), 0);
  // Unlike Parse, SetFromArgv strips no quotes and splits nothing: the blanks and the quote
  // characters stay in the words.
  EXPECT_EQ(Words(args), (std::vector<std::string>{"/W", "a word with blanks", "\"quoted\""}));
  // A count of 0 with a null argv empties the holder.
  args.SetFromArgv(0, nullptr);
  EXPECT_EQ(args.GetCount(), 0);
  // No holder is registered program-wide when the test starts; the null set at the end puts that
  // back, since a pointer to this local would dangle once the test returns.
  EXPECT_EQ(GetCommandLineArgs(), nullptr);
  SetCommandLineArgs(&args);
  EXPECT_EQ(GetCommandLineArgs(), &args);
  SetCommandLineArgs(nullptr);
}

// One command line: the settings it must give and the lines between the
// two frame lines ("Command line options:", "End of Command Line Options").
struct OptionCase {
  // The text handed to Parse.
  const char* line;
  // Asserts on the app and on the engine-variables flag once the options have been applied.
  std::function<void(const GameApp&, bool setEngineVariables)> check;
  // The expected log lines, in order, without the two frame lines.
  std::vector<std::string> lines;
};

class CommandLineOptions : public ::testing::Test {
 protected:
  // Saved because every case sets its own debug output mask.
  void SetUp() override { m_mask = ZuvGetDebugOutEnableMask(); }
  // Puts back the mask and clears the program-wide globals the options write; a new GameApp per
  // case does not reset them, so without this one case's /SHOWAI or /3DW would carry into the
  // next.
  void TearDown() override {
    ZuvSetDebugOutEnableMask(m_mask);
    for (uint8_t& flag : g_AiDisplayFlags) flag = 0;
    g_ShowCharacterRadius = g_ShowBoatRadius = 0;
    g_WaterMode = 0;
    g_CheckText = false;
  }

 private:
  uint32_t m_mask = 0;
};

// The start defaults, then the options of one command line; what they
// wrote on standard error.
std::string ApplyLine(GameApp& app, bool& vars, const char* line) {
  // The defaults come first so each case starts from the settings the empty line shows: 800 by
  // 600, 16 bits, full screen, engine variables on.
  SetStartDefaults(app, vars);
  CommandLineArgs args;
  args.Parse(line);
  ::testing::internal::CaptureStderr();
  // Only applying the options runs inside the capture, so the returned text is what they alone
  // wrote on standard error.
  ApplyCommandLineOptions(app, args, vars);
  return ::testing::internal::GetCapturedStderr();
}

// True when every entry of g_AiDisplayFlags equals value.
bool AllAiDisplays(uint8_t value) {
  for (uint8_t flag : g_AiDisplayFlags)
    if (flag != value) return false;
  return true;
}

TEST_F(CommandLineOptions, EachLineGivesItsSettingsAndLogLines) {
  const OptionCase cases[] = {
      {"",
       [](const GameApp& app, bool vars) {
         // Renderer kind 1 is the one that both /D3D and the refused /OGL leave in place.
         EXPECT_EQ(app.m_RendererKind, 1);
         EXPECT_EQ(app.m_FullScreen, 1);
         EXPECT_EQ(app.m_ScreenWidth, 800);
         EXPECT_EQ(app.m_ScreenHeight, 600);
         EXPECT_EQ(app.m_MinBitsPerPixel, 16);
         EXPECT_EQ(app.m_MaxBitsPerPixel, 16);
         EXPECT_EQ(app.m_NoSound, 0);
         EXPECT_EQ(app.m_MusicOn, 1);
         EXPECT_EQ(app.m_FrontEndOn, 1);
         EXPECT_EQ(app.m_LogosOn, 1);
         EXPECT_EQ(app.m_NoHardwareTnL, 0);
         // SetStartDefaults sets the flag even though the caller passed false.
         EXPECT_TRUE(vars);
         EXPECT_TRUE(AllAiDisplays(0));
       },
       {}},
      {"/win \"/W\" 640 /h 480",
       [](const GameApp& app, bool) {
         // Names match without regard to case, and the quoted "/W" counts as the option once Parse
         // has dropped its quotes.
         EXPECT_EQ(app.m_FullScreen, 0);
         EXPECT_EQ(app.m_ScreenWidth, 640);
         EXPECT_EQ(app.m_ScreenHeight, 480);
       },
       {"  Windowed", "  Screen width : 640", "  Screen height : 480"}},
      // A word that is no option is named as typed.
      {"/w640 /Window",
       [](const GameApp& app, bool) { EXPECT_EQ(app.m_ScreenWidth, 800); },
       {"***Error   : Unrecognised command line argument : /w640",
        "***Error   : Unrecognised command line argument : /Window"}},
      // A depth must be one a display mode has: 288 is not taken as 32.
      {"/D 288",
       [](const GameApp& app, bool) {
         EXPECT_EQ(app.m_MinBitsPerPixel, 16);
         EXPECT_EQ(app.m_MaxBitsPerPixel, 16);
       },
       {"***Error   : Bad value for command line option /D : '288' is not a colour depth from 8 to 32 (8, 16, "
        "24 or 32) - the colour depth stays 16"}},
      {"/d 32 /D3D",
       [](const GameApp& app, bool) {
         // /D3D is an option of its own, not /D with the value "3D": words are matched whole.
         EXPECT_EQ(app.m_MinBitsPerPixel, 32);
         EXPECT_EQ(app.m_RendererKind, 1);
       },
       {"  Screen depth uses 32 bits", "  Running in Direct3D"}},
      // A value that is not a whole number or is out of range keeps the
      // setting as it was; the value word is used up all the same.
      {"/W abc /WIN",
       [](const GameApp& app, bool) {
         // The refused width leaves 800, and the next word /WIN is still read as an option and
         // logged as "  Windowed".
         EXPECT_EQ(app.m_ScreenWidth, 800);
         EXPECT_EQ(app.m_FullScreen, 0);
       },
       {"***Error   : Bad value for command line option /W : 'abc' is not a width from 160 to 16384 - the width "
        "stays 800",
        "  Windowed"}},
      {"/W 1024 /W 100 /H 480x /H 99999999999999999999 /D 15 /h 120 /w 16384",
       [](const GameApp& app, bool) {
         // Traced: /W 1024 is taken; /W 100 is under 160 and refused, keeping 1024; "480x" and the
         // 20-digit height are refused, keeping 600; 15 is no allowed depth; /h 120 and /w 16384
         // are taken, so both ends of each range count and the last accepted value wins.
         EXPECT_EQ(app.m_ScreenWidth, 16384);
         EXPECT_EQ(app.m_ScreenHeight, 120);
         EXPECT_EQ(app.m_MinBitsPerPixel, 16);
       },
       {"  Screen width : 1024",
        "***Error   : Bad value for command line option /W : '100' is not a width from 160 to 16384 - the width "
        "stays 1024",
        "***Error   : Bad value for command line option /H : '480x' is not a height from 120 to 16384 - the "
        "height stays 600",
        "***Error   : Bad value for command line option /H : '99999999999999999999' is not a height from 120 to "
        "16384 - the height stays 600",
        "***Error   : Bad value for command line option /D : '15' is not a colour depth from 8 to 32 (8, 16, 24 "
        "or 32) - the colour depth stays 16",
        "  Screen height : 120", "  Screen width : 16384"}},
      {"/SHOWAI", [](const GameApp&, bool) { EXPECT_TRUE(AllAiDisplays(1)); }, {"  Show AI calculations"}},
      {"/SHOWAI /NOAI",
       [](const GameApp&, bool) { EXPECT_TRUE(AllAiDisplays(0)); },
       {"  Show AI calculations", "  Hide AI calculations"}},
      {"/H",
       [](const GameApp& app, bool) { EXPECT_EQ(app.m_ScreenHeight, 600); },
       {"***Error   : Missing value for command line option : /H"}},
      {"/W 1024 /D",
       [](const GameApp& app, bool) {
         // The width taken before the value-less /D stays.
         EXPECT_EQ(app.m_ScreenWidth, 1024);
         EXPECT_EQ(app.m_MinBitsPerPixel, 16);
       },
       {"  Screen width : 1024", "***Error   : Missing value for command line option : /D"}},
      {"/OGL",
       [](const GameApp& app, bool) { EXPECT_EQ(app.m_RendererKind, 1); },
       {"  OpenGL renderer not available - running in Direct3D"}},
      {"/3DW",
       [](const GameApp&, bool) { EXPECT_EQ(g_WaterMode, 1); },
       {"  3D Water", "  3D water is not available - 2D water is used"}},
      {"/3DW /2DW", [](const GameApp&, bool) { EXPECT_EQ(g_WaterMode, 0); },
       {"  3D Water", "  3D water is not available - 2D water is used", "  2D Water"}},
      {"/NOSOUND /NOMUSIC /FS /NOHWTL",
       [](const GameApp& app, bool) {
         EXPECT_EQ(app.m_NoSound, 1);
         EXPECT_EQ(app.m_MusicOn, 0);
         EXPECT_EQ(app.m_FullScreen, 1);
         EXPECT_EQ(app.m_NoHardwareTnL, 1);
       },
       {"  No Sound", " No Music", "  Full screen", "  Disable hardware T&L"}},
      {"/SHOWCHARRADIUS",
       [](const GameApp&, bool) {
         // One option sets both radius displays and writes no log line.
         EXPECT_EQ(g_ShowCharacterRadius, 1);
         EXPECT_EQ(g_ShowBoatRadius, 1);
       },
       {}},
      {"/NOSETZUVVARS", [](const GameApp&, bool vars) { EXPECT_FALSE(vars); }, {"  Not setting ZUV variables"}},
      {"/NOSETZUVVARS /SETZUVVARS",
       [](const GameApp&, bool vars) { EXPECT_TRUE(vars); },
       {"  Not setting ZUV variables", "  Setting ZUV variables"}},
      {"/CHECKTEXT", [](const GameApp&, bool) { EXPECT_TRUE(g_CheckText); }, {"  Checking of text enabled"}},
      {"/checktext /dontchecktext",
       [](const GameApp& app, bool) {
         // Turning checking off clears both the global and the app's own copy.
         EXPECT_FALSE(g_CheckText);
         EXPECT_FALSE(app.m_CheckText);
       },
       {"  Checking of text enabled", "  Checking of text disabled"}},
      {"/SHOWDEBUGMENU /BOUNCECIRCLE /NOFEND /NOLOGO /4PLAYER /SHOWDIRECTIONS",
       [](const GameApp& app, bool) {
         // Each of these six options sets its member and logs one line, in the order given.
         EXPECT_EQ(app.m_ShowDebugMenu, 1);
         EXPECT_EQ(app.m_BounceMode, 1);
         EXPECT_EQ(app.m_FrontEndOn, 0);
         EXPECT_EQ(app.m_LogosOn, 0);
         EXPECT_EQ(app.m_FourPlayers, 1);
         EXPECT_EQ(app.m_ShowDirections, 1);
       },
       {"  Show debug menu", "  Bouncing blocks using spherical collision", "  Skip frontend", "  Skip Logos",
        "  Enable 4 player", "  Showing direction controls"}},
      {"/NODEBUGMENU /BOUNCEBOX /ALLOWCAMERAMOVES /ALLOWAIDETAILS /ENABLEDEBUGKEYS",
       [](const GameApp& app, bool) {
         EXPECT_EQ(app.m_ShowDebugMenu, 0);
         EXPECT_EQ(app.m_BounceMode, 0);
         EXPECT_EQ(app.m_CameraMovesAllowed, 1);
         EXPECT_EQ(app.m_AiDetailsAllowed, 1);
         EXPECT_EQ(app.m_DebugKeysEnabled, 1);
       },
       {"  Hide debug menu", "  Bouncing blocks using box collision", "  Camera movement keys enabled",
        "  AI Details Enabled", "  Debug Keys Enabled"}},
      {"/DISABLEDEBUGKEYS /SHOWMAPLOCATIONS /ENABLEALLROUTES",
       [](const GameApp& app, bool) {
         EXPECT_EQ(app.m_DebugKeysEnabled, 0);
         EXPECT_EQ(app.m_MapLocationsShown, 1);
         EXPECT_EQ(app.m_AllRoutesEnabled, 1);
       },
       {"  Debug Keys Disabled", "  Map Locations Enabled",
        "  All maps locations enabled - this will have no effect unless the game save file has been deleted"}},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh app per case, so member settings cannot carry over; the globals are cleared by
    // TearDown below.
    GameApp app;
    // Set before the capture starts and put back by TearDown at the end of each pass.
    ZuvSetDebugOutEnableMask(0x3F);
    // Starts false so the check can see that the defaults turned it on.
    bool vars = false;
    // Made before ApplyLine so every log line written there, frame lines included, is caught.
    ZuvLogCapture log;
    const std::string errors = ApplyLine(app, vars, c.line);
    // Every refused value and every word that is no option is on standard
    // error too, one line each.
    size_t refused = 0;
    // Each error line of the case adds 1, as a bool counts 1; for "/W abc /WIN" one refused value
    // and "  Windowed" give 1.
    for (const std::string& line : c.lines) refused += line.find("***Error   : Bad value") == 0 ||
                                                       line.find("***Error   : Missing value") == 0 ||
                                                       line.find("***Error   : Unrecognised") == 0;
    // Counting newlines means each standard error message must be exactly one line ending in '\n'.
    EXPECT_EQ(static_cast<size_t>(std::count(errors.begin(), errors.end(), '\n')), refused) << errors;
    // A case with no lines expects just the two frame lines, as the empty line and /SHOWCHARRADIUS
    // do.
    std::vector<std::string> expected{"Command line options:"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("End of Command Line Options");
    EXPECT_EQ(log.Lines(), expected);
    c.check(app, vars);
    // Called by hand because the fixture runs TearDown only once, after the whole test, and each
    // case must start with the globals cleared.
    TearDown();
  }
}

TEST_F(CommandLineOptions, ARefusedValueTellsThePersonOnStandardError) {
  const struct {
    const char* line;
    std::string error;
  } cases[] = {
      {"/W abc", "GrubsHavoc: /W abc: not a width from 160 to 16384; the width stays 800.\n"},
      {"/d 288", "GrubsHavoc: /D 288: not a colour depth from 8 to 32 (8, 16, 24 or 32); the colour depth stays 16.\n"},
      {"/H", "GrubsHavoc: /H needs a value, a height from 120 to 16384; the height stays 600.\n"},
      {"/foo", "GrubsHavoc: /foo is not an option of the game; it is ignored.\n"},
      {"/NoSound2", "GrubsHavoc: /NoSound2 is not an option of the game; it is ignored.\n"},
  };
  // No TearDown runs between these cases; each starts only from the defaults ApplyLine sets.
  for (const auto& c : cases) {
    GameApp app;
    bool vars = false;
    ZuvLogCapture log;
    // The standard error text is phrased for a person and differs from the log line: a refused
    // value names the option in capitals ("/d 288" becomes "/D"), an unknown word is named as
    // typed ("/NoSound2"), and a missing value states the range it needs.
    EXPECT_EQ(ApplyLine(app, vars, c.line), c.error) << c.line;
  }
}

}  // namespace

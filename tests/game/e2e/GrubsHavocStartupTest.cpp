// The game's start-up on the demo data, with the real program: the start-up
// data converted and loaded, the mode index built (or kept), the program-wide
// tasks, the logos or the front end's first request, and the shutdown in
// order, each run with every missing game value logged.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocRun.h"

namespace e2e {
namespace {

using GrubsHavocStartup = GrubsHavocEndToEnd;

constexpr const char* kBuildLine = "Grubs Havoc : Build 1.08 (PC Demo)";
constexpr const char* kParsingDefaultMode = "Parsing Mode File : demo\\modes\\default.txt";
constexpr const char* kLanguageScreen = "Front End Task : building screen 15096";
constexpr const char* kTitleScreen = "Front End Task : building screen 15005";

// What every start-up logs, whichever way it starts play.
void ExpectStartedUp(const RunResult& run) {
  ExpectCleanRun(run);
  for (const char* line : {kBuildLine, "Loading Section : 2", "Loading Section : 1"})
    EXPECT_TRUE(Has(run.log, line)) << line;
}

TEST_F(GrubsHavocStartup, AFreshFolderStartsOnTheLanguagesAndASecondRunKeepsTheModeIndex) {
  RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, Checked(100));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectStartedUp(run);
  EXPECT_TRUE(Has(run.log, kParsingDefaultMode));
  // No save game in a fresh folder: the language list comes first.
  EXPECT_TRUE(Has(run.log, kLanguageScreen));
  EXPECT_TRUE(fs::exists(m_run / "demo" / "data" / "gmindex.dat"));
  // The language chosen at start-up was saved.
  EXPECT_TRUE(fs::exists(m_run / "demo" / "data" / "GameSave.dat"));

  // The second run reads the index and the saved game: the title screen.
  run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, Checked(100));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectStartedUp(run);
  EXPECT_EQ(CountStartingWith(run.log, "Parsing Mode File : "), 0u);
  EXPECT_TRUE(Has(run.log, kTitleScreen));

  // A mode file edited after the index was built: the index is built again.
  const fs::path mode = m_run / "demo" / "modes" / "default.txt";
  fs::last_write_time(mode, fs::last_write_time(m_run / "demo" / "data" / "gmindex.dat") + std::chrono::seconds(5));
  run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, Checked(10));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  EXPECT_TRUE(Has(run.log, kParsingDefaultMode));
}

// Other ways in and out of the start-up; each in a fresh run folder.
TEST_F(GrubsHavocStartup, VariantsStartUpCleanly) {
  const RunVariant variants[] = {
      {"the window closed", {"/WIN", "/NOLOGO", "/NOSOUND"}, "100 close\n", 100, 0, {kLanguageScreen}},
      // Straight into a game: the front end is made but asked for no screen.
      {"without the front end", {"/WIN", "/NOLOGO", "/NOSOUND", "/NOFEND"}, nullptr, 100, 3, {"  Skip frontend"}},
      // As ./run.sh starts it: sound, the logos (10 s), then the front end.
      {"with logos and sound",
       {"/WIN"},
       nullptr,
       600,
       3,
       {"StartupLogo Task posting to go away ", kLanguageScreen}},
  };
  for (const RunVariant& v : variants) {
    SCOPED_TRACE(v.what);
    const RunResult run = RunFresh(v, Checked(v.frames));
    ExpectStartedUp(run);
    EXPECT_TRUE(Has(run.log, kParsingDefaultMode));
  }
}

}  // namespace
}  // namespace e2e

// What a person meets when something is wrong, with the real program: a
// game killed mid-run keeps its log, a folder without the game's files
// names what is missing, a bad option value keeps its default, a bad row of
// the tuning text is named by file and line, and a missing bundle is
// reported once instead of every frame.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocRun.h"
#include "PngRead.h"
#include "tasks/GameDataStore.h"

namespace e2e {
namespace {

using GrubsHavocFailures = GrubsHavocEndToEnd;

// Killed with SIGKILL while it runs (as soon as its log shows the front
// end's first screen), the game leaves every line it logged up to then.
TEST_F(GrubsHavocFailures, AKilledGameKeepsItsLog) {
  const std::string screen = "Front End Task : building screen 15096";
  const RunResult run = RunProgram(m_run, {"/WIN", "/NOLOGO", "/NOSOUND"}, Headless(1000000, false), {},
                                   m_dir / "errors.txt", 120, screen);
  EXPECT_EQ(run.exitCode, -1) << "killed";
  for (const char* line : {"Command line options:", "Grubs Havoc : Build 1.08 (PC Demo)", "Loading Section : 2",
                           "Loading Section : 1"})
    EXPECT_TRUE(Has(run.log, line)) << line;
  EXPECT_EQ(CountStartingWith(run.log, screen), 1u);
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 0u);
}

// Started in an empty folder, the game ends with exit code 1 and names each
// thing it needs and where it looked for it.
TEST_F(GrubsHavocFailures, AnEmptyFolderNamesWhatIsMissing) {
  const fs::path empty = m_dir / "empty";
  fs::create_directories(empty);
  const RunResult run = RunProgram(empty, {"/WIN", "/NOSOUND"}, Headless(10, false), {}, m_dir / "errors.txt", 120);
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  const std::string where = fs::canonical(empty).string();
  for (const std::string& line :
       {"GrubsHavoc: cannot start in " + where + ": what it needs is missing:",
        "  the plug-in folder ZUV/bin (looked for " + where + "/ZUV/bin)",
        "  the class database ZUV/ZuvClsDb.dat, which is built from the plug-in folder (looked for " + where +
            "/ZUV/ZuvClsDb.dat)",
        "  the game's data folder demo (looked for " + where + "/demo)"})
    EXPECT_NE(run.errors.find(line + "\n"), std::string::npos) << line << "\n" << run.errors;
  EXPECT_EQ(run.errors.find("is a display available"), std::string::npos) << run.errors;
  // The run folder with its data but without the start-up bundle: the same.
  fs::remove(m_run / "demo" / "bundles" / "Bundle02.zuv");
  const RunResult withoutBundle = Run({"/WIN", "/NOSOUND"}, Headless(10, false));
  EXPECT_EQ(withoutBundle.exitCode, 1) << withoutBundle.errors;
  EXPECT_NE(withoutBundle.errors.find("  the start-up bundle demo/bundles/Bundle02.zuv (looked for " +
                                      fs::canonical(m_run).string() + "/demo/bundles/Bundle02.zuv)\n"),
            std::string::npos)
      << withoutBundle.errors;
}

// "/W abc" is no width: the window keeps 800 pixels and the person reads why.
TEST_F(GrubsHavocFailures, AWidthThatIsNoNumberKeepsTheDefault) {
  const RunResult run = Run({"/WIN", "/W", "abc", "/NOSOUND"}, Headless(5));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_NE(run.errors.find("GrubsHavoc: /W abc: not a width from 160 to 16384; the width stays 800.\n"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(Has(run.log, "***Error   : Bad value for command line option /W : 'abc' is not a width from 160 to "
                           "16384 - the width stays 800"));
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPng(CapturePath().string(), &pixels, &width, &height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
}

// A row of the tuning text that cannot be read is named with the file and
// its line; the rows after it are read and converted all the same.
TEST_F(GrubsHavocFailures, ABadTuningRowIsNamedByFileAndLine) {
  const fs::path tweak = m_run / "tweakme.txt";
  const std::string text = ReadFile(tweak);
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n');
  const long line = std::count(text.begin(), text.end(), '\n') + 1;
  std::ofstream(tweak, std::ios::app) << "8000901\tBroken\tINT32\tfive\n8000902\tAfterIt\tINT32\t42\n";
  const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, Headless(5, false));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_TRUE(Has(run.log, "*** tweakme.txt line " + std::to_string(line) +
                               ": the INT32 value 'five' is not a whole number - the row is skipped"));
  GameDataStore tuning;
  ASSERT_TRUE(tuning.Load((m_run / "demo" / "data" / "tweak.dat").c_str(), false));
  int value = 0;
  EXPECT_FALSE(tuning.GetInt(8000901, &value));
  EXPECT_TRUE(tuning.GetInt(8000902, &value));
  EXPECT_EQ(value, 42);
}

// Without the front end's bundle the game plays on through its menus and
// says once that the bundle could not be read, not on every frame.
TEST_F(GrubsHavocFailures, AMissingBundleIsReportedOnce) {
  fs::remove(m_run / "demo" / "bundles" / "Bundle03.zuv");
  const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, Headless(300, false));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(CountStartingWith(run.log, "Failed to load resource section bundle: 3"), 1u);
  EXPECT_LE(CountContaining(run.log, "Bundle03.zuv"), 2u);
  EXPECT_LE(CountStartingWith(run.log, "Loading section on demand : 3"), 1u);
  // Each resource that cannot be made says so once.
  std::vector<std::string> instances;
  for (const std::string& l : run.log)
    if (l.rfind("*** Unable to create instance", 0) == 0) instances.push_back(l);
  std::vector<std::string> distinct = instances;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(instances.size(), distinct.size());
  EXPECT_LT(run.log.size(), 2000u);
}

}  // namespace
}  // namespace e2e

// What a failed start-up names as missing: the plug-in folder and the class
// database built from it, the renderer's plug-in, the data folder and the
// start-up bundles, each with the absolute place it was looked for; names
// in another letter case count as there, as the engine finds them.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "InFolder.h"
#include "StreamTestSupport.h"
#include "ZuvLogCapture.h"
#include "app/StartupDiagnosis.h"

namespace {

// The sections of the game's catalogue whose bundles are loaded during play.
constexpr int kPlaySections[] = {3, 4, 5, 7, 8, 9, 10, 12, 13};

std::string BundleName(int section) {
  char name[40];
  std::snprintf(name, sizeof name, "demo/bundles/Bundle%02d.zuv", section);
  return name;
}

TEST(StartupDiagnosis, NamesWhatIsMissingAndWhereItWasLookedFor) {
  const struct {
    const char* what;
    std::vector<std::string> files;  // "name/" makes a folder
    bool playBundles;                // the folder holds the bundles of play too,
    int withoutSection;              // but this one's (0: all of them)
    std::vector<std::string> missing;
    bool stopsStart;
  } cases[] = {
      {"an empty folder",
       {},
       false,
       0,
       {"the plug-in folder ZUV/bin @ZUV/bin",
        "the class database ZUV/ZuvClsDb.dat, which is built from the plug-in folder @ZUV/ZuvClsDb.dat",
        "the game's data folder demo @demo"},
       true},
      {"a whole run folder",
       {"ZUV/bin/ZRenderDLL.so", "demo/bundles/Bundle01.zuv", "demo/bundles/Bundle02.zuv"},
       true,
       0,
       {},
       false},
      // The database names the plug-ins: no folder is needed beside it.
      {"a class database without plug-in folder",
       {"ZUV/ZuvClsDb.dat", "Demo/Bundles/bundle01.ZUV", "Demo/Bundles/BUNDLE02.zuv"},
       true,
       0,
       {},
       false},
      {"a plug-in folder without the renderer, data without bundle 2",
       {"ZUV/bin/ZKernDLL.so", "demo/bundles/Bundle01.zuv"},
       true,
       0,
       {"the renderer plug-in ZRenderDLL.so in the plug-in folder ZUV/bin @ZUV/bin/ZRenderDLL.so",
        "the start-up bundle demo/bundles/Bundle02.zuv @demo/bundles/Bundle02.zuv"},
       true},
      // Every bundle of the catalogue is named, the start-up ones first.
      {"a data folder without bundles",
       {"ZUV/bin/zrenderdll.so", "demo/"},
       false,
       0,
       {"the start-up bundle demo/bundles/Bundle02.zuv @demo/bundles/Bundle02.zuv",
        "the start-up bundle demo/bundles/Bundle01.zuv @demo/bundles/Bundle01.zuv",
        "the bundle demo/bundles/Bundle03.zuv, loaded during play @demo/bundles/Bundle03.zuv",
        "the bundle demo/bundles/Bundle04.zuv, loaded during play @demo/bundles/Bundle04.zuv",
        "the bundle demo/bundles/Bundle05.zuv, loaded during play @demo/bundles/Bundle05.zuv",
        "the bundle demo/bundles/Bundle07.zuv, loaded during play @demo/bundles/Bundle07.zuv",
        "the bundle demo/bundles/Bundle08.zuv, loaded during play @demo/bundles/Bundle08.zuv",
        "the bundle demo/bundles/Bundle09.zuv, loaded during play @demo/bundles/Bundle09.zuv",
        "the bundle demo/bundles/Bundle10.zuv, loaded during play @demo/bundles/Bundle10.zuv",
        "the bundle demo/bundles/Bundle12.zuv, loaded during play @demo/bundles/Bundle12.zuv",
        "the bundle demo/bundles/Bundle13.zuv, loaded during play @demo/bundles/Bundle13.zuv"},
       true},
      // Without a bundle of play the game starts and goes on without it.
      {"a run folder without the sea life's bundle",
       {"ZUV/bin/ZRenderDLL.so", "demo/bundles/Bundle01.zuv", "demo/bundles/Bundle02.zuv"},
       true,
       9,
       {"the bundle demo/bundles/Bundle09.zuv, loaded during play @demo/bundles/Bundle09.zuv"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    std::vector<std::string> files = c.files;
    if (c.playBundles) {
      // Beside the case's start-up bundles, in their folder's letter case.
      std::string folderName = "demo/bundles/";
      for (const std::string& file : c.files)
        if (strncasecmp(file.c_str(), "demo/bundles/", 13) == 0) folderName = file.substr(0, 13);
      for (int section : kPlaySections)
        if (section != c.withoutSection) files.push_back(folderName + BundleName(section).substr(13));
    }
    for (const std::string& file : files) {
      if (file.back() == '/') std::filesystem::create_directories(temp.PathOf(file));
      else temp.Write(file, "x");
    }
    InFolder folder(temp.Path());
    std::vector<std::string> found;
    const std::vector<StartupDiagnosis::Missing> missing = StartupDiagnosis::FindMissing("ZUV");
    for (const StartupDiagnosis::Missing& item : missing) {
      const std::string root = std::filesystem::current_path().string() + "/";
      EXPECT_EQ(item.where.rfind(root, 0), 0u) << item.where;
      found.push_back(item.what + " @" + item.where.substr(root.size()));
    }
    EXPECT_EQ(found, c.missing);
    EXPECT_EQ(StartupDiagnosis::StopsStart(missing), c.stopsStart);
  }
}

TEST(StartupDiagnosis, TheReportGoesToStandardErrorAndTheLog) {
  const std::vector<StartupDiagnosis::Missing> missing = {{"the plug-in folder ZUV/bin", "/nowhere/ZUV/bin"}};
  TempFolder temp;
  InFolder folder(temp.Path());
  const std::string here = std::filesystem::current_path().string();
  const std::string expected = "GrubsHavoc: cannot start in " + here +
                               ": what it needs is missing:\n"
                               "  the plug-in folder ZUV/bin (looked for /nowhere/ZUV/bin)\n"
                               "GrubsHavoc runs in its run folder (build/release/run with ./run.sh), which the "
                               "build makes.\n";
  const std::string out = temp.PathOf("errors.txt");
  std::FILE* file = std::fopen(out.c_str(), "w");
  ASSERT_NE(file, nullptr);
  ZuvLogCapture log;
  StartupDiagnosis::Report(missing, file);
  std::fclose(file);
  EXPECT_EQ(temp.Read("errors.txt"), expected);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0], "***Error   : GrubsHavoc: cannot start in " + here + ": what it needs is missing:");
}

}  // namespace

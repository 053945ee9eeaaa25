// What a failed start-up names as missing: the plug-in folder and the class
// database built from it, the renderer's plug-in, the data folder and the
// start-up bundles, each with the absolute place it was looked for; names
// in another letter case count as there, as the engine finds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "InFolder.h"
#include "StreamTestSupport.h"
#include "ZuvLogCapture.h"
#include "app/StartupDiagnosis.h"

namespace {

TEST(StartupDiagnosis, NamesWhatIsMissingAndWhereItWasLookedFor) {
  const struct {
    const char* what;
    std::vector<std::string> files;  // "name/" makes a folder
    std::vector<std::string> missing;
  } cases[] = {
      {"an empty folder",
       {},
       {"the plug-in folder ZUV/bin @ZUV/bin",
        "the class database ZUV/ZuvClsDb.dat, which is built from the plug-in folder @ZUV/ZuvClsDb.dat",
        "the game's data folder demo @demo"}},
      {"a whole run folder",
       {"ZUV/bin/ZRenderDLL.so", "demo/bundles/Bundle01.zuv", "demo/bundles/Bundle02.zuv"},
       {}},
      // The database names the plug-ins: no folder is needed beside it.
      {"a class database without plug-in folder",
       {"ZUV/ZuvClsDb.dat", "Demo/Bundles/bundle01.ZUV", "Demo/Bundles/BUNDLE02.zuv"},
       {}},
      {"a plug-in folder without the renderer, data without bundle 2",
       {"ZUV/bin/ZKernDLL.so", "demo/bundles/Bundle01.zuv"},
       {"the renderer plug-in ZRenderDLL.so in the plug-in folder ZUV/bin @ZUV/bin/ZRenderDLL.so",
        "the start-up bundle demo/bundles/Bundle02.zuv @demo/bundles/Bundle02.zuv"}},
      {"a data folder without bundles",
       {"ZUV/bin/zrenderdll.so", "demo/"},
       {"the start-up bundle demo/bundles/Bundle02.zuv @demo/bundles/Bundle02.zuv",
        "the start-up bundle demo/bundles/Bundle01.zuv @demo/bundles/Bundle01.zuv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    for (const std::string& file : c.files) {
      if (file.back() == '/') std::filesystem::create_directories(temp.PathOf(file));
      else temp.Write(file, "x");
    }
    InFolder folder(temp.Path());
    std::vector<std::string> found;
    for (const StartupDiagnosis::Missing& item : StartupDiagnosis::FindMissing("ZUV")) {
      const std::string root = std::filesystem::current_path().string() + "/";
      EXPECT_EQ(item.where.rfind(root, 0), 0u) << item.where;
      found.push_back(item.what + " @" + item.where.substr(root.size()));
    }
    EXPECT_EQ(found, c.missing);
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

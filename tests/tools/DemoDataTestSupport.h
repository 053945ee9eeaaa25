// What the demo data's tests share: the data set the build made (the run
// folder, read only) made the engine's default storage and the current
// folder for a scope, so that the game's code reads it as the game does;
// a home whose "bin" holds the renderer and the sound library, found by
// class id; the tables of the data folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ImageSheets.h"
#include "ModelTable.h"
#include "ZWin32Storage.h"
#include "ZuvConfig.h"
#include "ZuvPlugInHome.h"
#include "ZuvStorage.h"

namespace demotest {

inline const std::filesystem::path kRunFolder = DEMO_RUN_FOLDER;
inline const std::filesystem::path kDataFolder = DEMO_DATA_FOLDER;

// The run folder as the default storage and the current folder.
class RunFolderScope {
 public:
  explicit RunFolderScope(const std::filesystem::path& folder = kRunFolder)
      : m_previousFolder(std::filesystem::current_path()), m_previous(ZuvGetDefaultStorage()) {
    std::filesystem::current_path(folder);
    ZuvSetDefaultStorage(ZWin32Storage::Create((folder.string() + "/").c_str()));
  }
  ~RunFolderScope() {
    ZuvSetDefaultStorage(m_previous);
    std::filesystem::current_path(m_previousFolder);
  }
  RunFolderScope(const RunFolderScope&) = delete;
  RunFolderScope& operator=(const RunFolderScope&) = delete;

 private:
  std::filesystem::path m_previousFolder;
  ZuvPtr<IZStorage> m_previous;
};

// The plug-ins by class id, through a home of the test's own.
class PlugIns {
 public:
  PlugIns() : m_home(ZUV_BIN_FOLDER, {"ZRenderDLL.so", "ZAudioDLL.so"}) {
    if (m_home.IsReady()) ZuvSetConfigVar("HOME", ZString(m_home.Path().c_str()));
  }
  bool IsReady() const { return m_home.IsReady(); }

 private:
  ZuvPlugInHome m_home;
};

inline ModelTable LoadModelTable() {
  ModelTable table;
  std::string error;
  EXPECT_TRUE(table.Load((kDataFolder / "source" / "models.txt").string(), &error)) << error;
  return table;
}

inline SheetTable LoadSheetTable() {
  SheetTable table;
  std::string error;
  EXPECT_TRUE(table.Load((kDataFolder / "source" / "sheets.txt").string(), &error)) << error;
  return table;
}

}  // namespace demotest

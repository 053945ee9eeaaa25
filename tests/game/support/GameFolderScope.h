// A game folder of the test's own ("demo/data" and "demo/modes" made) as
// the engine's default storage and the current folder for the scope, as the
// game runs in its folder: tables and ".dat" files go through the storage,
// the mode files are listed and saved files renamed through the current
// folder. Both come back afterwards.
#pragma once

#include <filesystem>

#include "StreamTestSupport.h"
#include "ZWin32Storage.h"
#include "ZuvPtr.h"
#include "ZuvStorage.h"

class GameFolderScope {
 public:
  GameFolderScope() : m_previousFolder(std::filesystem::current_path()), m_previous(ZuvGetDefaultStorage()) {
    std::filesystem::create_directories(folder.PathOf("demo/data"));
    std::filesystem::create_directories(folder.PathOf("demo/modes"));
    std::filesystem::current_path(folder.Path());
    ZuvSetDefaultStorage(ZWin32Storage::Create((folder.Path() + "/").c_str()));
  }
  ~GameFolderScope() {
    ZuvSetDefaultStorage(m_previous);
    std::filesystem::current_path(m_previousFolder);
  }
  GameFolderScope(const GameFolderScope&) = delete;
  GameFolderScope& operator=(const GameFolderScope&) = delete;

  TempFolder folder;

 private:
  std::filesystem::path m_previousFolder;
  ZuvPtr<IZStorage> m_previous;
};

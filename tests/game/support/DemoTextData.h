// The text half of the demo data set that the build made in the run folder
// (the tables, "demo\demorts.txt", the game modes, the levels and weapon
// lists, and the fonts' kerning files, which the text check reads), copied
// into a folder of the test's own that is the engine's default storage and
// the current folder while the copy lives, as the run folder is for the
// game: the converters' ".dat" files, the mode index and the saves are
// written beside what is read, and names reach the files through the path
// translator (backslashes, any letter case).
//
//   DemoTextFolder data;                      // a fresh copy
//   store.ImportTweakText("tweakme.txt");
//   manager.BuildIndex("demo\\data\\gmindex.dat", "demo\\modes");
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StreamTestSupport.h"
#include "TextTable.h"
#include "ZWin32Storage.h"
#include "ZuvPtr.h"
#include "ZuvStorage.h"

class DemoTextFolder {
 public:
  static inline const std::filesystem::path kRunFolder = GRUBSHAVOC_RUN_FOLDER;

  DemoTextFolder()
      : m_previousFolder(std::filesystem::current_path()), m_previous(ZuvGetDefaultStorage()) {
    namespace fs = std::filesystem;
    const fs::path to = m_folder.Path();
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(kRunFolder, failed))
      if (entry.is_regular_file() && entry.path().extension() == ".txt")
        fs::copy_file(entry.path(), to / entry.path().filename(), failed);
    fs::create_directories(to / "demo" / "data", failed);
    // The kerning files, which the text check of the fonts reads.
    for (const auto& entry : fs::directory_iterator(kRunFolder / "demo" / "data", failed))
      if (entry.path().extension() == ".krn")
        fs::copy_file(entry.path(), to / "demo" / "data" / entry.path().filename(), failed);
    fs::copy_file(kRunFolder / "demo" / "demorts.txt", to / "demo" / "demorts.txt", failed);
    for (const char* folder : {"modes", "levels"})
      fs::copy(kRunFolder / "demo" / folder, to / "demo" / folder, fs::copy_options::recursive,
               failed);
    EXPECT_FALSE(failed) << "copying the run folder " << kRunFolder << ": " << failed.message();
    fs::current_path(to);
    // The root storage: names relative to the working folder, drive letters
    // to their roots (drive C is where the game writes its parse errors).
    ZWin32RootStorage* root = ZWin32RootStorage::GetRoot();
    ZuvSetDefaultStorage(root ? root : ZWin32RootStorage::Create());
  }
  ~DemoTextFolder() {
    ZuvSetDefaultStorage(m_previous);
    std::filesystem::current_path(m_previousFolder);
  }
  DemoTextFolder(const DemoTextFolder&) = delete;
  DemoTextFolder& operator=(const DemoTextFolder&) = delete;

  const std::string& Path() const { return m_folder.Path(); }
  std::string Read(const std::string& relative) const { return m_folder.Read(relative); }
  // The text of a file as UTF-8: a UTF-16LE file behind its byte-order mark
  // (how the data set installs a text with letters beyond ASCII) decoded,
  // any other as it stands.
  std::string ReadText(const std::string& relative) const { return TextAsUtf8(Read(relative)); }
  void Write(const std::string& relative, const std::string& content) const {
    m_folder.Write(relative, content);
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(m_folder.PathOf(relative));
  }

 private:
  TempFolder m_folder;
  std::filesystem::path m_previousFolder;
  ZuvPtr<IZStorage> m_previous;
};

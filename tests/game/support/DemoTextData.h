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

// The rows of a tab-separated table (its header row included), each split
// at its tabs; line ends (LF or CR LF) end the rows, and a text without a
// last line end keeps its last row. A reading of the source independent of
// the game's reader, to compare against.
inline std::vector<std::vector<std::string>> SplitTable(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    rows.push_back(fields);
    start = end + 1;
  }
  return rows;
}

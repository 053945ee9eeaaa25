// A home folder for programs that find plug-ins by class id: a new folder
// under the system's temporary folder whose "bin" folder holds links to the
// named libraries of the build's bin folder, removed with the object. Point
// the configuration variable "HOME" at it after ZuvInitialize, and the
// class database (made in that folder on the first request for an unknown
// class id) lists those libraries only.
//
//   ZuvPlugInHome home(ZUV_BIN_FOLDER, {"ZProcDLL.so"});
//   ASSERT_TRUE(home.IsReady());
//   ZuvSetConfigVar("HOME", ZString(home.Path().c_str()));
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

class ZuvPlugInHome {
 public:
  ZuvPlugInHome(const std::string& binFolder, std::initializer_list<const char*> libraries) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    m_path = pattern;
    std::error_code error;
    std::filesystem::create_directories(m_path / "bin", error);
    for (const char* library : libraries) {
      if (error) break;
      std::filesystem::create_symlink(std::filesystem::path(binFolder) / library,
                                      m_path / "bin" / library, error);
    }
    m_ready = !error;
  }
  ~ZuvPlugInHome() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  ZuvPlugInHome(const ZuvPlugInHome&) = delete;
  ZuvPlugInHome& operator=(const ZuvPlugInHome&) = delete;

  bool IsReady() const { return m_ready; }
  std::string Path() const { return m_path.string(); }

 private:
  std::filesystem::path m_path;
  bool m_ready = false;
};

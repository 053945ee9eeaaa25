// Helpers of programs that find plug-ins by class id.
//
// A home folder for programs that find plug-ins by class id: a new folder
// under the system's temporary folder whose "bin" folder holds links to the
// named libraries of the build's bin folder, removed with the object. Point
// the configuration variable "HOME" at it after ZuvInitialize, and the
// class database (made in that folder on the first request for an unknown
// class id) lists those libraries only. Building it loads every library
// listed, and they stay loaded.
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

#include "IZuvmo.h"
#include "ZuvPtr.h"

// A new object of the class by class id (which may load its library) with
// the interface, held; null when it cannot be made.
template <class I>
ZuvPtr<I> ZuvCreateByClassId(REFCLSID clsid, REFIID iid) {
  I* raw = nullptr;
  ZuvPtr<I> held;
  if (SUCCEEDED(ZuvGetZuvmo()->CreateInstance(clsid, iid, reinterpret_cast<void**>(&raw))))
    held.Attach(raw);
  return held;
}

class ZuvPlugInHome {
 public:
  ZuvPlugInHome(const std::string& binFolder, std::initializer_list<const char*> libraries) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    m_path = pattern;
    m_binFolder = binFolder;
    std::error_code error;
    m_ready = std::filesystem::create_directories(m_path / "bin", error);
    for (const char* library : libraries) m_ready = m_ready && Add(library);
  }
  ~ZuvPlugInHome() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  ZuvPlugInHome(const ZuvPlugInHome&) = delete;
  ZuvPlugInHome& operator=(const ZuvPlugInHome&) = delete;

  bool IsReady() const { return m_ready; }
  std::string Path() const { return m_path.string(); }

  // Links one more library into "bin" (a plug-in installed while the engine
  // runs: the class database, which does not list it, is built again on the
  // first request for one of its class ids). False when that fails.
  bool Add(const char* library) {
    std::error_code error;
    std::filesystem::create_symlink(m_binFolder / library, m_path / "bin" / library, error);
    return !error;
  }

 private:
  std::filesystem::path m_binFolder;
  std::filesystem::path m_path;
  bool m_ready = false;
};

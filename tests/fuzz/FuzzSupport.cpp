#include "FuzzSupport.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/paths.h"

namespace zuvfuzz {

namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "zuv-fuzz-";

// The parent of the work folders: the memory file system when there is one
// (a target writes its input to a file for every run, and some write files
// that are synced), else the temporary folder. ZUV_FUZZ_TMPDIR chooses.
fs::path Parent() {
  if (const char* chosen = getenv("ZUV_FUZZ_TMPDIR"); chosen && *chosen) return chosen;
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

// Removes the work folders of processes that ended without removing theirs
// (a crash, a hang killed by the fuzzer): "zuv-fuzz-<pid>-XXXXXX".
void RemoveStaleFolders(const fs::path& parent) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + sizeof kPrefix - 1, nullptr, 10);
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

struct Folder {
  std::string path;
  Folder() {
    const fs::path parent = Parent();
    RemoveStaleFolders(parent);
    std::string pattern =
        (parent / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      std::perror("zuv-fuzz: cannot make a work folder");
      std::abort();
    }
    path = pattern;
    if (!getenv("ZUV_FUZZ_LOG")) {
      std::error_code ignored;
      std::filesystem::create_symlink("/dev/null", path + "/ZUV_log.txt", ignored);
    }
    if (chdir(path.c_str()) != 0) {
      std::perror("zuv-fuzz: cannot enter the work folder");
      std::abort();
    }
    // Every drive's root was the folder the process started in (for a
    // campaign the source tree): a file named by a drive ("C:\...") goes
    // to the work folder too.
    for (char letter = 'A'; letter <= 'Z'; ++letter) ZwinSetDriveRoot(letter, path.c_str());
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& WorkFolder() {
  static Folder c_folder;
  return c_folder.path;
}

std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = WorkFolder() + "/" + name;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  return WriteFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace zuvfuzz

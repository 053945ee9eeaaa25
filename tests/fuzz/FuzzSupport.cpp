#include "FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zuvfuzz {

namespace {

struct Folder {
  std::string path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-fuzz-XXXXXX").string();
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

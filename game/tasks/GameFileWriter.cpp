#include "tasks/GameFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ZFile.h"
#include "win/kernel.h"

bool GameFileWriter::Replace(const char* path, const uint8_t* bytes, size_t size) {
  if (!path || !*path || size > UINT32_MAX) return false;
  const std::string temporary = std::string(path) + ".tmp";
  bool written = false;
  {
    ZFile file;
    if (SUCCEEDED(file.Open(temporary.c_str(), kZuvModeWrite | kZuvModeFlag4))) {
      uint32_t done = 0;
      const uint32_t count = static_cast<uint32_t>(size);
      written = count == 0 || (SUCCEEDED(file.Write(bytes, count, &done)) && done == count);
      if (FAILED(file.Close())) written = false;
    }
  }
  if (written && Rename(temporary.c_str(), path)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}

bool GameFileWriter::Rename(const char* path, const char* newPath, std::string* why) {
  std::string hostPath;
  std::string hostNewPath;
  if (!path || !newPath || !ZwinTranslatePath(path, hostPath) || !ZwinTranslatePath(newPath, hostNewPath)) {
    if (why) *why = "the name cannot be translated";
    return false;
  }
  if (std::rename(hostPath.c_str(), hostNewPath.c_str()) == 0) return true;
  if (why) *why = std::strerror(errno);
  return false;
}

#include "tasks/GameFileWriter.h"

#include <cstdio>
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
  std::string hostTemporary;
  std::string hostTarget;
  if (written && ZwinTranslatePath(temporary.c_str(), hostTemporary) &&
      ZwinTranslatePath(path, hostTarget) &&
      std::rename(hostTemporary.c_str(), hostTarget.c_str()) == 0) {
    return true;
  }
  DeleteFileA(temporary.c_str());
  return false;
}

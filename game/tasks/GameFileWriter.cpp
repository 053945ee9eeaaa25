#include "tasks/GameFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ZFile.h"
#include "win/kernel.h"

namespace {

// Flushes what the system holds of the file or folder to the disk; false
// when it cannot be opened or the flush fails.
bool SyncToDisk(const std::string& hostPath, bool folder) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// The folder of a platform path ("." for a bare name).
std::string FolderOf(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Makes a new, empty temporary file beside the target (game name `path`,
// platform path `hostPath`) whose name no other write has:
// "<name>.<process id>.<n>.tmp", created exclusively, with the next free n.
// `temporary` is its game name, `hostTemporary` its platform path. False
// when none can be made (a folder that does not exist or cannot be
// written).
bool MakeTemporary(const char* path, const std::string& hostPath, std::string& temporary,
                   std::string& hostTemporary) {
  static std::atomic<uint32_t> c_next{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string suffix =
        "." + std::to_string(::getpid()) + "." + std::to_string(c_next.fetch_add(1)) + ".tmp";
    // Read and write for everyone the umask allows, as a file the storage
    // creates is: the save that replaces the old one keeps its rights.
    const int fd = ::open((hostPath + suffix).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      temporary = path + suffix;
      hostTemporary = hostPath + suffix;
      return true;
    }
    // A name left by an earlier run of the same process id: the next one.
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

bool GameFileWriter::Replace(const char* path, const uint8_t* bytes, size_t size) {
  if (!path || !*path || size > UINT32_MAX) return false;
  // A temporary file of this write's own: two runs of the game saving the
  // same file at once never write into, or rename, each other's.
  std::string hostPath;
  std::string temporary;
  std::string hostTemporary;
  if (!ZwinTranslatePath(path, hostPath) || !MakeTemporary(path, hostPath, temporary, hostTemporary)) return false;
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
  // The new bytes are on the disk before the rename, so the rename can
  // never leave an empty file in the old one's place.
  written = written && SyncToDisk(hostTemporary, false);
  if (written && std::rename(hostTemporary.c_str(), hostPath.c_str()) == 0) {
    // The rename itself on the disk; a file system that cannot flush a
    // folder has the new file in place all the same.
    SyncToDisk(FolderOf(hostPath), true);
    return true;
  }
  ::unlink(hostTemporary.c_str());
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

std::string GameFileWriter::CopyName(const char* copy, int n) {
  std::string name = copy ? copy : "";
  return n == 0 ? name : name + "." + std::to_string(n);
}

bool GameFileWriter::KeepAside(const char* path, const char* copy, int copies, std::string* why) {
  if (!path || !copy || copies < 1) {
    if (why) *why = "the name cannot be translated";
    return false;
  }
  // Every name a copy moves to holds a file or nothing: a folder there is
  // left alone, and nothing is moved.
  std::vector<bool> present(static_cast<size_t>(copies), false);
  for (int n = 0; n < copies; ++n) {
    std::string host;
    if (!ZwinTranslatePath(CopyName(copy, n).c_str(), host)) {
      if (why) *why = "the name cannot be translated";
      return false;
    }
    struct stat status {};
    if (::lstat(host.c_str(), &status) != 0) continue;
    if (!S_ISREG(status.st_mode)) {
      if (why) *why = std::strerror(S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
      return false;
    }
    present[static_cast<size_t>(n)] = true;
  }
  // The oldest first, so no move replaces a copy that is still kept.
  for (int n = copies - 2; n >= 0; --n) {
    if (present[static_cast<size_t>(n)] && !Rename(CopyName(copy, n).c_str(), CopyName(copy, n + 1).c_str(), why))
      return false;
  }
  if (!Rename(path, copy, why)) return false;
  std::string hostCopy;
  if (ZwinTranslatePath(copy, hostCopy)) SyncToDisk(FolderOf(hostCopy), true);
  return true;
}

// Turns file names of the original platform into paths of this system; see
// win/paths.h for the rules.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "PathInternal.h"
#include "win/kernel.h"

namespace {
std::string CurrentFolder() {
  std::string buffer(256, '\0');
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::string Absolute(const char* folder) {
  std::string path = folder;
  if (path.empty() || path[0] != '/') path = CurrentFolder() + "/" + path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Drive roots and the current drive. The default root is the working folder
// when the library was loaded, so later changes of the current folder do not
// move the drives.
class Drives {
 public:
  Drives() : m_loadFolder(CurrentFolder()) {
    for (int i = 0; i < 26; ++i) ResetFromEnvironment(i);
  }

  std::string Root(char letter) {
    int i = Index(letter);
    if (i < 0) return std::string();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_roots[i];
  }

  void SetRoot(char letter, const char* folder) {
    int i = Index(letter);
    if (i < 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (folder && *folder) {
      m_roots[i] = Absolute(folder);
    } else {
      ResetFromEnvironment(i);
    }
  }

  char Current() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
  }
  void SetCurrent(char letter) {
    if (Index(letter) < 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  }

 private:
  static int Index(char letter) {
    int c = std::toupper(static_cast<unsigned char>(letter));
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
  }
  void ResetFromEnvironment(int i) {
    char name[] = "ZWIN_DRIVE_A";
    name[sizeof(name) - 2] = static_cast<char>('A' + i);
    const char* value = std::getenv(name);
    m_roots[i] = value && *value ? Absolute(value) : m_loadFolder;
  }

  std::mutex m_mutex;
  std::string m_loadFolder;
  std::string m_roots[26];
  char m_current = 'C';
};

Drives& TheDrives() {
  static Drives* drives = new Drives();
  return *drives;
}
// Fixes the default roots while the library loads.
[[maybe_unused]] const bool c_drivesReady = (TheDrives(), true);

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> SplitNames(const char* path) {
  std::vector<std::string> names;
  std::string current;
  for (const char* p = path; *p; ++p) {
    if (IsSeparator(*p)) {
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty()) names.push_back(std::move(current));
  return names;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case; the first in
// byte order when several do, so that the choice does not depend on the
// order in which the folder lists them.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (!any || found.compare(entry->d_name) > 0) found = entry->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

// Appends the names to the root, resolving "." and "..", then matches each
// name against the file system.
bool Resolve(const std::string& root, const std::vector<std::string>& names, uint32_t flags,
             std::string& out) {
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    if (name == ".") continue;
    if (name == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (flags & kZwinPathTrusted) {
        kept.push_back(name);
      } else {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
      }
      continue;
    }
    kept.push_back(name);
  }

  std::string path = root;
  bool missing = false;
  for (const std::string& name : kept) {
    std::string candidate = Join(path, name);
    std::string actual;
    if (!missing && name != ".." && !Exists(candidate)) {
      if (FindIgnoringCase(path, name, actual)) {
        candidate = Join(path, actual);
      } else {
        missing = true;  // the rest cannot exist either: keep it as written
      }
    }
    path = std::move(candidate);
  }
  if (path.empty()) path = ".";
  out = std::move(path);
  return true;
}

bool HasDrive(const char* path) {
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The root a name starts from, and the rest of the name after it. False when
// the name is relative.
bool AbsoluteRoot(const char* path, std::string& root, const char*& rest) {
  if (HasDrive(path)) {
    root = TheDrives().Root(path[0]);
    rest = path + 2;
    return true;
  }
  if (path[0] == '/') {
    root = "/";
    rest = path;
    return true;
  }
  if (path[0] == '\\') {
    root = TheDrives().Root(TheDrives().Current());
    rest = path;
    return true;
  }
  return false;
}

bool TranslateUnder(const std::string* base, const char* name, std::string& out, uint32_t flags) {
  out.clear();
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::string root;
  const char* rest = name;
  if (!AbsoluteRoot(name, root, rest) && base) root = *base;
  return Resolve(root, SplitNames(rest), flags, out);
}
}  // namespace

bool ZwinTranslatePath(const char* windowsPath, std::string& out, uint32_t flags) {
  return TranslateUnder(nullptr, windowsPath, out, flags);
}

bool ZwinTranslatePathIn(const char* baseFolder, const char* name, std::string& out, uint32_t flags) {
  std::string base;
  if (baseFolder && *baseFolder && !ZwinTranslatePath(baseFolder, base, kZwinPathTrusted)) {
    out.clear();
    return false;
  }
  return TranslateUnder(&base, name, out, flags);
}

void ZwinSetDriveRoot(char letter, const char* folder) { TheDrives().SetRoot(letter, folder); }

std::string ZwinGetDriveRoot(char letter) { return TheDrives().Root(letter); }

void ZwinSetCurrentDrive(char letter) { TheDrives().SetCurrent(letter); }

FILE* ZwinFOpen(const char* windowsPath, const char* mode, uint32_t flags) {
  std::string path;
  if (!ZwinTranslatePath(windowsPath, path, flags)) {
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

/*
 * Maps shell queries and actions onto the host desktop. Special folders come from overrides or
 * from XDG settings, and opening a document or address hands it to an opener program launched
 * detached. The folder overrides and the opener choice are shared state behind one mutex, set
 * through SetSpecialFolder and SetShellOpener. The exported ANSI functions at the end wrap these
 * helpers, turning results into shell error codes and copying text into caller buffers.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "SystemInternal.h"
#include "win/drives.h"
#include "win/process.h"
#include "win/shell.h"
#include "win/sysconfig.h"

namespace zwin {
namespace {

// Every read and write of FolderOverrides and OpenerOverride takes this lock.
std::mutex g_shellLock;
std::map<int, std::string>& FolderOverrides() {
  // Allocated once and never destroyed, so no destructor runs for it at exit.
  static auto* m = new std::map<int, std::string>;
  return *m;
}
std::string& OpenerOverride() {
  static auto* s = new std::string;
  return *s;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a quoted value that is "$HOME/..." or
// an absolute path.
std::string DesktopFromUserDirs() {
  std::string config = detail::Env("XDG_CONFIG_HOME");
  // An empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
  if (config.empty() || config[0] != '/') config = detail::HomeDirectory() + "/.config";
  std::string text;
  if (!detail::ReadSmallFile(config + "/user-dirs.dirs", 65536, text)) return std::string();
  const std::string_view key = "XDG_DESKTOP_DIR=\"";
  for (std::string_view line : detail::SplitLines(text)) {
    // Only a line that starts exactly with the key and its opening quote matches, so leading
    // spaces skip the line.
    if (line.substr(0, key.size()) != key) continue;
    size_t close = line.find('"', key.size());
    if (close == std::string_view::npos) continue;
    std::string value(line.substr(key.size(), close - key.size()));
    // Only $HOME is expanded: "$HOME/Desk" gives the home folder plus /Desk. A relative value is
    // skipped and the next line is tried.
    if (value.compare(0, 5, "$HOME") == 0) return detail::HomeDirectory() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return std::string();
}

bool IsAddress(std::string_view text, std::string& scheme) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;  // "C:" is a drive
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(text[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    char c = text[i];
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  scheme = detail::LowerAscii(text.substr(0, colon));
  return true;
}

}  // namespace

// Creates the Windows folder and its SYSTEM subfolder on every call; an empty result means
// translation or creation failed.
std::string WindowsFolderHost() {
  std::string host;
  if (!DriveMap::Get().Translate(SystemConfig::WindowsDirectory(), host)) return std::string();
  if (!detail::MakeDirectories(host + "/SYSTEM", 0755)) return std::string();
  return host;
}

std::string SystemFolderHost() {
  std::string windows = WindowsFolderHost();
  return windows.empty() ? windows : windows + "/SYSTEM";
}

std::string SpecialFolder(int csidl) {
  {
    std::lock_guard<std::mutex> g(g_shellLock);
    // CSIDL_DESKTOP and CSIDL_DESKTOPDIRECTORY share one override. A set override wins outright:
    // if its folder is missing, the result is empty rather than the default.
    auto it = FolderOverrides().find(csidl == CSIDL_DESKTOP ? CSIDL_DESKTOPDIRECTORY : csidl);
    if (it != FolderOverrides().end()) return IsFolder(it->second) ? it->second : std::string();
  }
  std::string folder;
  // Only the programs and desktop folders have defaults; any other csidl without an override gives
  // an empty string.
  if (csidl == CSIDL_PROGRAMS) {
    std::string data = detail::Env("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') data = detail::HomeDirectory() + "/.local/share";
    folder = data + "/applications";
  } else if (csidl == CSIDL_DESKTOPDIRECTORY || csidl == CSIDL_DESKTOP) {
    folder = DesktopFromUserDirs();
    if (!IsFolder(folder)) folder = detail::HomeDirectory() + "/Desktop";
  }
  return IsFolder(folder) ? folder : std::string();
}

void SetSpecialFolder(int csidl, const std::string& hostPath) {
  std::lock_guard<std::mutex> g(g_shellLock);
  if (csidl == CSIDL_DESKTOP) csidl = CSIDL_DESKTOPDIRECTORY;
  // An empty path removes the override, so the default applies again.
  if (hostPath.empty()) FolderOverrides().erase(csidl);
  else FolderOverrides()[csidl] = hostPath;
}

void SetShellOpener(const std::string& program) {
  std::lock_guard<std::mutex> g(g_shellLock);
  OpenerOverride() = program;
}

std::string ShellOpener() {
  std::lock_guard<std::mutex> g(g_shellLock);
  return OpenerOverride().empty() ? std::string("xdg-open") : OpenerOverride();
}

int ShellOpen(std::string_view text) {
  // An embedded NUL would cut the text when it is passed as a C string, so it is refused.
  if (text.empty() || text.find('\0') != std::string_view::npos) return SE_ERR_FNF;
  std::string argument, scheme;
  if (IsAddress(text, scheme)) {
    // Only these schemes are handed to the opener; any other address gets SE_ERR_NOASSOC.
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "ftp" && scheme != "file")
      return SE_ERR_NOASSOC;
    argument = std::string(text);
  } else {
    std::string host;
    if (!DriveMap::Get().Translate(text, host)) return SE_ERR_PNF;
    struct stat st {};
    // A missing entry gives SE_ERR_FNF when its parent folder exists and SE_ERR_PNF when it does
    // not.
    if (stat(host.c_str(), &st) != 0) return IsFolder(detail::ParentOf(host)) ? SE_ERR_FNF : SE_ERR_PNF;
    argument = host;
  }
  if (argument[0] == '-') argument = "./" + argument;  // never taken for an option
  LaunchRequest request;
  // The opener is looked up in PATH; if it is not found, SE_ERR_NOASSOC is returned without a
  // launch.
  request.argv = {detail::FindInPath(ShellOpener()), argument};
  request.detached = true;
  if (request.argv[0].empty()) return SE_ERR_NOASSOC;
  DWORD error = 0;
  // 42 is above 32, which the shell API reads as success. The launcher's error code is not used.
  return Launcher().Launch(request, error) ? 42 : SE_ERR_NOASSOC;
}

}  // namespace zwin

namespace {

HINSTANCE ShellResult(int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

}  // namespace

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  // The reported text is the configured DOS path, not the host path.
  zwin::WindowsFolderHost();  // makes sure the folder exists
  return zwin::detail::CopyOutText(zwin::SystemConfig::WindowsDirectory(), buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  zwin::WindowsFolderHost();
  std::string windows = zwin::SystemConfig::WindowsDirectory();
  // A backslash is added only when missing, so C:\WINDOWS gives C:\WINDOWS\SYSTEM.
  if (!windows.empty() && windows.back() != '\\') windows += '\\';
  return zwin::detail::CopyOutText(windows + "SYSTEM", buffer, size);
}

// Writes a host path, not a DOS path, and path must hold MAX_PATH bytes. It is emptied first so
// that every failure leaves an empty string. With create set, only the default programs folder can
// be created, and it is then looked up again, so an override still wins.
BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
  if (!path) return FALSE;
  path[0] = '\0';
  std::string folder = zwin::SpecialFolder(csidl);
  if (folder.empty() && create && csidl == CSIDL_PROGRAMS) {
    std::string data = zwin::detail::Env("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') data = zwin::detail::HomeDirectory() + "/.local/share";
    if (zwin::detail::MakeDirectories(data + "/applications", 0755)) folder = zwin::SpecialFolder(csidl);
  }
  // A folder of MAX_PATH characters or more cannot fit with its terminator, so it fails rather
  // than being cut.
  if (folder.empty() || folder.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, INT) {
  // Only the 'open' verb, or none, is accepted; the parameters, directory and show state are
  // ignored.
  if (operation && *operation && !zwin::detail::EqualsNoCase(operation, "open")) return ShellResult(SE_ERR_NOASSOC);
  if (!file) return ShellResult(SE_ERR_FNF);
  return ShellResult(zwin::ShellOpen(file));
}

// Checks that the file exists as a regular file and reports the file's own DOS path, not an
// associated program. result must hold MAX_PATH bytes.
HINSTANCE FindExecutableA(LPCSTR file, LPCSTR directory, LPSTR result) {
  if (result) result[0] = '\0';
  if (!file || !*file) return ShellResult(SE_ERR_FNF);
  std::string dos = file;
  if (directory && *directory) {
    if (std::strpbrk(file, "\\/:")) return ShellResult(SE_ERR_FNF);  // a plain name inside the folder
    std::string folder;
    // Translating the folder alone tells a bad folder (SE_ERR_PNF) from a missing file
    // (SE_ERR_FNF).
    if (!zwin::DriveMap::Get().Translate(directory, folder)) return ShellResult(SE_ERR_PNF);
    dos = std::string(directory) + "\\" + file;
  }
  std::string host, found;
  struct stat st {};
  if (!zwin::DriveMap::Get().Translate(dos, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return ShellResult(SE_ERR_FNF);
  if (!zwin::DriveMap::Get().ToDos(host, found) || found.size() >= MAX_PATH) return ShellResult(SE_ERR_FNF);
  if (result) std::memcpy(result, found.c_str(), found.size() + 1);
  return ShellResult(42);
}

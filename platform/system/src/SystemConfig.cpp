/*
 * Holds process-wide settings. Each getter returns the value stored through its setter, otherwise
 * one from the environment, otherwise a default under the home folder or a fixed value. All values
 * live in one state object behind one mutex; getters copy under the lock and read the environment
 * outside it. Reset clears everything so the environment and defaults apply again.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "SystemInternal.h"
#include "win/sysconfig.h"

namespace zwin {
namespace {

// Empty strings and an execAllowed of -1 mean "not set".
struct ConfigState {
  std::mutex lock;
  std::string configRoot, dataRoot, runtimeRoot, windowsDir;
  int execAllowed = -1;
  std::function<void(const std::string&)> logSink;
};

ConfigState& State() {
  static ConfigState* state = new ConfigState;  // lives until exit; used from other statics
  return *state;
}

// The program's own variable is used as given, even when relative. The XDG variable counts only
// when absolute and gets the program's subfolder appended. Otherwise a path under the home folder
// is used.
std::string XdgFolder(const char* override, const char* xdgName, const char* homeRelative) {
  std::string v = detail::Env(override);
  if (!v.empty()) return v;
  v = detail::Env(xdgName);
  if (!v.empty() && v[0] == '/') return v + "/reelplay";
  return detail::HomeDirectory() + homeRelative;
}

// A private folder of this user: created 0700, refused when another user owns
// it or when group or others may use it.
bool PrivateFolder(const std::string& dir) {
  if (!detail::MakeDirectories(dir, 0700)) return false;
  struct stat st {};
  // lstat makes a link at the name fail, even one pointing to a suitable folder.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Mode 0700 passes, while 0750 fails because its group bits fall in 077.
  return st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string SystemConfig::ConfigRoot() {
  {
    std::lock_guard<std::mutex> g(State().lock);
    if (!State().configRoot.empty()) return State().configRoot;
  }
  return XdgFolder("REELPLAY_CONFIG_HOME", "XDG_CONFIG_HOME", "/.config/reelplay");
}

void SystemConfig::SetConfigRoot(const std::string& dir) {
  std::lock_guard<std::mutex> g(State().lock);
  State().configRoot = dir;
}

std::string SystemConfig::DataRoot() {
  {
    std::lock_guard<std::mutex> g(State().lock);
    if (!State().dataRoot.empty()) return State().dataRoot;
  }
  return XdgFolder("REELPLAY_DATA_HOME", "XDG_DATA_HOME", "/.local/share/reelplay");
}

void SystemConfig::SetDataRoot(const std::string& dir) {
  std::lock_guard<std::mutex> g(State().lock);
  State().dataRoot = dir;
}

// Even a set value goes through PrivateFolder, which creates it if needed and returns an empty
// string when the folder is not private.
std::string SystemConfig::RuntimeRoot() {
  std::string dir;
  {
    std::lock_guard<std::mutex> g(State().lock);
    dir = State().runtimeRoot;
  }
  if (dir.empty()) dir = detail::Env("REELPLAY_RUNTIME_DIR");
  if (dir.empty()) {
    std::string xdg = detail::Env("XDG_RUNTIME_DIR");
    if (!xdg.empty() && xdg[0] == '/') dir = xdg + "/reelplay";
  }
  // The last fallback is a per-user folder in /tmp named by the numeric uid.
  if (dir.empty()) dir = "/tmp/reelplay-" + std::to_string(getuid());
  return PrivateFolder(dir) ? dir : std::string();
}

void SystemConfig::SetRuntimeRoot(const std::string& dir) {
  std::lock_guard<std::mutex> g(State().lock);
  State().runtimeRoot = dir;
}

std::string SystemConfig::WindowsDirectory() {
  {
    std::lock_guard<std::mutex> g(State().lock);
    if (!State().windowsDir.empty()) return State().windowsDir;
  }
  std::string v = detail::Env("REELPLAY_WINDOWS_DIR");
  // The default is C:\WINDOWS.
  return v.empty() ? std::string("C:\\WINDOWS") : v;
}

void SystemConfig::SetWindowsDirectory(const std::string& dosPath) {
  std::lock_guard<std::mutex> g(State().lock);
  State().windowsDir = dosPath;
}

bool SystemConfig::ExecAllowed() {
  {
    std::lock_guard<std::mutex> g(State().lock);
    if (State().execAllowed >= 0) return State().execAllowed != 0;
  }
  // An unset variable means allowed; only 0, false or no (any case) forbid exec.
  std::string v = detail::Env("REELPLAY_ALLOW_EXEC");
  return !(v == "0" || detail::EqualsNoCase(v, "false") || detail::EqualsNoCase(v, "no"));
}

void SystemConfig::SetExecAllowed(int allowed) {
  std::lock_guard<std::mutex> g(State().lock);
  // A negative value returns the setting to the environment; any other nonzero value stores 1.
  State().execAllowed = allowed < 0 ? -1 : (allowed ? 1 : 0);
}

void SystemConfig::Log(const std::string& line) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard<std::mutex> g(State().lock);
    // The sink is copied under the lock and called outside it, so a sink may call the setters
    // without deadlocking on the mutex.
    sink = State().logSink;
  }
  if (sink) sink(line);
  else std::fprintf(stderr, "reelplay: %s\n", line.c_str());
}

void SystemConfig::SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> g(State().lock);
  State().logSink = std::move(sink);
}

void SystemConfig::Reset() {
  std::lock_guard<std::mutex> g(State().lock);
  State().configRoot.clear();
  State().dataRoot.clear();
  State().runtimeRoot.clear();
  State().windowsDir.clear();
  State().execAllowed = -1;
  State().logSink = nullptr;
}

}  // namespace zwin

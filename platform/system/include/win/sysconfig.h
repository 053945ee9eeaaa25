// What the system services share: where they keep their files, the switch
// that turns program launches off, and the log hook.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

namespace zwin {

// Folders and switches of the system service. Each value comes from an
// override set by the program or a test, else from the environment, else from
// the XDG defaults. Setting an empty text restores the default.
class SystemConfig {
 public:
  // Per-user configuration folder: REELPLAY_CONFIG_HOME, else
  // $XDG_CONFIG_HOME/reelplay, else ~/.config/reelplay. The registry lives
  // in its "registry" subfolder.
  static std::string ConfigRoot();
  static void SetConfigRoot(const std::string& dir);

  // Per-user data folder: REELPLAY_DATA_HOME, else $XDG_DATA_HOME/reelplay,
  // else ~/.local/share/reelplay. Drive C: defaults to its "C" subfolder.
  static std::string DataRoot();
  static void SetDataRoot(const std::string& dir);

  // Per-user runtime folder for lock files: REELPLAY_RUNTIME_DIR, else
  // $XDG_RUNTIME_DIR/reelplay, else /tmp/reelplay-<uid>. Created with mode
  // 0700 on first use; a folder owned by another user or open to others is
  // refused (empty result).
  static std::string RuntimeRoot();
  static void SetRuntimeRoot(const std::string& dir);

  // The emulated Windows folder as a DOS path (default "C:\WINDOWS", or
  // REELPLAY_WINDOWS_DIR); the system folder is its "SYSTEM" subfolder.
  static std::string WindowsDirectory();
  static void SetWindowsDirectory(const std::string& dosPath);

  // Program launches (WinExec, CreateProcess, ShellExecute, the folder
  // chooser) really start programs only while this is true. The environment
  // switch REELPLAY_ALLOW_EXEC=0 turns every launch into a logged no-op that
  // reports success. SetExecAllowed(-1) follows the environment again.
  static bool ExecAllowed();
  static void SetExecAllowed(int allowed);

  // Log lines of the service ("exec disabled: ...", refused paths). They go
  // to the sink when one is set, else to stderr.
  static void Log(const std::string& line);
  static void SetLogSink(std::function<void(const std::string&)> sink);

  // Back to the environment and the defaults (tests).
  static void Reset();
};

}  // namespace zwin

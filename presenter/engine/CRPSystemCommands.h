// The script manager's commands that reach the machine: programs and
// documents, files and folders, the registry, the folder chooser, shortcuts,
// the window title and the product identity with its ini file, the updater,
// and the array edits and variable removals of scripts. The script manager
// offers every message it receives; ids that are no system command are left
// alone.
//
// When SETTITLE finds no installed product, a line on standard error says
// which ini file was read and what it lacked.
//
// Scripts are code: starting programs is their job. Everything goes through
// the platform's safe forms: programs get argument vectors and never a shell,
// paths go through the drive map and stay inside the drive roots, and script
// texts are only ever arguments (never a format, an ini line break or a
// registry file name).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CScriptManager.h"
#include "win/system.h"
#include "win/user.h"

class CRPSystemCommands : public IRPSystemCommands {
 public:
  // Message ids of the commands handled here.
  enum : int32_t {
    kMsgDeleteAllGroups = 34,
    kMsgRemoveVar = 36,
    kMsgAddTailVar = 41,
    kMsgReplaceArray = 42,
    kMsgSetCharVar = 43,
    kMsgSpawn = 74,
    kMsgShellExecute = 75,
    kMsgInternetCon = 78,
    kMsgSetTitle = 79,
    kMsgSetCdRom = 80,
    kMsgCopyFileToHd = 81,
    kMsgRemoveFile = 82,
    kMsgRemoveDir = 83,
    kMsgCreateDirectory = 84,
    kMsgSpawnWait = 86,
    kMsgCreateProcessWait = 87,
    kMsgIntegerToString = 88,
    kMsgGetRegKeyValue = 89,
    kMsgSetRegKeyValue = 90,
    kMsgEraseRegKeyValue = 91,
    kMsgDeleteRegKey = 92,
    kMsgGetWindowsDir = 93,
    kMsgSearchExecutable = 94,
    kMsgGetProgramsDir = 95,
    kMsgCreateProcess = 96,
    kMsgCopyDirFiles = 97,
    kMsgChooseDirectory = 98,
    kMsgGetCurrentDir = 99,
    kMsgGetDesktopDir = 100,
    kMsgCreateShortcut = 101,
    kMsgChdir = 295,
  };

  // Posted to the main window when a program that a command waits for (or
  // started) has ended: the program's own completion event, never a quit.
  static constexpr UINT kProgramEndedMessage = WM_APP + 21;
  // Texts copied into the fixed buffers of the commands.
  static constexpr size_t kMaxPathChars = 259;
  // SEARCH_EXECUTABLE: folders deep and entries visited at most.
  static constexpr int kSearchDepth = 12;
  static constexpr size_t kSearchEntries = 200000;
  // The deletion of the old updater before the new one takes its name.
  static constexpr int kDeleteTries = 20;
  static constexpr uint32_t kDeleteRetryMs = 50;

  CRPSystemCommands();
  ~CRPSystemCommands() override;
  CRPSystemCommands(const CRPSystemCommands&) = delete;
  CRPSystemCommands& operator=(const CRPSystemCommands&) = delete;

  void HandleCommand(CScriptManager& manager, const CMessageRecord& msg) override;

  // ---- What the window procedure and the main loop use ----

  // The waiting-for-process flag: set by SPAWN, SPAWN_WAIT and
  // CREATE_PROCESS_WAIT; cleared when the window is activated and when the
  // started program ends (so a run without a focus change never freezes).
  bool IsWaitingForProcess() const { return m_waiting->load() != 0; }
  void OnWindowActivated() { m_waiting->store(0); }
  // WM_USER+20: the updater says it has finished.
  void OnUpdaterDone() { m_updaterDone->store(true); }

  // The program's own command line, handed to the patch program.
  void SetCommandLine(std::string commandLine) { m_commandLine = std::move(commandLine); }

  // REMOVEVAR: the name goes on the script interpreter's removal list (the
  // variable leaves the global table when the next script is loaded); the
  // interpreter installs the hook. Without one the names are kept here.
  void SetVariableRemoval(std::function<void(const std::string&)> remove) { m_removeVariable = std::move(remove); }
  const std::vector<std::string>& PendingRemovals() const { return m_removals; }
  // DELETEALLGROUPS also releases the script's macro list, which the parser
  // owns: it installs the release here.
  void SetMacroRelease(std::function<void()> release) { m_releaseMacros = std::move(release); }

  // What SETTITLE and the ini file set.
  const std::string& ProductName() const { return m_product; }
  const std::optional<std::string>& UpdaterFolder() const { return m_updaterFolder; }
  bool UpdaterValid() const { return m_updaterValid; }

  // Pumps window messages (translated and dispatched) until done() holds.
  // Messages of the program's own events stop nothing; a quit or the start
  // of the shutdown ends the pump at once (false), leaving what is queued to
  // the main loop; a script handed over meanwhile is kept for the main loop
  // too. Runs no tick.
  bool PumpMessagesUntil(const std::function<bool()>& done);

 private:
  // Sender's group, parameter texts and result variables.
  static std::string Text1(const CMessageRecord& msg, int index);
  static std::string Text2(const CMessageRecord& msg, int index);
  static void SetResult(const CMessageRecord& msg, const std::string& variable, const std::string& text);
  // Paths and command lines fill buffers of kMaxPathChars characters. A
  // longer text would be cut into another name, so the command refuses it.
  static bool FitsPathBuffer(const std::string& text) { return text.size() <= kMaxPathChars; }

  // Variables and arrays.
  void HandleArrays(const CMessageRecord& msg);
  void HandleIntegerToString(const CMessageRecord& msg);

  // Programs and documents.
  void HandleSpawn(const CMessageRecord& msg);
  void HandleSpawnWait(const CMessageRecord& msg);
  void HandleCreateProcessWait(const CMessageRecord& msg);
  void HandleCreateProcess(const CMessageRecord& msg);
  void HandleShellExecute(const CMessageRecord& msg);
  // Wakes the main loop when the program ends, and ends the wait for it
  // (endsWait).
  void WatchChild(const zwin::ChildProcessPtr& child, bool endsWait);

  // Files, folders and the shell's folders.
  void HandleFiles(const CMessageRecord& msg);
  void HandleFolders(const CMessageRecord& msg);
  void HandleShortcut(const CMessageRecord& msg);

  // The registry.
  void HandleRegistry(const CMessageRecord& msg);

  // SETTITLE, the ini file and the updater.
  void HandleSetTitle(CScriptManager& manager, const CMessageRecord& msg);
  // False, with the reason, when the ini file cannot be read or does not
  // list the product.
  bool ReadInstallIni(const std::string& product, std::string& reason);
  void RunUpdater(CScriptManager& manager, int depth);
  void RestartCheck(CScriptManager& manager, int depth);
  void PatchCheck();

  std::shared_ptr<std::atomic<int32_t>> m_waiting;
  std::shared_ptr<std::atomic<bool>> m_updaterDone;
  std::string m_product;
  std::optional<std::string> m_updaterFolder;
  bool m_updaterValid = false;
  std::string m_commandLine;
  std::vector<std::string> m_removals;
  std::function<void(const std::string&)> m_removeVariable;
  std::function<void()> m_releaseMacros;
};

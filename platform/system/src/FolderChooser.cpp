/*
 * Lets the user pick a host folder and returns it as a DOS path. ChooseFolder translates the DOS
 * starting folder to a host path, asks the chooser set by SetChooser (or the built-in
 * DialogFolderChooser), and maps the answer back through DriveMap. The dialog chooser runs zenity
 * or kdialog as a child process and reads the chosen path from its standard output.
 * ScriptedFolderChooser records each request and replays a preset answer.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "SystemInternal.h"
#include "win/drives.h"
#include "win/shell.h"
#include "win/sysconfig.h"

extern char** environ;

namespace zwin {
namespace {

// Chooser installed by SetChooser; null selects the built-in dialog chooser. The pointer is not
// owned, so the object must outlive its use.
std::atomic<FolderChooser*> g_chooser{nullptr};

bool IsFolder(const std::string& path) {
  struct stat st {};
  // An empty path is rejected before stat, so an empty dialog answer never counts as a folder.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs a dialog program and reads what it prints. True when it ended with
// exit code 0.
bool RunDialog(const std::vector<std::string>& args, std::string& output) {
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child; the dup2 action still puts a copy of the
  // write end on the child's stdout.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t empty;
  sigemptyset(&empty);
  // The dialog starts with no blocked signals, whatever the calling thread blocks.
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must close its write end, or read would never see end of file once the dialog
  // exits.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }
  char buf[4096];
  while (true) {
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past 64 KiB the data is dropped but reading goes on, so the dialog never blocks on a full
    // pipe.
    if (output.size() < 65536) output.append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool DialogFolderChooser::Choose(const std::string& prompt, const std::string& initialHostFolder,
                                 std::string& chosen) {
  chosen.clear();
  auto fallback = [&]() {
    if (!IsFolder(initialHostFolder)) return false;
    chosen = initialHostFolder;
    return true;
  };
  // Without an X11 or Wayland display, or when exec is disabled, the starting folder itself is the
  // answer, provided it exists.
  bool display = !detail::Env("DISPLAY").empty() || !detail::Env("WAYLAND_DISPLAY").empty();
  if (!SystemConfig::ExecAllowed() || !display) return fallback();
  std::vector<std::string> args;
  std::string tool = detail::FindInPath("zenity");
  if (!tool.empty()) {
    // The prompt goes only into the title, which zenity shows as plain text.
    args = {tool, "--file-selection", "--directory", "--title=" + prompt};
    if (IsFolder(initialHostFolder)) args.push_back("--filename=" + initialHostFolder + "/");
  } else if (!(tool = detail::FindInPath("kdialog")).empty()) {
    args = {tool, "--title", prompt, "--getexistingdirectory", IsFolder(initialHostFolder) ? initialHostFolder : "."};
  } else {
    return fallback();
  }
  std::string output;
  // A dialog that exits nonzero, or prints something that is not an existing folder, gives false;
  // the fallback is not used here.
  if (!RunDialog(args, output) || !IsFolder(output)) return false;
  chosen = output;
  return true;
}

bool ScriptedFolderChooser::Choose(const std::string& prompt, const std::string& initialHostFolder,
                                   std::string& chosen) {
  prompts.push_back(prompt);
  initialFolders.push_back(initialHostFolder);
  // An answer is reported only when answerOk is set; otherwise chosen is emptied.
  chosen = answerOk ? answer : std::string();
  return answerOk;
}

FolderChooser& Chooser() {
  static DialogFolderChooser real;
  FolderChooser* c = g_chooser.load();
  return c ? *c : real;
}

void SetChooser(FolderChooser* chooser) { g_chooser.store(chooser); }

std::string ChooseFolder(const std::string& prompt, std::string_view initialDosFolder) {
  std::string initial, chosen, dos;
  // The result of Translate is not checked; the chooser's own folder test decides whether the
  // starting folder is used.
  if (!initialDosFolder.empty()) DriveMap::Get().Translate(initialDosFolder, initial);
  if (!Chooser().Choose(prompt, initial, chosen)) return std::string();
  // A host folder outside every mapped drive has no DOS name, so it is logged and an empty string
  // is returned.
  if (!DriveMap::Get().ToDos(chosen, dos)) {
    SystemConfig::Log("chosen folder lies on no drive: " + chosen);
    return std::string();
  }
  return dos;
}

}  // namespace zwin

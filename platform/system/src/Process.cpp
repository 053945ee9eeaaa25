/*
 * Starts host programs for Windows-style calls and tracks them until they end. WinExec and
 * CreateProcessA split a command line by Windows quoting rules and resolve the program through
 * DriveMap or PATH. They pass a LaunchRequest to the current launcher, which is PosixLauncher
 * unless SetLauncher installed another, such as RecordingLauncher. A launched child becomes a
 * ChildProcess whose reaper thread records its exit code. CreateProcessA wraps that child in
 * kernel handles that WaitForSingleObject and GetExitCodeProcess look up, while ProcessWaiter
 * starts and waits on its own thread and reports through a hook.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "SystemInternal.h"
#include "win/drives.h"
#include "win/kernel.h"
#include "win/process.h"
#include "win/sysconfig.h"

// Passed to posix_spawn so each child gets this process's environment.
extern char** environ;

namespace zwin {

// Besides the kernel's error codes.
constexpr DWORD kErrorBadFormat = 11;      // ERROR_BAD_FORMAT
constexpr DWORD kErrorBadExeFormat = 193;  // ERROR_BAD_EXE_FORMAT

// ---------------------------------------------------------------------------
// Command-line splitting

std::vector<std::string> SplitCommandLine(std::string_view s) {
  std::vector<std::string> args;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < s.size() && blank(s[i])) ++i;
  if (i >= s.size()) return args;

  // The program name: up to the closing quote, or up to the first blank.
  std::string program;
  // The program name takes no backslash escapes: "C:\Program Files\x.exe" /a gives C:\Program
  // Files\x.exe, and any text right after the closing quote is appended to it.
  if (s[i] == '"') {
    ++i;
    while (i < s.size() && s[i] != '"') program += s[i++];
    if (i < s.size()) ++i;
    while (i < s.size() && !blank(s[i])) program += s[i++];
  } else {
    while (i < s.size() && !blank(s[i])) program += s[i++];
  }
  args.push_back(std::move(program));

  while (true) {
    while (i < s.size() && blank(s[i])) ++i;
    if (i >= s.size()) break;
    std::string arg;
    bool quoted = false;
    // Inside quotes a blank belongs to the argument; outside quotes a blank ends it.
    while (i < s.size() && (quoted || !blank(s[i]))) {
      if (s[i] == '\\') {
        size_t run = 0;
        while (i < s.size() && s[i] == '\\') {
          ++run;
          ++i;
        }
        // Backslashes are special only before a quote. A run of 2n gives n backslashes and the
        // quote toggles quoting; a run of 2n+1 gives n and a literal quote. So a\\\"b gives a\"b,
        // and a\\"b c" gives a\b c.
        if (i < s.size() && s[i] == '"') {
          arg.append(run / 2, '\\');
          if (run % 2) {
            arg += '"';
            ++i;
          }
          // An even run leaves the quote to the code below.
        } else {
          arg.append(run, '\\');
        }
      } else if (s[i] == '"') {
        // Inside quotes a doubled quote yields one literal quote and quoting stays on, so "a""b"
        // gives a"b.
        if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

// ---------------------------------------------------------------------------
// Child processes

std::shared_ptr<ChildProcess> ChildProcess::Finished(uint32_t exitCode) {
  // Pid 0 marks a child that never ran; it is already ended with the given code.
  std::shared_ptr<ChildProcess> child(new ChildProcess(0));
  child->SetEnded(exitCode);
  return child;
}

std::shared_ptr<ChildProcess> ChildProcess::Adopt(pid_t pid) {
  std::shared_ptr<ChildProcess> child(new ChildProcess(pid));
  // The reaper waits for exactly this child, never for "any child", so that
  // children started by other code are left alone.
  std::thread([child] {
    // The detached thread holds a reference to child, so the object lives at least until the child
    // is reaped.
    int status = 0;
    pid_t r;
    do {
      r = waitpid(child->pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    uint32_t code = 0;
    if (r == child->pid_) {
      // A normal exit gives its status, and death by a signal gives 128 plus the signal number, so
      // SIGTERM (15) gives 143. If waitpid fails, the code stays 0.
      if (WIFEXITED(status)) code = static_cast<uint32_t>(WEXITSTATUS(status));
      else if (WIFSIGNALED(status)) code = 128u + static_cast<uint32_t>(WTERMSIG(status));
    }
    child->SetEnded(code);
  }).detach();
  return child;
}

void ChildProcess::SetEnded(uint32_t exitCode) {
  {
    // exitCode_ is written together with ended_ under the lock, so a waiter that sees ended_ also
    // sees the code.
    std::lock_guard<std::mutex> g(lock_);
    ended_ = true;
    exitCode_ = exitCode;
  }
  ended_cv_.notify_all();
}

bool ChildProcess::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> g(lock_);
  // INFINITE waits with no limit; any other value is a limit in milliseconds, and the result tells
  // whether the child ended in time.
  if (timeoutMs == INFINITE) {
    ended_cv_.wait(g, [this] { return ended_; });
    return true;
  }
  return ended_cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return ended_; });
}

bool ChildProcess::Ended() {
  std::lock_guard<std::mutex> g(lock_);
  return ended_;
}

uint32_t ChildProcess::ExitCode() {
  std::lock_guard<std::mutex> g(lock_);
  return exitCode_;
}

// ---------------------------------------------------------------------------
// Launchers

namespace {

// Maps a posix_spawn error to a Windows error code; any errno not listed becomes
// ERROR_FILE_NOT_FOUND.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return kErrorBadExeFormat;
    default: return ERROR_FILE_NOT_FOUND;
  }
}

// Builds a loggable command line. Each argument is quoted, quotes and backslashes get a preceding
// backslash, and control characters become '?', so a\tb logs as "a?b".
std::string QuoteForLog(const std::vector<std::string>& argv) {
  std::string out;
  for (const std::string& a : argv) {
    if (!out.empty()) out += ' ';
    out += '"';
    for (char c : a) {
      if (c == '"' || c == '\\') out += '\\';
      out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    }
    out += '"';
  }
  return out;
}

std::atomic<ProcessLauncher*> g_launcher{nullptr};

}  // namespace

ChildProcessPtr PosixLauncher::Launch(const LaunchRequest& request, DWORD& error) {
  error = 0;
  // An empty argv or program name is refused before the exec check, so it is reported even when
  // exec is disabled.
  if (request.argv.empty() || request.argv[0].empty()) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  if (!SystemConfig::ExecAllowed()) {
    SystemConfig::Log("exec disabled: " + QuoteForLog(request.argv) +
                      (request.workingDirectory.empty() ? "" : " in " + request.workingDirectory));
    // With exec disabled, the request is only logged and an already ended child with code 0 is
    // returned, so callers go on as if it had run.
    return ChildProcess::Finished(0);
  }

  std::vector<char*> argv;
  for (const std::string& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // Nothing but stdin, stdout and stderr reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The child changes to the working folder itself; this process's current folder is not touched.
  if (!request.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, request.workingDirectory.c_str());
  // The child starts with no blocked signals and default dispositions, even
  // for signals this process blocks or handles.
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  for (int sig : {SIGUSR1, SIGUSR2, SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // A detached child starts a new session, which separates it from this process's session and
  // process group.
  if (request.detached) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = 0;
  // posix_spawn treats argv[0] as a path and does no PATH search, so the program must already be
  // resolved, as StartCommandLine and CreateProcessA do.
  int rc = posix_spawn(&pid, request.argv[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    error = ErrorFromErrno(rc);
    return nullptr;
  }
  return ChildProcess::Adopt(pid);
}

// Records a copy of each request and reports failError. A nonzero failError gives null; otherwise
// the result is an already ended child with exitCode.
ChildProcessPtr RecordingLauncher::Launch(const LaunchRequest& request, DWORD& error) {
  std::lock_guard<std::mutex> g(lock_);
  requests_.push_back(request);
  error = failError;
  return failError ? nullptr : ChildProcess::Finished(exitCode);
}

std::vector<LaunchRequest> RecordingLauncher::Requests() {
  std::lock_guard<std::mutex> g(lock_);
  return requests_;
}

void RecordingLauncher::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  requests_.clear();
}

// Returns the launcher set by SetLauncher, or a process-wide PosixLauncher when none is set; a set
// launcher is not owned.
ProcessLauncher& Launcher() {
  static PosixLauncher real;
  ProcessLauncher* l = g_launcher.load();
  return l ? *l : real;
}

void SetLauncher(ProcessLauncher* launcher) { g_launcher.store(launcher); }

// ---------------------------------------------------------------------------
// Program resolution

namespace {

bool IsProgramFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasExeSuffix(std::string_view name) {
  // The name must be longer than the suffix, so ".exe" alone does not count; the comparison
  // ignores case.
  return name.size() > 4 && detail::EqualsNoCase(name.substr(name.size() - 4), ".exe");
}

}  // namespace

bool ResolveProgram(std::string_view program, std::string& hostPath, DWORD& error) {
  error = 0;
  hostPath.clear();
  if (program.empty() || program.find('\0') != std::string_view::npos) {
    error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  // Each name is tried as given and, if it ends in .exe, also without the suffix, so tool.EXE
  // tries tool.EXE and then tool.
  std::vector<std::string> candidates{std::string(program)};
  if (HasExeSuffix(program)) candidates.emplace_back(program.substr(0, program.size() - 4));

  // A name with a backslash, slash or colon is a path and is looked up only through DriveMap,
  // never on PATH. ERROR_PATH_NOT_FOUND means no candidate could be translated;
  // ERROR_FILE_NOT_FOUND means none named a regular file.
  if (program.find_first_of("\\/:") != std::string_view::npos) {
    bool translated = false;
    for (const std::string& c : candidates) {
      std::string host;
      if (!DriveMap::Get().Translate(c, host)) continue;
      translated = true;
      if (IsProgramFile(host)) {
        hostPath = host;
        return true;
      }
    }
    error = translated ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return false;
  }
  // A bare name: the current folder first (as Windows does), then PATH.
  for (const std::string& c : candidates) {
    std::string host;
    // A file in the current folder must also be executable by this user.
    if (DriveMap::Get().Translate(c, host) && IsProgramFile(host) && access(host.c_str(), X_OK) == 0) {
      hostPath = host;
      return true;
    }
  }
  for (const std::string& c : candidates) {
    std::string full = detail::FindInPath(c);
    if (!full.empty()) {
      hostPath = full;
      return true;
    }
  }
  error = ERROR_FILE_NOT_FOUND;
  return false;
}

ChildProcessPtr StartCommandLine(std::string_view commandLine, std::string_view workingDirectory, bool detached,
                                 DWORD& error) {
  LaunchRequest request;
  request.argv = SplitCommandLine(commandLine);
  request.detached = detached;
  if (request.argv.empty()) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  std::string program = request.argv[0];
  // On success the resolved host path replaces argv[0]; the other arguments are passed on
  // unchanged.
  if (!ResolveProgram(program, request.argv[0], error)) return nullptr;
  // A working folder that cannot be translated fails the start rather than letting the child run
  // in the current folder.
  if (!workingDirectory.empty() && !DriveMap::Get().Translate(workingDirectory, request.workingDirectory)) {
    error = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  return Launcher().Launch(request, error);
}

// ---------------------------------------------------------------------------
// Start and wait on a worker thread

struct ProcessWaiter::Shared {
  // State shared with the worker thread, which keeps it alive after the waiter is gone. lock
  // guards both flags and the hook call.
  std::mutex lock;
  bool cancelled = false;
  bool finished = false;
  DoneHook hook;
};

// Destruction cancels, so the hook never runs after the waiter is gone.
ProcessWaiter::~ProcessWaiter() { Cancel(); }

bool ProcessWaiter::Start(std::string commandLine, DoneHook hook) {
  // Any previous run is cancelled first, and its hook will not be called.
  Cancel();
  auto shared = std::make_shared<Shared>();
  shared->hook = std::move(hook);
  // std::thread throws std::system_error when no thread can be created; Start then returns false
  // and keeps no state.
  try {
    worker_ = std::thread([shared, commandLine = std::move(commandLine)] {
      DWORD error = 0;
      ChildProcessPtr child = StartCommandLine(commandLine, std::string_view(), false, error);
      bool started = child != nullptr;
      uint32_t code = 0;
      if (child) {
        child->Wait(INFINITE);
        code = child->ExitCode();
      }
      std::lock_guard<std::mutex> g(shared->lock);
      shared->finished = true;
      // The hook runs under the lock, so Cancel either waits for a running hook to finish or stops
      // it from starting. started is false when the launch failed, and code is then 0.
      if (!shared->cancelled && shared->hook) shared->hook(started, code);
    });
  } catch (const std::system_error&) {
    return false;
  }
  shared_ = shared;
  return true;
}

void ProcessWaiter::Cancel() {
  if (!shared_) return;
  bool finished;
  {
    std::lock_guard<std::mutex> g(shared_->lock);
    shared_->cancelled = true;
    finished = shared_->finished;
  }
  if (worker_.joinable()) {
    // A finished worker is joined at once. An unfinished one is detached and ends by itself once
    // the child exits, without calling the hook.
    if (finished) worker_.join();
    else worker_.detach();
  }
  shared_.reset();
}

// ---------------------------------------------------------------------------
// Process handles of CreateProcessA: kernel objects, closed with CloseHandle

namespace {

// Kernel object that keeps a child alive for as long as its handle is open.
class ProcessObject : public ZwinKernelObject {
 public:
  explicit ProcessObject(ChildProcessPtr c) : child(std::move(c)) {}
  ChildProcessPtr child;
};

// Returns the child behind a process handle, or null when the handle yields no ProcessObject.
ChildProcessPtr ChildOf(HANDLE h) {
  auto object = ZwinKernelObjectAs<ProcessObject>(h);
  return object ? object->child : nullptr;
}

}  // namespace

}  // namespace zwin

UINT WinExec(LPCSTR commandLine, UINT) {
  // The show-window argument is ignored.
  DWORD error = 0;
  if (!commandLine) return ERROR_FILE_NOT_FOUND;
  zwin::ChildProcessPtr child = zwin::StartCommandLine(commandLine, std::string_view(), false, error);
  // A started child returns 33. For errors, lack of memory gives 0, a bad executable gives
  // ERROR_BAD_FORMAT, a missing folder gives ERROR_PATH_NOT_FOUND, and anything else gives
  // ERROR_FILE_NOT_FOUND.
  if (child) return 33;
  if (error == ERROR_NOT_ENOUGH_MEMORY) return 0;
  if (error == zwin::kErrorBadExeFormat) return zwin::kErrorBadFormat;
  return error == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION processInformation) {
  using namespace zwin;
  DWORD error = 0;
  // A custom environment block is refused, and with neither a name nor a command line there is
  // nothing to start.
  if (environment || (!applicationName && !commandLine)) return FALSE;
  LaunchRequest request;
  request.detached = (creationFlags & DETACHED_PROCESS) != 0;
  if (commandLine) request.argv = SplitCommandLine(commandLine);
  // When applicationName is given it decides which program runs, and its resolved path replaces
  // argv[0]. The command line then supplies only the other arguments.
  std::string program = applicationName ? std::string(applicationName)
                                        : (request.argv.empty() ? std::string() : request.argv[0]);
  // With no command line, argv is just the program name.
  if (request.argv.empty()) request.argv.push_back(program);
  if (!ResolveProgram(program, request.argv[0], error)) return FALSE;
  if (currentDirectory && *currentDirectory &&
      !DriveMap::Get().Translate(currentDirectory, request.workingDirectory))
    return FALSE;
  ChildProcessPtr child = Launcher().Launch(request, error);
  if (!child) return FALSE;
  if (processInformation) {
    // Both handles wrap the same child, so waiting on either waits for the process; the thread id
    // is also the pid.
    processInformation->hProcess = ZwinCreateKernelHandle(std::make_shared<ProcessObject>(child));
    processInformation->hThread = ZwinCreateKernelHandle(std::make_shared<ProcessObject>(child));
    if (!processInformation->hProcess || !processInformation->hThread) {
      // If either handle could not be created, both are closed and the call reports failure.
      CloseHandle(processInformation->hProcess);
      CloseHandle(processInformation->hThread);
      return FALSE;
    }
    processInformation->dwProcessId = static_cast<DWORD>(child->Pid());
    processInformation->dwThreadId = static_cast<DWORD>(child->Pid());
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  zwin::ChildProcessPtr child = zwin::ChildOf(handle);
  // Only process handles can be waited on here; any other handle gives WAIT_FAILED.
  if (!child) return WAIT_FAILED;
  return child->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  zwin::ChildProcessPtr child = zwin::ChildOf(process);
  if (!child || !exitCode) return FALSE;
  *exitCode = child->ExitCode();
  return TRUE;
}

// The priority is ignored; the call succeeds only for a handle from CreateProcessA.
BOOL SetThreadPriority(HANDLE thread, int) { return zwin::ChildOf(thread) ? TRUE : FALSE; }

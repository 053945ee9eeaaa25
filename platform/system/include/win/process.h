// Processes: starting programs with an argument vector (never through a
// shell), waiting for them and reading their exit codes. Every start goes
// through the current ProcessLauncher: the real one spawns with posix_spawn
// and honours SystemConfig::ExecAllowed(); tests install a RecordingLauncher.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "win/files.h"
#include "win/kernel.h"
#include "win/types.h"

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

namespace zwin {

// Splits a Windows command line into its arguments by the runtime's rules:
// blanks separate arguments outside quotes; the program name (the first
// argument) ends at the next quote when it starts with one, with no escapes;
// in later arguments 2n backslashes before a quote give n backslashes and
// the quote opens or closes a quoted part, 2n+1 backslashes before a quote
// give n backslashes and a literal quote, other backslashes are literal, and
// two quotes inside a quoted part give one literal quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

struct LaunchRequest {
  std::vector<std::string> argv;  // argv[0]: the program's host path
  std::string workingDirectory;   // host folder; empty: the current folder
  bool detached = false;          // a session of its own
};

// A started program. A reaper thread waits for it, so that it never stays a
// zombie, and records its exit code (128 + the signal for a killed program).
class ChildProcess {
 public:
  // A program that has already ended (launches turned off, test doubles).
  static std::shared_ptr<ChildProcess> Finished(uint32_t exitCode);
  // Takes over a spawned pid and starts its reaper.
  static std::shared_ptr<ChildProcess> Adopt(pid_t pid);

  pid_t Pid() const { return pid_; }
  // True when the program ended within the time (INFINITE waits for ever).
  bool Wait(uint32_t timeoutMs);
  bool Ended();
  // STILL_ACTIVE while the program runs.
  uint32_t ExitCode();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  void SetEnded(uint32_t exitCode);

  pid_t pid_;
  std::mutex lock_;
  std::condition_variable ended_cv_;
  bool ended_ = false;
  uint32_t exitCode_ = STILL_ACTIVE;
};
using ChildProcessPtr = std::shared_ptr<ChildProcess>;

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts the program; null with a Win32 error code (2 file not found,
  // 3 path not found, 5 access denied, 8 no memory, 193 bad format) when it
  // cannot be started.
  virtual ChildProcessPtr Launch(const LaunchRequest& request, DWORD& error) = 0;
};

// posix_spawn with the argument vector, an empty signal mask, default signal
// dispositions, every descriptor above stderr closed, and chdir to the
// working folder. With launches turned off it logs "exec disabled: ..." and
// returns a program that has ended with exit code 0.
class PosixLauncher : public ProcessLauncher {
 public:
  ChildProcessPtr Launch(const LaunchRequest& request, DWORD& error) override;
};

// Test double: records every request; the "programs" end at once with
// exitCode, or fail with failError when failError is not 0.
class RecordingLauncher : public ProcessLauncher {
 public:
  ChildProcessPtr Launch(const LaunchRequest& request, DWORD& error) override;
  std::vector<LaunchRequest> Requests();
  void Clear();
  uint32_t exitCode = 0;
  DWORD failError = 0;

 private:
  std::mutex lock_;
  std::vector<LaunchRequest> requests_;
};

ProcessLauncher& Launcher();
// Installs a launcher (not owned); nullptr restores the real one.
void SetLauncher(ProcessLauncher* launcher);

// The host path of a program named by a script: a DOS path through the drive
// map (with and without a ".exe" suffix), or a bare name looked up in the
// current folder and then in PATH. False with a Win32 error code.
bool ResolveProgram(std::string_view program, std::string& hostPath, DWORD& error);

// Starts a command line (split as above, program resolved) through the
// launcher. workingDirectory is a DOS folder or empty.
ChildProcessPtr StartCommandLine(std::string_view commandLine, std::string_view workingDirectory, bool detached,
                                 DWORD& error);

// "Start and wait" on a worker thread: the worker starts the command line,
// waits for the program to end and then calls the hook on its own thread
// (started false when the program could not be started). The owner posts
// its completion event from the hook. Cancel() (and the destructor) makes
// sure the hook is not called any more; a worker still waiting is detached.
class ProcessWaiter {
 public:
  using DoneHook = std::function<void(bool started, uint32_t exitCode)>;
  ProcessWaiter() = default;
  ~ProcessWaiter();
  ProcessWaiter(const ProcessWaiter&) = delete;
  ProcessWaiter& operator=(const ProcessWaiter&) = delete;

  // False when the worker could not be created.
  bool Start(std::string commandLine, DoneHook hook);
  void Cancel();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace zwin

// Starts a command line without waiting. Above 31 on success; 2 file not
// found, 3 path not found, 11 bad format, 0 out of resources.
UINT WinExec(LPCSTR commandLine, UINT showCommand);
// The program is the application name when given (the command line then
// gives the arguments, its first word being the program's own name), else
// the command line's first word. DETACHED_PROCESS starts a new session;
// handle inheritance means "stdio only"; an environment block is refused.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// The handles of CreateProcessA are kernel objects: CloseHandle closes them.
// Waits for a process handle of CreateProcessA.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Raising a child's priority needs privileges; accepted and ignored.
BOOL SetThreadPriority(HANDLE thread, int priority);

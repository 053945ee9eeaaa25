// The single instance and the script hand-over. In place of the named mutex
// "<product>EXE" there is a per-user lock file (flock) in the runtime folder,
// holding the owner's process id; in place of the "RPSharedMemory" mapping a
// per-user POSIX shared-memory object; in place of the window messages
// WM_USER+1 (load the handed-over script) and WM_USER+20 (the updater has
// finished) the signals SIGUSR1 and SIGUSR2, accepted only from processes of
// the same user.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace zwin {

// The window messages the signals stand for.
constexpr UINT kHandOverScriptMessage = 0x0400 + 1;  // WM_USER+1
constexpr UINT kUpdaterDoneMessage = 0x0400 + 20;    // WM_USER+20

// An exclusive lock on the lock file of a product. Two lock objects conflict
// even inside one process (a lock belongs to its open file); the lock ends
// with the object or with the process.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // "<product>EXE.lock"; a product name (it comes from a script) with any
  // character outside [A-Za-z0-9._-], or empty, or longer than 100 bytes, is
  // replaced by "p" and a hash of it.
  static std::string LockFileName(std::string_view product);
  // The lock file's path in SystemConfig::RuntimeRoot(); empty when that
  // folder is unusable.
  static std::string LockPath(std::string_view product);

  // True when this object now holds the lock; it writes the process id into
  // the file (mode 0600). False when another holder has it.
  bool TryAcquire(std::string_view product);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The program's single-instance check (SETTITLE). True when this process is
// the only instance of the product; asking again for the product it already
// holds succeeds (the check is re-entrant inside one process), asking for
// another product gives up the first. When the runtime folder is unusable
// the check cannot be made and succeeds.
bool AcquireSingleInstance(std::string_view product);
void ReleaseSingleInstance();

// The process id written in a product's lock file, when an instance holds
// the lock and the file belongs to this user.
bool ReadInstancePid(std::string_view product, pid_t& pid);

// The shared-memory name of the hand-over: "/RPSharedMemory.<uid>", or
// REELPLAY_HANDOVER_SHM when set (tests).
std::string HandOverName();

// Sender: creates the object afresh (mode 0600) and writes the script name
// (at most 254 characters) and a terminator.
bool WriteHandOverScript(std::string_view scriptName);

// Receiver (WM_USER+1): reads the name from the object and removes it. The
// object must belong to this user, give group and others no access, and
// hold at least one byte; at most 65535 bytes are mapped and at most 254
// characters read. False when there is no usable name.
bool ReadHandOverScript(std::string& scriptName);

// What the small send command does: writes the name and signals the
// instance that holds the product's lock (any held lock when the product is
// empty and exactly one instance runs). False with a reason in error.
bool SendScriptToInstance(std::string_view product, std::string_view scriptName, std::string& error);

// Turns SIGUSR1 and SIGUSR2 from processes of this user into calls of the
// hook with kHandOverScriptMessage or kUpdaterDoneMessage, on a thread of its
// own. The signal handler only writes a byte to a pipe; the listener thread
// calls the hook, which posts the event to the program's queue. Start it
// early: threads created afterwards keep the two signals blocked, so they
// reach the listener. AcquireSingleInstance installs the handler as well, so
// that signals which come before the listener starts wait for it.
class HandOverListener {
 public:
  using Hook = std::function<void(UINT message)>;
  static bool Start(Hook hook);
  static void Stop();
};

}  // namespace zwin

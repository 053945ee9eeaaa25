/*
 * Keeps one running instance per product and lets a second process hand that instance a script
 * name. The instance holds an exclusive flock on a per-product lock file in the runtime folder and
 * writes its pid there. A sender reads that pid, writes the script name into a POSIX shared-memory
 * object and sends SIGUSR1. The signal handler only writes a byte into a pipe; the
 * HandOverListener thread reads the pipe and calls its hook with kHandOverScriptMessage, or with
 * kUpdaterDoneMessage for SIGUSR2. The handler must be installed before the lock is taken, and the
 * receiver removes the shared object after one read.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "SystemInternal.h"
#include "win/instance.h"
#include "win/sysconfig.h"

namespace zwin {
namespace {

// Longest script name handed over; longer names are refused on write and cut short on read.
constexpr size_t kMaxScriptName = 254;
// Upper bound on the bytes mapped when reading, whatever size the object reports.
constexpr size_t kMaxMapped = 65535;

bool SafeNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// Opens a lock file of this user without following a link.
int OpenLockFile(const std::string& path, int flags) {
  // O_NOFOLLOW makes open fail when the last path component is a symbolic link; the mode applies
  // only when the file is created.
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  // A file that opened but is not a regular file, or belongs to another user, is refused.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

// The process id in a lock file that some instance holds.
bool PidFromLockFile(const std::string& path, pid_t& pid) {
  int fd = OpenLockFile(path, O_RDONLY);
  if (fd < 0) return false;
  if (flock(fd, LOCK_SH | LOCK_NB) == 0) {  // nobody holds it: no instance runs
    close(fd);
    return false;
  }
  char buf[32] = {};
  // At most 31 bytes are read, which leaves the terminating zero in place.
  ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  close(fd);
  if (n <= 0) return false;
  long long v = 0;
  // Digits are taken from the start up to the first non-digit, so "4321\n" gives 4321. A value
  // above 0x7FFFFFFF is refused rather than wrapped.
  for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) {
    v = v * 10 + (buf[i] - '0');
    if (v > 0x7FFFFFFF) return false;
  }
  // Zero, one and an empty digit run are refused, so kill is never aimed at pid 0 or 1.
  if (v <= 1) return false;
  pid = static_cast<pid_t>(v);
  return true;
}

// Guards g_single and g_singleProduct, which hold this process's own lock from
// AcquireSingleInstance.
std::mutex g_singleLock;
std::unique_ptr<InstanceLock> g_single;
std::string g_singleProduct;

}  // namespace

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::LockFileName(std::string_view product) {
  // The product becomes the file name only if it has 1 to 100 characters, all letters, digits,
  // '.', '_' or '-', and is not "." or "..". Otherwise "p" plus 16 hex digits of detail::Fnv1a64
  // is used, as for "Reel Play" with its space. Either way "EXE.lock" is appended, the suffix that
  // SendScriptToInstance scans for.
  bool safe = !product.empty() && product.size() <= 100 && product != "." && product != "..";
  for (char c : product) safe = safe && SafeNameChar(c);
  std::string base(product);
  if (!safe) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "p%016llx", static_cast<unsigned long long>(detail::Fnv1a64(product)));
    base = hash;
  }
  return base + "EXE.lock";
}

std::string InstanceLock::LockPath(std::string_view product) {
  std::string root = SystemConfig::RuntimeRoot();
  // No runtime folder gives an empty path, which callers read as "no lock possible".
  return root.empty() ? root : root + "/" + LockFileName(product);
}

bool InstanceLock::TryAcquire(std::string_view product) {
  // Any lock held before is dropped first, so a failed call leaves the object holding nothing.
  Release();
  std::string path = LockPath(product);
  if (path.empty()) return false;
  int fd = OpenLockFile(path, O_RDWR | O_CREAT);
  if (fd < 0) return false;
  // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for the other instance to
  // exit.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  char pid[24];
  int n = std::snprintf(pid, sizeof pid, "%d\n", static_cast<int>(getpid()));
  // Truncating first removes a longer pid left by an earlier holder.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid, static_cast<size_t>(n), 0) != n) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the open file; the file stays
  fd_ = -1;
}

bool InstallHandOverHandler();

bool AcquireSingleInstance(std::string_view product) {
  // Once the lock file names this process, other processes may signal it:
  // the handler must be in place before, or the first signal would end it.
  InstallHandOverHandler();
  std::lock_guard<std::mutex> g(g_singleLock);
  // A repeated call for the same product keeps the existing lock; a different product drops it
  // first.
  if (g_single && g_single->Held() && g_singleProduct == product) return true;
  g_single.reset();
  g_singleProduct.clear();
  if (InstanceLock::LockPath(product).empty()) {
    SystemConfig::Log("no usable runtime folder: the single-instance check is skipped");
    // Without a runtime folder no lock can exist, so startup goes on as if this were the only
    // instance.
    return true;
  }
  auto lock = std::make_unique<InstanceLock>();
  if (!lock->TryAcquire(product)) return false;
  g_single = std::move(lock);
  g_singleProduct = std::string(product);
  return true;
}

void ReleaseSingleInstance() {
  std::lock_guard<std::mutex> g(g_singleLock);
  g_single.reset();
  g_singleProduct.clear();
}

bool ReadInstancePid(std::string_view product, pid_t& pid) {
  std::string path = InstanceLock::LockPath(product);
  return !path.empty() && PidFromLockFile(path, pid);
}

// ---------------------------------------------------------------------------
// The shared-memory hand-over

std::string HandOverName() {
  std::string name = detail::Env("REELPLAY_HANDOVER_SHM");
  // An override from the environment is used only if it is a single leading slash followed by a
  // name with no further slash and is under 200 characters. Otherwise the name carries the user
  // id, so users do not share an object.
  if (name.size() > 1 && name[0] == '/' && name.find('/', 1) == std::string::npos && name.size() < 200) return name;
  return "/RPSharedMemory." + std::to_string(getuid());
}

bool WriteHandOverScript(std::string_view scriptName) {
  if (scriptName.empty() || scriptName.size() > kMaxScriptName || scriptName.find('\0') != std::string_view::npos)
    return false;
  std::string name = HandOverName();
  shm_unlink(name.c_str());  // a stale object of ours; another user's cannot be removed and makes us fail
  int fd = shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string data(scriptName);
  // The zero byte is stored too, so the reader can find the end with strnlen.
  data.push_back('\0');
  // fchmod sets exactly 0600 whatever the umask left, because the reader rejects any group or
  // other permission bit.
  bool ok = fchmod(fd, 0600) == 0 && ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
            pwrite(fd, data.data(), data.size(), 0) == static_cast<ssize_t>(data.size());
  close(fd);
  // A partly written object is removed so the receiver never reads it.
  if (!ok) shm_unlink(name.c_str());
  return ok;
}

bool ReadHandOverScript(std::string& scriptName) {
  scriptName.clear();
  std::string name = HandOverName();
  int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat st {};
  // Only an object owned by this user, with no group or other permissions and at least one byte,
  // is read.
  if (fstat(fd, &st) != 0 || st.st_uid != getuid() || (st.st_mode & 077) != 0 || st.st_size < 1) {
    close(fd);
    return false;
  }
  size_t mapped = std::min<size_t>(static_cast<size_t>(st.st_size), kMaxMapped);
  void* view = mmap(nullptr, mapped, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (view == MAP_FAILED) return false;
  const char* text = static_cast<const char*>(view);
  // The name ends at the first zero byte or after 254 bytes, whichever comes first.
  scriptName.assign(text, strnlen(text, std::min(mapped, kMaxScriptName)));
  munmap(view, mapped);
  shm_unlink(name.c_str());  // each name is handed over once
  return !scriptName.empty();
}

bool SendScriptToInstance(std::string_view product, std::string_view scriptName, std::string& error) {
  pid_t pid = 0;
  if (!product.empty()) {
    if (!ReadInstancePid(product, pid)) {
      error = "no running instance of " + std::string(product);
      return false;
    }
  } else {
    std::string root = SystemConfig::RuntimeRoot();
    DIR* d = root.empty() ? nullptr : opendir(root.c_str());
    int running = 0;
    // With no product named, every lock file held by a live instance counts, and exactly one must
    // be found.
    while (dirent* e = d ? readdir(d) : nullptr) {
      std::string n = e->d_name;
      pid_t p = 0;
      if (n.size() > 8 && n.compare(n.size() - 8, 8, "EXE.lock") == 0 && PidFromLockFile(root + "/" + n, p)) {
        pid = p;
        ++running;
      }
    }
    if (d) closedir(d);
    if (running != 1) {
      error = running ? "several instances run: name the product" : "no running instance";
      return false;
    }
  }
  // The name is written before the signal is sent, so the receiver finds it when it wakes.
  if (!WriteHandOverScript(scriptName)) {
    error = "the script name cannot be handed over";
    return false;
  }
  if (kill(pid, SIGUSR1) != 0) {
    error = "the instance cannot be signalled";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Signals from processes of this user

namespace {

// Write end of the wake-up pipe; it is atomic because the signal handler reads it.
std::atomic<int> g_pipeWrite{-1};
int g_pipeRead = -1;
// This user's id, compared with the sender's id of each signal.
uid_t g_uid = 0;
std::mutex g_listenerLock;
std::thread g_listener;

void OnSignal(int sig, siginfo_t* info, void*) {
  // errno is saved and restored so the interrupted code never sees a value set by the handler's
  // write.
  int saved = errno;
  // Only signals sent by a process (kill, sigqueue) of this user count.
  int fd = g_pipeWrite.load();
  if (fd >= 0 && info && info->si_code <= 0 && info->si_uid == g_uid) {
    // SIGUSR1 becomes byte 1 and SIGUSR2 byte 2; byte 0 is reserved for Stop.
    char b = sig == SIGUSR1 ? 1 : 2;
    ssize_t ignored = write(fd, &b, 1);
    (void)ignored;
  }
  errno = saved;
}

bool InstallHandlerLocked() {
  if (g_pipeRead >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  // The write end is non-blocking, so a full pipe drops the handler's byte instead of hanging
  // inside the handler.
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  g_pipeRead = fds[0];
  g_uid = getuid();
  g_pipeWrite.store(fds[1]);
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  // SA_RESTART lets most interrupted system calls resume instead of failing with EINTR.
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGUSR1, &sa, nullptr);
  sigaction(SIGUSR2, &sa, nullptr);
  return true;
}

}  // namespace

// Signals that come before the listener starts wait in the pipe.
bool InstallHandOverHandler() {
  std::lock_guard<std::mutex> g(g_listenerLock);
  return InstallHandlerLocked();
}

bool HandOverListener::Start(Hook hook) {
  std::lock_guard<std::mutex> g(g_listenerLock);
  // Only one listener runs at a time; a second Start fails while the first is joinable.
  if (g_listener.joinable() || !InstallHandlerLocked()) return false;
  // This thread, and the threads it starts from now on, keep the signals
  // blocked; the listener takes them.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // The new thread inherits the blocked mask, so it unblocks the two signals for itself.
  g_listener = std::thread([hook = std::move(hook), set] {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    while (true) {
      char b = 0;
      ssize_t n = read(g_pipeRead, &b, 1);
      if (n < 0 && errno == EINTR) continue;
      // A zero byte from Stop, or end of file, ends the loop.
      if (n <= 0 || b == 0) break;
      if (hook) hook(b == 1 ? kHandOverScriptMessage : kUpdaterDoneMessage);
    }
  });
  return true;
}

void HandOverListener::Stop() {
  std::lock_guard<std::mutex> g(g_listenerLock);
  if (!g_listener.joinable()) return;
  char stop = 0;
  // A zero byte asks the listener to leave its loop, and join waits for it. The handler and the
  // pipe stay in place, so Start can run again.
  while (write(g_pipeWrite.load(), &stop, 1) < 0 && errno == EINTR) {
  }
  g_listener.join();
}

}  // namespace zwin

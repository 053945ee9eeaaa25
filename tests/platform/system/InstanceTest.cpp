/*
 * Tests the per-product instance lock and the handing over of a script from one process to the
 * running instance, using a helper child program started through the launcher to watch locks from
 * a second process. SetUp points the hand-over shared-memory name at an object unique to this
 * process through an environment variable, and TearDown unlinks it. TearDown also releases the
 * process-wide single instance, so every test starts unlocked. Lock files are expected under the
 * test runtime folder from Host("run"), named by LockFileName and created with mode 0600.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "SystemTestSupport.h"
#include "win/system.h"

namespace {

class InstanceTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // The pid suffix keeps test processes running at the same time out of each other's hand-over
    // object; pid 4242 gives /RPSharedMemory.test.4242.
    shmName_ = "/RPSharedMemory.test." + std::to_string(getpid());
    setenv("REELPLAY_HANDOVER_SHM", shmName_.c_str(), 1);
  }
  void TearDown() override {
    shm_unlink(shmName_.c_str());
    unsetenv("REELPLAY_HANDOVER_SHM");
    // AcquireSingleInstance holds its lock for the whole process, so without this release a later
    // test's child would see a conflict.
    zwin::ReleaseSingleInstance();
    SystemTest::TearDown();
  }

  // Runs a program and returns its exit code.
  static int Run(std::vector<std::string> argv) {
    zwin::LaunchRequest request;
    request.argv = std::move(argv);
    DWORD error = 0;
    zwin::ChildProcessPtr child = zwin::PosixLauncher().Launch(request, error);
    // -1 covers both a failed launch and a child still running after 10 seconds, which keeps it
    // apart from the lock child's own exit codes 0 and 1.
    if (!child || !child->Wait(10000)) return -1;
    return static_cast<int>(child->ExitCode());
  }

  // Builds the hand-over object by hand with exact bytes and permission bits, so
  // ReadHandOverScript can be given shapes the writer would not produce.
  void MakeShm(const std::string& data, mode_t mode) {
    // Unlinking first makes O_CREAT create a fresh object, so the requested mode applies instead
    // of an older object's bits.
    shm_unlink(shmName_.c_str());
    int fd = shm_open(shmName_.c_str(), O_CREAT | O_RDWR, mode);
    ASSERT_GE(fd, 0);
    // shm_open's mode may be narrowed by the umask, so the mode is set again explicitly.
    fchmod(fd, mode);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(data.size())), 0);
    // An empty payload skips the write and leaves a zero-length object.
    if (!data.empty()) {
      ASSERT_EQ(pwrite(fd, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    }
    close(fd);
  }

  std::string shmName_;
};

// Names like the two shown keep their text with EXE.lock appended; each listed bad name, the empty
// one and ".." included, becomes 'p' plus 16 characters plus EXE.lock, so no slash can reach the
// path.
TEST(InstanceLockName, ScriptProductNamesNeverBecomePaths) {
  EXPECT_EQ(zwin::InstanceLock::LockFileName("Corvane"), "CorvaneEXE.lock");
  EXPECT_EQ(zwin::InstanceLock::LockFileName("My_Product-2.0"), "My_Product-2.0EXE.lock");
  for (const char* bad : {"../../x", "a/b", "two words", "", "..", "caf\xc3\xa9"}) {
    std::string name = zwin::InstanceLock::LockFileName(bad);
    EXPECT_EQ(name.size(), std::string("p0123456789abcdefEXE.lock").size()) << bad;
    EXPECT_EQ(name[0], 'p');
    EXPECT_EQ(name.find('/'), std::string::npos);
  }
  // Different bad names must give different lock names, so the replacement depends on the name's
  // content and not only on its being invalid.
  EXPECT_NE(zwin::InstanceLock::LockFileName("a b"), zwin::InstanceLock::LockFileName("a c"));
}

TEST_F(InstanceTest, LocksConflictAcrossObjectsAndProcesses) {
  zwin::InstanceLock first, second;
  ASSERT_TRUE(first.TryAcquire("Corvane"));
  EXPECT_FALSE(second.TryAcquire("Corvane"));  // one lock per open file, even in one process
  EXPECT_TRUE(second.TryAcquire("Other"));
  // The child exits 1 when it cannot take the lock, so a lock held here must also block another
  // process.
  EXPECT_EQ(Run({ChildProgram(), "--lock", Host("run"), "Corvane"}), 1);
  pid_t pid = 0;
  // While the lock is held, the lock file is expected to name this process's pid.
  ASSERT_TRUE(zwin::ReadInstancePid("Corvane", pid));
  EXPECT_EQ(pid, getpid());
  struct stat st {};
  ASSERT_EQ(stat(Host("run/CorvaneEXE.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  first.Release();
  // Once released, no pid can be read for the product.
  EXPECT_FALSE(zwin::ReadInstancePid("Corvane", pid));
  EXPECT_EQ(Run({ChildProgram(), "--lock", Host("run"), "Corvane"}), 0);  // its lock ended with it
  EXPECT_TRUE(first.TryAcquire("Corvane"));
}

TEST_F(InstanceTest, SingleInstanceCheckIsReentrantInOneProcess) {
  EXPECT_TRUE(zwin::AcquireSingleInstance("Corvane"));
  EXPECT_TRUE(zwin::AcquireSingleInstance("Corvane"));  // a second SETTITLE does not end the program
  EXPECT_EQ(Run({ChildProgram(), "--lock", Host("run"), "Corvane"}), 1);
  EXPECT_TRUE(zwin::AcquireSingleInstance("Other"));  // the first product is given up
  EXPECT_EQ(Run({ChildProgram(), "--lock", Host("run"), "Corvane"}), 0);
  zwin::InstanceLock elsewhere;
  ASSERT_TRUE(elsewhere.TryAcquire("Third"));
  // A lock held by a separate InstanceLock in this process counts as another holder, so the
  // single-instance check fails.
  EXPECT_FALSE(zwin::AcquireSingleInstance("Third"));
  // Without a usable runtime folder the check cannot be made and passes.
  chmod(Host("run").c_str(), 0755);
  EXPECT_TRUE(zwin::AcquireSingleInstance("Fourth"));
}

TEST_F(InstanceTest, ScriptIsHandedOverFromAnotherProcess) {
  std::mutex m;
  std::condition_variable cv;
  std::vector<UINT> messages;
  // The callback runs on the listener's thread, so messages is guarded by m and each push wakes
  // waitFor.
  ASSERT_TRUE(zwin::HandOverListener::Start([&](UINT message) {
    std::lock_guard<std::mutex> g(m);
    messages.push_back(message);
    cv.notify_all();
  }));
  auto waitFor = [&](size_t count) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::seconds(10), [&] { return messages.size() >= count; });
  };
  ASSERT_TRUE(zwin::AcquireSingleInstance("HandOver"));

  // The sender child inherits this variable and is pointed at the same runtime folder whose lock
  // this process holds.
  setenv("REELPLAY_RUNTIME_DIR", Host("run").c_str(), 1);
  std::string sender = ChildProgram();
  // reelplay-send is expected in the same folder as the helper child program.
  sender = sender.substr(0, sender.find_last_of('/')) + "/reelplay-send";
  std::string script;
  EXPECT_EQ(Run({sender, "--product", "HandOver", "D:\\intro two.rps"}), 0);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(messages[0], zwin::kHandOverScriptMessage);
  EXPECT_TRUE(zwin::ReadHandOverScript(script));
  EXPECT_EQ(script, "D:\\intro two.rps");
  EXPECT_FALSE(zwin::ReadHandOverScript(script));  // handed over once

  EXPECT_EQ(Run({sender, "D:\\any.rps"}), 0);  // the one running instance
  ASSERT_TRUE(waitFor(2));
  EXPECT_TRUE(zwin::ReadHandOverScript(script));
  EXPECT_EQ(script, "D:\\any.rps");
  // Exit 1 means no instance of the named product is running; exit 2 means no script was given.
  EXPECT_EQ(Run({sender, "--product", "NotRunning", "x.rps"}), 1);
  EXPECT_EQ(Run({sender}), 2);
  unsetenv("REELPLAY_RUNTIME_DIR");

  // SIGUSR2 is expected to arrive as kUpdaterDoneMessage, the third message after the two
  // hand-overs.
  kill(getpid(), SIGUSR2);
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(messages[2], zwin::kUpdaterDoneMessage);
  zwin::HandOverListener::Stop();
}

TEST_F(InstanceTest, SignalsBeforeTheListenerStartsWaitForIt) {
  ASSERT_TRUE(zwin::AcquireSingleInstance("Early"));
  kill(getpid(), SIGUSR1);  // would end the process without a handler
  std::mutex m;
  std::condition_variable cv;
  std::vector<UINT> messages;
  ASSERT_TRUE(zwin::HandOverListener::Start([&](UINT message) {
    std::lock_guard<std::mutex> g(m);
    messages.push_back(message);
    cv.notify_all();
  }));
  {
    std::unique_lock<std::mutex> g(m);
    // The signal sent before Start is expected to be delivered once Start installs the callback,
    // as exactly one kHandOverScriptMessage.
    EXPECT_TRUE(cv.wait_for(g, std::chrono::seconds(10), [&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<UINT>{zwin::kHandOverScriptMessage});
  }
  zwin::HandOverListener::Stop();
}

TEST_F(InstanceTest, HandOverRefusesForeignOrMalformedObjects) {
  std::string script;
  EXPECT_FALSE(zwin::ReadHandOverScript(script));  // none
  MakeShm(std::string("open.rps") + '\0', 0644);   // others may read or write it
  EXPECT_FALSE(zwin::ReadHandOverScript(script));
  MakeShm("", 0600);  // empty
  EXPECT_FALSE(zwin::ReadHandOverScript(script));
  MakeShm(std::string(70000, 'a'), 0600);  // no terminator: bounded by 254 characters
  EXPECT_TRUE(zwin::ReadHandOverScript(script));
  EXPECT_EQ(script, std::string(254, 'a'));
  // 255 characters is one past the reader's bound, so the writer refuses it.
  EXPECT_FALSE(zwin::WriteHandOverScript(std::string(255, 'b')));
  EXPECT_TRUE(zwin::WriteHandOverScript("x.rps"));
  struct stat st {};
  int fd = shm_open(shmName_.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  fstat(fd, &st);
  close(fd);
  // The writer leaves the object at 0600, the mode the reader accepts, unlike the 0644 object
  // refused above.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(zwin::ReadHandOverScript(script));
  EXPECT_EQ(script, "x.rps");
}

}  // namespace

/*
 * Tests the emulated CreateProcessA, WinExec, WaitForSingleObject, ResolveProgram and
 * ProcessWaiter by launching a helper child that writes a report file. SetUp maps drive E to the
 * helper's host folder, so E:\\zwin_test_child names it, and points ZWIN_CHILD_OUT at the report.
 * ZWIN_CHILD_SLEEP_MS and ZWIN_CHILD_EXIT set how long the child waits and what code it returns.
 * The report gives the child's working folder, whether it is in its own session, a descriptor
 * count, whether a signal was blocked, and its arguments. ParseReport reads these back in that
 * fixed order.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "SystemTestSupport.h"
#include "win/system.h"

namespace {

// blocked starts true and fds at -1, so a report that never sets them fails the tests that expect
// false and 0.
struct ChildReport {
  std::string cwd;
  bool session = false;
  int fds = -1;
  bool blocked = true;
  std::vector<std::string> args;
};

// Reads five lines in order (cwd=, session=, a four-character key before the descriptor count,
// blocked=, and a five-character key before argc), then argc arguments, each written as its
// length, a colon, the bytes and one separator. For example, with argc 2, the text 3:x y, a
// separator, 1:z and a separator yields {"x y", "z"}. Because each argument's length comes from
// its prefix, arguments may hold colons, quotes or newlines.
bool ParseReport(const std::string& text, ChildReport& r) {
  size_t pos = 0;
  auto line = [&](std::string& out) {
    size_t end = text.find('\n', pos);
    // A last line with no newline counts as missing, so a truncated report fails to parse.
    if (end == std::string::npos) return false;
    out = text.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string l;
  if (!line(l) || l.rfind("cwd=", 0) != 0) return false;
  r.cwd = l.substr(4);
  if (!line(l)) return false;
  r.session = l == "session=1";
  if (!line(l)) return false;
  r.fds = std::atoi(l.c_str() + 4);
  if (!line(l)) return false;
  r.blocked = l == "blocked=1";
  if (!line(l)) return false;
  int argc = std::atoi(l.c_str() + 5);
  for (int i = 0; i < argc; ++i) {
    size_t colon = text.find(':', pos);
    if (colon == std::string::npos) return false;
    // atoi reads the digits at pos and stops at the colon.
    size_t len = static_cast<size_t>(std::atoi(text.c_str() + pos));
    r.args.push_back(text.substr(colon + 1, len));
    pos = colon + 1 + len + 1;
  }
  return true;
}

class ProcessTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    std::string bin = ChildProgram();
    // Mapping E to the helper's folder lets tests use a drive path without knowing the host path.
    ASSERT_TRUE(zwin::DriveMap::Get().Set('E', bin.substr(0, bin.find_last_of('/')), DRIVE_FIXED));
    report_ = Host("report.txt");
    setenv("ZWIN_CHILD_OUT", report_.c_str(), 1);
    // Clearing these keeps sleep or exit values set by an earlier test from carrying over.
    unsetenv("ZWIN_CHILD_SLEEP_MS");
    unsetenv("ZWIN_CHILD_EXIT");
  }
  void TearDown() override {
    unsetenv("ZWIN_CHILD_OUT");
    unsetenv("ZWIN_CHILD_SLEEP_MS");
    unsetenv("ZWIN_CHILD_EXIT");
    SystemTest::TearDown();
  }

  // Runs the child with CreateProcessA and waits for it.
  ChildReport RunAndReport(const std::string& commandLine, DWORD flags = 0, const char* folder = nullptr) {
    // The old report is removed first, so ReadReport sees only what this child wrote.
    std::remove(report_.c_str());
    std::string line = commandLine;
    PROCESS_INFORMATION pi{};
    // Handles are inherited here with TRUE, yet the test still expects the child to report no
    // descriptors of ours.
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, folder, nullptr, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return ReadReport();
  }

  ChildReport ReadReport() {
    ChildReport r;
    std::string text;
    EXPECT_TRUE(ReadFile(report_, text));
    EXPECT_TRUE(ParseReport(text, r)) << text;
    return r;
  }

  // Polls every 10 ms for about ms milliseconds, for example 1000 polls for 10000, then checks
  // once more. It is used after WinExec, which gives no handle to wait on.
  bool WaitForReport(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      if (Exists(report_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Exists(report_);
  }

  std::string report_;
};

// Expected rules: a backslash is literal unless it comes before a quote. 2n backslashes before a
// quote give n backslashes and a quote that opens or closes; 2n+1 give n backslashes and a literal
// quote. A doubled quote inside quotes gives one quote, and an unterminated quote runs to the end.
TEST(CommandLine, SplitsByTheRuntimeRules) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"prog a  b", {"prog", "a", "b"}},
      {"  prog\t a ", {"prog", "a"}},
      {R"("C:\Program Files\x.exe" arg)", {R"(C:\Program Files\x.exe)", "arg"}},
      {R"(C:\dir\x.exe "two words" c)", {R"(C:\dir\x.exe)", "two words", "c"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {R"(p a\b c\\d)", {"p", R"(a\b)", R"(c\\d)"}},
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p "a""b")", {"p", "a\"b"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
      {R"("unterminated name)", {"unterminated name"}},
      {"", {}},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(zwin::SplitCommandLine(line), expected) << line;
}

TEST_F(ProcessTest, ArgumentsArriveLiterally) {
  // Shell syntax means nothing: every word arrives as it was written, and
  // the child gets no descriptor of ours and no blocked signal.
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  // SIGUSR1 is blocked here, so the child's blocked flag shows whether that mask reached the
  // child.
  pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
  // Each line is split by the rules above and passed as separate words with no shell in between;
  // a;b | c > out gives five words.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a;b | c > out", {"a;b", "|", "c", ">", "out"}},
      {"\"$(id)\" `id` * ~ &", {"$(id)", "`id`", "*", "~", "&"}},
      {"\"two words\" -leading --x=1", {"two words", "-leading", "--x=1"}},
      {R"(say\"hi\" "end\\")", {"say\"hi\"", "end\\"}},
  };
  for (const auto& [args, expected] : cases) {
    ChildReport r = RunAndReport("E:\\zwin_test_child " + args);
    EXPECT_EQ(r.args, expected) << args;
    EXPECT_EQ(r.fds, 0);
    EXPECT_FALSE(r.blocked);
    EXPECT_FALSE(r.session);
  }
  pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
}

TEST_F(ProcessTest, WinExecFindsProgramsByDrivePathAndStripsExe) {
  std::remove(report_.c_str());
  // A return above 31 means success. The upper-case name with .EXE is expected to find
  // zwin_test_child, and because no handle comes back the report is polled.
  EXPECT_GT(WinExec("E:\\ZWIN_TEST_CHILD.EXE \"x y\" z", 1), 31u);
  ASSERT_TRUE(WaitForReport(10000));
  EXPECT_EQ(ReadReport().args, (std::vector<std::string>{"x y", "z"}));
  // 2 is returned for a missing program and for an empty line; 3 for a path that climbs above the
  // drive root.
  EXPECT_EQ(WinExec("C:\\missing.exe", 1), 2u);
  EXPECT_EQ(WinExec("C:\\..\\..\\bin\\sh -c id", 1), 3u);  // above the drive root
  EXPECT_EQ(WinExec("", 1), 2u);
}

TEST_F(ProcessTest, DetachedProcessStartsInItsFolder) {
  MakeDir(Host("c/work"));
  std::remove(report_.c_str());
  PROCESS_INFORMATION pi{};
  // C:\\WORK must reach the host folder c/work whatever its case, and DETACHED_PROCESS is expected
  // to put the child in its own session.
  ASSERT_TRUE(CreateProcessA("E:\\zwin_test_child", nullptr, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                             "C:\\WORK", nullptr, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  ChildReport r = ReadReport();
  EXPECT_EQ(r.cwd, Host("c/work"));
  EXPECT_TRUE(r.session);
  EXPECT_TRUE(r.args.empty());
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  // Closing the same handle a second time fails.
  EXPECT_FALSE(CloseHandle(pi.hThread));
  // A working folder outside the drives refuses the start.
  EXPECT_FALSE(CreateProcessA("E:\\zwin_test_child", nullptr, nullptr, nullptr, FALSE, 0, nullptr, "C:\\..\\..",
                              nullptr, &pi));
}

TEST_F(ProcessTest, WaitTimesOutThenReportsTheExitCode) {
  setenv("ZWIN_CHILD_SLEEP_MS", "300", 1);
  setenv("ZWIN_CHILD_EXIT", "7", 1);
  std::string line = "E:\\zwin_test_child";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  DWORD code = 0;
  // A zero timeout only polls; the child sleeps 300 ms, so it is still running and reports
  // STILL_ACTIVE.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(SetThreadPriority(pi.hThread, THREAD_PRIORITY_HIGHEST));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  // At least 100 ms, well under the 300 ms sleep, shows that INFINITE really blocked without
  // relying on exact timing.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));  // it blocked
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  // After both handles are closed the process handle is invalid, so the wait and the exit-code
  // query fail.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);
  EXPECT_FALSE(GetExitCodeProcess(pi.hProcess, &code));
}

TEST_F(ProcessTest, WaiterPostsCompletionFromItsThread) {
  setenv("ZWIN_CHILD_SLEEP_MS", "50", 1);
  setenv("ZWIN_CHILD_EXIT", "3", 1);
  std::promise<std::pair<bool, uint32_t>> done;
  zwin::ProcessWaiter waiter;
  std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id hookThread;
  // The callback gets whether the start succeeded and the exit code. It is expected to run on
  // another thread, so results pass through a promise.
  ASSERT_TRUE(waiter.Start("E:\\zwin_test_child a", [&](bool started, uint32_t code) {
    hookThread = std::this_thread::get_id();
    done.set_value({started, code});
  }));
  auto f = done.get_future();
  ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(f.get(), std::make_pair(true, 3u));
  EXPECT_NE(hookThread, mainThread);

  std::promise<bool> failed;
  zwin::ProcessWaiter missing;
  // Start itself succeeds for a missing program; the failure arrives later as started false.
  ASSERT_TRUE(missing.Start("C:\\missing.exe", [&](bool started, uint32_t) { failed.set_value(started); }));
  auto g = failed.get_future();
  ASSERT_EQ(g.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(g.get());
}

TEST_F(ProcessTest, LaunchesTurnedOffAreLoggedNoOps) {
  std::vector<std::string> log;
  zwin::SystemConfig::SetLogSink([&log](const std::string& line) { log.push_back(line); });
  // With launching turned off, WinExec and CreateProcessA still report success but start nothing;
  // each writes one line to the log sink, two in all.
  zwin::SystemConfig::SetExecAllowed(0);
  std::remove(report_.c_str());
  EXPECT_GT(WinExec("E:\\zwin_test_child \"a b\" ;rm", 1), 31u);
  std::string line = "E:\\zwin_test_child";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  // The handle is already signalled with exit code 0, so a caller waiting on it goes on at once.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
  DWORD code = 99;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_FALSE(Exists(report_));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("exec disabled: "), std::string::npos);
  // The logged command line quotes each argument that needs it, so both "a b" and ";rm" appear
  // quoted.
  EXPECT_NE(log[0].find("\"a b\" \";rm\""), std::string::npos) << log[0];
}

TEST_F(ProcessTest, ResolvesProgramsInsideTheDrivesOnly) {
  MakeDir(Host("c/Tools"));
  WriteFile(Host("c/Tools/setup"), "#!/bin/sh\n");
  chmod(Host("c/Tools/setup").c_str(), 0755);
  std::string host;
  DWORD error = 0;
  // Lookup ignores case and a trailing .EXE: C:\\TOOLS\\SETUP.EXE finds c/Tools/setup.
  EXPECT_TRUE(zwin::ResolveProgram("C:\\TOOLS\\SETUP.EXE", host, error));
  EXPECT_EQ(host, Host("c/Tools/setup"));
  // The error codes match WinExec: 2 for a file that does not exist, 3 for a path above the drive
  // root.
  EXPECT_FALSE(zwin::ResolveProgram("C:\\tools\\other.exe", host, error));
  EXPECT_EQ(error, 2u);
  EXPECT_FALSE(zwin::ResolveProgram("C:\\..\\outside\\x", host, error));
  EXPECT_EQ(error, 3u);
  EXPECT_TRUE(zwin::ResolveProgram("sh", host, error));  // a bare name: PATH
  // Only the last character is checked, because the PATH folder that holds sh varies.
  EXPECT_EQ(host.back(), 'h');
}

TEST_F(ProcessTest, RecordingLauncherStandsInForTheRealOne) {
  zwin::RecordingLauncher recorder;
  recorder.exitCode = 5;
  // SetLauncher routes launches to the recorder, which returns exitCode and records the request;
  // no report file appears.
  zwin::SetLauncher(&recorder);
  std::string line = "E:\\zwin_test_child \"a b\"";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, "C:\\",
                             nullptr, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 5u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  auto requests = recorder.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].argv, (std::vector<std::string>{ChildProgram(), "a b"}));
  EXPECT_EQ(requests[0].workingDirectory, DriveC());
  EXPECT_TRUE(requests[0].detached);
  EXPECT_FALSE(Exists(report_));
}

}  // namespace

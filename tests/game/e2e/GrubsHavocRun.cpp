#include "GrubsHavocRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t bar = line.find(" | ");
    if (bar == 7) line = line.substr(10);
    lines.push_back(line);
  }
  return lines;
}

size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t count = 0;
  for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0;
  return count;
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
  size_t count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos;
  return count;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const std::vector<std::string>& ErrorLogTexts() {
  static const std::vector<std::string> texts = {
      "*** Some resources have not been released",
      "FATAL ERROR",
      "**** ERROR",
      "*** ERROR",
      "*** Game value not found",
      "Failed to load resource section bundle",
  };
  return texts;
}

void ExpectCleanRun(const RunResult& run) {
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
  for (const std::string& text : ErrorLogTexts()) {
    for (const std::string& line : run.log) EXPECT_EQ(line.find(text), std::string::npos) << line;
  }
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    EXPECT_EQ(run.errors.find(report), std::string::npos) << run.errors;
}

void GrubsHavocEndToEnd::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "grubshavoc-e2e-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  m_dir = pattern;
  m_run = m_dir / "run";
  CopyRunFolder();
}

void GrubsHavocEndToEnd::TearDown() {
  if (!m_dir.empty()) fs::remove_all(m_dir);
  m_dir.clear();
}

void GrubsHavocEndToEnd::CopyRunFolder() {
  // A fresh copy of the run folder, without what earlier runs left there.
  ASSERT_TRUE(fs::exists(fs::path(GRUBSHAVOC_RUN_FOLDER) / "ZUV" / "bin")) << GRUBSHAVOC_RUN_FOLDER;
  fs::copy(GRUBSHAVOC_RUN_FOLDER, m_run, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const fs::path& leftover :
       {m_run / "ZUV_log.txt", m_run / "ZUV" / "ZuvClsDb.dat", m_run / "demo" / "data" / "GameSave.dat",
        m_run / "demo" / "data" / "gmindex.dat", m_run / "demo" / "data" / "mapinfo.dat"})
    fs::remove(leftover);
}

void GrubsHavocEndToEnd::FreshRunFolder() {
  for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) fs::remove_all(entry.path());
  CopyRunFolder();
}

void GrubsHavocEndToEnd::Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

RunResult GrubsHavocEndToEnd::Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                                  const std::vector<std::string>& unset) {
  RunResult result;
  std::vector<std::string> argv{GRUBSHAVOC_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvp;
  for (std::string& a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = NameOf(entry);
    if (name.rfind("GRUBSHAVOC_", 0) == 0 || name == "ASAN_OPTIONS") continue;
    const auto named = [&](const std::string& other) { return NameOf(other) == name; };
    if (std::any_of(unset.begin(), unset.end(), named) || std::any_of(extraEnv.begin(), extraEnv.end(), named))
      continue;
    env.push_back(entry);
  }
  // Mesa and libdbus keep a little memory until exit: a leak report would
  // replace the program's own exit code.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const fs::path errors = m_dir / "errors.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, m_run.c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argvp[0], &actions, nullptr, argvp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0);
  if (rc != 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.log = LogLines(ReadFile(m_run / "ZUV_log.txt"));
  result.errors = ReadFile(errors);
  return result;
}

std::vector<std::string> GrubsHavocEndToEnd::Headless(int frames, bool capture) const {
  std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "GRUBSHAVOC_CLOCK=virtual:20",
                               "GRUBSHAVOC_MAX_FRAMES=" + std::to_string(frames)};
  if (capture) env.push_back("GRUBSHAVOC_CAPTURE=" + (m_dir / "frame.png").string());
  return env;
}

std::vector<std::string> GrubsHavocEndToEnd::Checked(int frames) const {
  std::vector<std::string> env = Headless(frames, false);
  env.push_back("GRUBSHAVOC_LOG_MISSING_VALUES=1");
  return env;
}

RunResult GrubsHavocEndToEnd::RunFresh(const RunVariant& variant, std::vector<std::string> env) {
  FreshRunFolder();
  if (variant.input) env.push_back(InputScript(variant.input));
  RunResult run = Run(variant.args, env);
  EXPECT_EQ(run.exitCode, variant.exitCode) << run.errors;
  for (const std::string& line : variant.lines) EXPECT_GE(CountStartingWith(run.log, line), 1u) << line;
  return run;
}

std::string GrubsHavocEndToEnd::InputScript(const std::string& script) {
  const fs::path path = m_dir / "input.txt";
  Put(path, script);
  return "GRUBSHAVOC_INPUT=" + path.string();
}

}  // namespace e2e

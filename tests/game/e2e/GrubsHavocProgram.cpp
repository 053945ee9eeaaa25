/*
 * Runs the real program as a child process and reads back what it leaves behind. Small helpers
 * read files, strip the log's time stamps, search the log lines, take a line's time stamp, parse
 * round reports, copy a fresh run folder and build a headless environment. RunProgramAt spawns the
 * program in a folder with a filtered environment and sends standard error to a file. It then
 * polls every 20 ms until the program exits, the deadline passes or a watched text shows up in the
 * log, and finally reads the log and the error file. RunProgram is RunProgramAt with the build's
 * own program.
 */
#include "GrubsHavocProgram.h"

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
#include <system_error>
#include <thread>

// The test process's own environment, which is filtered to become the child's.
extern char** environ;

namespace e2e {

// A file that cannot be opened yields an empty string, so a missing log or report reads as empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A time stamp is "%7d | ", so " | " found at index 7 marks one and the first 10 characters go: "
// 1234 | Loading Section : 3" becomes "Loading Section : 3". A line with " | " anywhere else is
// kept whole.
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
  // rfind with position 0 only matches at the start, so this is a starts-with test.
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

size_t FindStartingWith(const std::vector<std::string>& lines, const std::string& prefix, size_t from) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].rfind(prefix, 0) == 0) return i;
  }
  // lines.size() is the not-found value, so callers can compare a found index with it through
  // EXPECT_LT.
  return lines.size();
}

long TimeOf(const fs::path& runFolder, const std::string& text) {
  const std::string log = ReadFile(runFolder / "ZUV_log.txt");
  const size_t at = log.find(text);
  if (at == std::string::npos) return -1;
  const size_t start = log.rfind('\n', at) + 1;  // npos + 1 is 0: the first line
  // The number before the text on its line is the time stamp; stol skips the padding and stops at
  // " | ", so "   4000 | ..." gives 4000.
  return std::stol(log.substr(start, at - start));
}

const std::vector<std::string>& ErrorLogTexts() {
  static const std::vector<std::string> texts = {
      "*** Some resources have not been released",
      "FATAL ERROR",
      "**** ERROR",
      "*** ERROR",
      "*** Game value not found",
      "*** Animation not found",
      "Failed to load resource section bundle",
  };
  return texts;
}

const std::vector<std::string>& OnePlayerRoundArgs() {
  static const std::vector<std::string> args = {"/WIN", "/NOLOGO", "/NOFEND", "/NOSOUND"};
  return args;
}

std::map<std::string, std::string> ReadRoundReport(const fs::path& path, bool withWall) {
  std::map<std::string, std::string> report;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    // Keys starting "wall." are dropped unless withWall is set; a repeated key keeps its last
    // value.
    if (withWall || key.rfind("wall.", 0) != 0) report[key] = line.substr(equals + 1);
  }
  return report;
}

std::map<std::string, std::string> WithoutEngineArenas(std::map<std::string, std::string> report) {
  // A key is removed only when it starts "arena.", has another dot after position 6 and is not
  // under "arena.BaseEntity.". So "arena.Draw.bytes" goes, while "arena.total" and
  // "arena.BaseEntity.count" stay.
  std::erase_if(report, [](const auto& line) {
    const std::string& key = line.first;
    return key.rfind("arena.", 0) == 0 && key.find('.', 6) != std::string::npos &&
           key.rfind("arena.BaseEntity.", 0) != 0;
  });
  return report;
}

bool CopyRunFolder(const fs::path& to) {
  const fs::path from = GRUBSHAVOC_RUN_FOLDER;
  std::error_code error;
  // ZUV/bin must be there before anything is copied; without it the copy is refused.
  if (!fs::exists(from / "ZUV" / "bin", error)) return false;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error) return false;
  // Removal errors are ignored, since most of these files are usually absent; the copy still
  // counts as done.
  for (const fs::path& leftover :
       {to / "ZUV_log.txt", to / "ZUV" / "ZuvClsDb.dat", to / "demo" / "data" / "GameSave.dat",
        to / "demo" / "data" / "GameSave.dat.damaged", to / "demo" / "data" / "GameSave.dat.damaged.1",
        to / "demo" / "data" / "GameSave.dat.damaged.2", to / "demo" / "data" / "gmindex.dat",
        to / "demo" / "data" / "mapinfo.dat"})
    fs::remove(leftover, error);
  return true;
}

std::vector<std::string> HeadlessSettings(int frames, const fs::path& capture) {
  // At 20 ms a frame, the frame limit is game time: 600 frames is 12 s.
  std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "GRUBSHAVOC_CLOCK=virtual:20",
                               "GRUBSHAVOC_MAX_FRAMES=" + std::to_string(frames)};
  if (!capture.empty()) env.push_back("GRUBSHAVOC_CAPTURE=" + capture.string());
  return env;
}

namespace {

// The text before '='; the whole entry when it has no '='.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

RunResult RunProgram(const fs::path& folder, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv, const std::vector<std::string>& unset,
                     const fs::path& errors, int timeLimitSeconds, const std::string& killWhenLogged) {
  return RunProgramAt(GRUBSHAVOC_PROGRAM, folder, args, extraEnv, unset, errors, timeLimitSeconds, killWhenLogged);
}

RunResult RunProgramAt(const std::string& program, const fs::path& folder, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv, const std::vector<std::string>& unset,
                       const fs::path& errors, int timeLimitSeconds, const std::string& killWhenLogged) {
  RunResult result;
  // argv[0] is both the program's first argument and the path spawned, since posix_spawn does no
  // PATH search. argvp points into argv's strings, so argv must outlive the spawn.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvp;
  for (std::string& a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = NameOf(entry);
    if (name.rfind("GRUBSHAVOC_", 0) == 0 || name == "ASAN_OPTIONS" || name == "LSAN_OPTIONS" ||
        name == "ZWIN_DEBUG_OUTPUT")
      continue;
    // Variables named in unset or extraEnv are dropped here, so that only extraEnv's value reaches
    // the child.
    const auto named = [&](const std::string& other) { return NameOf(other) == name; };
    if (std::any_of(unset.begin(), unset.end(), named) || std::any_of(extraEnv.begin(), extraEnv.end(), named))
      continue;
    env.push_back(entry);
  }
  // Mesa keeps a little memory until exit: its leaks are suppressed, so
  // that a leak report (which replaces the program's own exit code) is one
  // of the program's own. The leak check does not follow the blocks of
  // thread-local storage that glibc allocates for a library loaded later:
  // it takes one whose address lies 16 bytes into a page for a block with
  // a glibc header before it, reads a range from heap bytes there and
  // crashes scanning it ("Tracer caught signal 11", exit code 1), as one
  // heap layout in some hundreds does. The blocks are heap blocks that the
  // thread's vector of them points to, so the check still reaches what
  // they hold.
  env.push_back("LSAN_OPTIONS=suppressions=" ZUV_LSAN_SUPPRESSIONS ":print_suppressions=0:intercept_tls_get_addr=0");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 goes to the errors file, truncated on each run, and descriptor 1 goes to
  // /dev/null.
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The child starts in the folder, so the relative paths the program uses, such as ZUV_log.txt,
  // resolve there.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argvp[0], &actions, nullptr, argvp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // On a failed spawn, started stays false and exitCode stays -1.
  if (rc != 0) return result;
  result.started = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    // The whole log is read again on each 20 ms pass while a text is watched.
    const bool logged = !killWhenLogged.empty() &&
                        ReadFile(folder / "ZUV_log.txt").find(killWhenLogged) != std::string::npos;
    if (logged || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      // status is set to -1 after the kill, so a killed run reports exitCode -1 even though
      // waitpid reaped it.
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child that died of a signal it was not sent here also leaves -1, because WIFEXITED is false.
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.log = LogLines(ReadFile(folder / "ZUV_log.txt"));
  result.errors = ReadFile(errors);
  return result;
}

}  // namespace e2e

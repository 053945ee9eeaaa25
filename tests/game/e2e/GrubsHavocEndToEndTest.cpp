// The real program, headless: started as a child process in a fresh copy of
// the run folder with SDL's offscreen driver, the virtual clock (20 ms a
// frame) and a frame limit. Each run is checked by its exit code, its log
// and the picture it captured at the end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PngRead.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of the log without their time stamps ("%7d | ").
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

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct RunResult {
  int exitCode = -1;  // -1: killed after the time limit, or no exit
  std::vector<std::string> log;
  std::string errors;
};

class GrubsHavocEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "grubshavoc-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    // A fresh copy of the run folder, without what earlier runs left there.
    m_run = m_dir / "run";
    ASSERT_TRUE(fs::exists(fs::path(GRUBSHAVOC_RUN_FOLDER) / "ZUV" / "bin")) << GRUBSHAVOC_RUN_FOLDER;
    fs::copy(GRUBSHAVOC_RUN_FOLDER, m_run, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (const fs::path& leftover : {m_run / "ZUV_log.txt", m_run / "ZUV" / "ZuvClsDb.dat"}) fs::remove(leftover);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  // The environment: the test's own (headless drivers) without any of the
  // program's switches, then the given settings.
  // The variables named in `unset` are left out.
  std::vector<std::string> Environment(const std::vector<std::string>& extra,
                                       const std::vector<std::string>& unset) const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("GRUBSHAVOC_", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0) continue;
      const bool dropped = std::any_of(unset.begin(), unset.end(),
                                       [&](const std::string& name) { return entry.rfind(name + "=", 0) == 0; });
      if (!dropped) env.push_back(entry);
    }
    // Mesa keeps a little memory until exit.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  // Runs the program in the run folder copy (argument vector, no shell).
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                const std::vector<std::string>& unset = {}) {
    RunResult result;
    std::vector<std::string> argv{GRUBSHAVOC_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvp;
    for (std::string& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    std::vector<std::string> env = Environment(extraEnv, unset);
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

  // The settings of a headless run of `frames` frames at most.
  std::vector<std::string> Headless(int frames, bool capture = true) const {
    std::vector<std::string> env{"GRUBSHAVOC_CLOCK=virtual:20", "GRUBSHAVOC_MAX_FRAMES=" + std::to_string(frames)};
    if (capture) env.push_back("GRUBSHAVOC_CAPTURE=" + (m_dir / "frame.png").string());
    return env;
  }

  fs::path m_dir;
  fs::path m_run;
};

TEST_F(GrubsHavocEndToEnd, TenFramesWindowedWithoutSoundEndAtTheLimit) {
  const RunResult run = Run({"/WIN", "/NOSOUND"}, Headless(10));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(CountStartingWith(run.log, "---------------- Start log @ "), 1u);
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
  for (const char* line : {"Command line options:", "  Windowed", "  No Sound", "End of Command Line Options",
                           "Grubs Havoc : Build 1.08 (PC Demo)", "NT based platform detected"})
    EXPECT_TRUE(Has(run.log, line)) << line;
  EXPECT_TRUE(fs::exists(m_run / "ZUV" / "ZuvClsDb.dat"));
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPng((m_dir / "frame.png").string(), &pixels, &width, &height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  // The engine's clock followed the virtual one: the last lines are at 200 ms.
  const std::string log = ReadFile(m_run / "ZUV_log.txt");
  EXPECT_NE(log.find("    200 | "), std::string::npos);
  EXPECT_EQ(log.find("    220 | "), std::string::npos);
}

// Runs that end otherwise, or log otherwise; each in a fresh run folder.
TEST_F(GrubsHavocEndToEnd, VariantsEndAndLogAsTheyShould) {
  struct Variant {
    const char* what;
    std::vector<std::string> args;
    const char* input;  // an input script, or null
    int frames;
    int exitCode;
    std::vector<std::string> lines;  // the log must hold lines that start so
  };
  const Variant variants[] = {
      {"the window closed at 100 ms", {"/WIN"}, "100 close\n", 50, 0, {"End of Command Line Options"}},
      {"Alt+Return toggles and the frames go on",
       {"/WIN"},
       "40 key down Left Alt\n60 key down Return\n80 key up Return\n100 key up Left Alt\n",
       20,
       3,
       {"Toggle"}},
      {"plain Escape does not end the game", {"/WIN"}, "40 key down Escape\n60 key up Escape\n", 10, 3, {}},
      {"Alt+Escape ends it", {"/WIN"}, "40 key down Left Alt\n60 key down Escape\n", 50, 0, {}},
      {"/W as the last word", {"/WIN", "/W"}, nullptr, 5, 3,
       {"***Error   : Missing value for command line option : /W"}},
      {"/OGL stays with Direct3D", {"/WIN", "/OGL"}, nullptr, 5, 3,
       {"  OpenGL renderer not available - running in Direct3D"}},
      {"an input script that cannot be read", {"/WIN"}, "10 jump\n", 5, 3,
       {"***Error   : *** Input script not loaded : "}},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    TearDown();
    SetUp();
    std::vector<std::string> env = Headless(v.frames);
    if (v.input) {
      Put(m_dir / "input.txt", v.input);
      env.push_back("GRUBSHAVOC_INPUT=" + (m_dir / "input.txt").string());
    }
    const RunResult run = Run(v.args, env);
    EXPECT_EQ(run.exitCode, v.exitCode) << run.errors;
    for (const std::string& line : v.lines) EXPECT_GE(CountStartingWith(run.log, line), 1u) << line;
    EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(ReadPng((m_dir / "frame.png").string(), &pixels, &width, &height));
  }
}

TEST_F(GrubsHavocEndToEnd, ASecondRunStartsAFreshLogWhateverTheOldOnesCase) {
  Put(m_run / "zuv_LOG.TXT", "an old log in another case\n");
  RunResult run = Run({"/WIN"}, Headless(3, false));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_FALSE(fs::exists(m_run / "zuv_LOG.TXT"));
  run = Run({"/WIN", "/NOSOUND"}, Headless(3, false));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(CountStartingWith(run.log, "---------------- Start log @ "), 1u);
  EXPECT_TRUE(Has(run.log, "  No Sound")) << "the second run's log";
}

// GRUBSHAVOC_SOUND_CAPTURE: the sound of every pass's 20 ms (441 frames of
// 22050 Hz stereo) in a WAV file, the same bytes on a second run; a file
// that cannot be written is logged and the run goes on.
TEST_F(GrubsHavocEndToEnd, TheSoundCaptureHoldsEveryPassTheSameOnEveryRun) {
  const fs::path wav = m_dir / "sound.wav";
  std::vector<std::string> env = Headless(10, false);
  env.push_back("GRUBSHAVOC_SOUND_CAPTURE=" + wav.string());
  RunResult run = Run({"/WIN"}, env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  const std::string first = ReadFile(wav);
  ASSERT_EQ(first.size(), 44u + 10 * 441 * 4);
  EXPECT_EQ(first.substr(0, 4), "RIFF");
  EXPECT_EQ(first.substr(36, 4), "data");
  fs::remove(wav);
  run = Run({"/WIN"}, env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(ReadFile(wav), first);

  env = Headless(3, false);
  env.push_back("GRUBSHAVOC_SOUND_CAPTURE=" + (m_dir / "missing" / "sound.wav").string());
  run = Run({"/WIN"}, env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(CountStartingWith(run.log, "***Error   : *** Unable to write the sound capture : "), 1u);
}

TEST_F(GrubsHavocEndToEnd, WithoutTheRendererItEndsInOrderWithExitCode1) {
  // "ZUV/bin" without any library: the renderer cannot be found.
  fs::remove(m_run / "ZUV" / "bin");
  fs::create_directory(m_run / "ZUV" / "bin");
  RunResult run = Run({"/WIN"}, Headless(10));
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_TRUE(Has(run.log, "***Error   : *** Unable to create the renderer : ZD3DScreen"));
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
  EXPECT_NE(run.errors.find("the renderer could not be created (ZD3DScreen)"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(m_dir / "frame.png"));
}

TEST_F(GrubsHavocEndToEnd, WithoutADisplayItSaysSoAndEndsWithExitCode1) {
  // An X display asked for and none there: the window cannot be made.
  RunResult run = Run({"/WIN"}, {"SDL_VIDEODRIVER=x11", "GRUBSHAVOC_MAX_FRAMES=10"},
                      {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_TRUE(Has(run.log, "***Error   : *** Unable to create the renderer : ZD3DWindow"));
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
  // No display and no driver asked for: it stops at once with a message.
  run = Run({"/WIN"}, {"GRUBSHAVOC_MAX_FRAMES=10"}, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("there is no display"), std::string::npos) << run.errors;
}

}  // namespace

// How much processor time Reelplay takes for each second of wall time while
// a presentation plays: an idle one (a picture and a timer that fires once a
// second) and a busy one (20 sprites moved every 20 ms). The real program
// runs headless with the real clock, from a folder with the showcase's
// container for its media; after a second to start up, the processor time
// the process used during the measured seconds is read from /proc.
//
//   ReelplayBench          (counter "cpu_percent": percent of one core)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr auto kStartUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(3);

// A picture and a repeating one-second timer: nothing else happens.
std::string IdleScript() {
  return "[Variables]\r\nSeconds= 0\r\n"
         "[Startup]\r\nOPENBIGFILE 16376 N { \"SHOWCASE.BIG\" -1 }\r\n"
         "[Object back]\r\ntype= Bitmap\r\nname= 10\r\npos= 0 0\r\nfilename= \"PICS\\SCREEN1.PNG\"\r\n"
         "[Object clock]\r\ntype= Timer\r\nname= 11\r\nDuration= 1000\r\nMode= TRUE\r\nAction= 3\r\n"
         "[Action 0]\r\nname= 0\r\nmessage= FADETOPALETTE 16383 N { 1 0 0 }\r\nmessage= DISPLAY 10 N { -1 -1 }\r\n"
         "message= TIMERON 11 N\r\n"
         "[Action 3]\r\nname= 3\r\noperation= Seconds \"Seconds+1\"\r\n";
}

// 20 sprites over a background, all moved every 20 ms.
std::string BusyScript() {
  std::ostringstream s;
  s << "[Variables]\r\nX= 0\r\nStep= 4\r\n"
    << "[Startup]\r\nOPENBIGFILE 16376 N { \"SHOWCASE.BIG\" -1 }\r\n";
  for (int i = 0; i < 20; ++i)
    s << "[Object ball" << i << "]\r\ntype= Sprite\r\nname= " << 20 + i << "\r\npos= 0 " << 20 + 28 * i
      << "\r\nfilename= \"SPRITES\\BALL.PNG\"\r\n";
  s << "[Object mover]\r\ntype= Timer\r\nname= 11\r\nDuration= 20\r\nMode= TRUE\r\nAction= 3\r\n"
    << "[Action 0]\r\nname= 0\r\nmessage= SETBACKGROUND 16383 N { \"PICS\\SCREEN1.PNG\" }\r\n"
    << "message= FADETOPALETTE 16383 N { 1 0 0 }\r\n";
  for (int i = 0; i < 20; ++i) s << "message= DISPLAY " << 20 + i << " N { -1 -1 }\r\n";
  s << "message= TIMERON 11 N\r\n"
    << "[Action 3]\r\nname= 3\r\noperation= X \"X+Step\"\r\ntest= \"X>740\" ? 4\r\ntest= \"X<0\" ? 4\r\n";
  for (int i = 0; i < 20; ++i) s << "message= SETPOSITION " << 20 + i << " N { &X " << 20 + 28 * i << " }\r\n";
  s << "[Action 4]\r\nname= 4\r\noperation= Step \"0-Step\"\r\n";
  return s.str();
}

// The processor time the process has used, in seconds: the time each of its
// threads has spent running (nanoseconds, from schedstat).
double CpuSeconds(pid_t pid) {
  uint64_t nanoseconds = 0;
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    uint64_t running = 0;
    if (in >> running) nanoseconds += running;
  }
  return static_cast<double>(nanoseconds) / 1e9;
}

pid_t StartReelplay(const fs::path& folder, const std::string& script) {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "Reelplay";
  std::vector<std::string> args{program.string(), "-FILE:" + script};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const char* v : {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                        "ZWIN_MSGBOX=log", "REELPLAY_ALLOW_EXEC=0",
                        "LSAN_OPTIONS=suppressions=" ZUV_LSAN_SUPPRESSIONS ":print_suppressions=0"})
    env.emplace_back(v);
  for (const char* home : {"REELPLAY_CONFIG_HOME", "REELPLAY_DATA_HOME", "REELPLAY_RUNTIME_DIR"})
    env.push_back(std::string(home) + "=" + (folder / home).string());
  env.push_back("ZWIN_MSGBOX_LOG=" + (folder / "boxes.txt").string());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void CpuPerWallSecond(benchmark::State& state, const std::string& script) {
  char pattern[] = "/tmp/reelplay-bench-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  fs::copy_file(fs::path(ZUV_SHOWCASE_DIR) / "SHOWCASE.BIG", folder / "SHOWCASE.BIG");
  std::ofstream(folder / "show.rps", std::ios::binary) << script;
  double percent = 0;
  for (auto _ : state) {
    const pid_t pid = StartReelplay(folder, "show.rps");
    if (pid <= 0) {
      state.SkipWithError("Reelplay did not start");
      break;
    }
    std::this_thread::sleep_for(kStartUp);
    const double before = CpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasured);
    const double used = CpuSeconds(pid) - before;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A presentation that ended (a script error, say) measured nothing.
    const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!running) {
      state.SkipWithError("the presentation ended before it was measured");
      break;
    }
    state.SetIterationTime(wall);
    percent = 100.0 * used / wall;
  }
  state.counters["cpu_percent"] = percent;
  fs::remove_all(folder);
}

void BM_IdlePresentation(benchmark::State& state) { CpuPerWallSecond(state, IdleScript()); }
void BM_BusyPresentation(benchmark::State& state) { CpuPerWallSecond(state, BusyScript()); }

BENCHMARK(BM_IdlePresentation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BusyPresentation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

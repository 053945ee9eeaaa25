// The one-player round of the end-to-end tests, timed: the build's real
// GrubsHavoc program run as a child process in a fresh copy of the run
// folder, headless (SDL's offscreen driver, OpenAL's null output), with the
// front end off, 600 frames of the virtual clock's 20 ms, drawn, without
// sound. One iteration is one run; its round report (GRUBSHAVOC_ROUND_REPORT)
// gives the figures:
// - the iteration's time: the main loop's wall-clock time over the run's
//   passes (update and draw), start-up and shutdown left out;
// - frame_mean_ms and frame_max_ms: the mean and the worst pass;
// - for every memory arena <name>_peak and <name>_capacity (bytes) and
//   <name>_use, the peak's share of the capacity: the margin of the arena
//   sizes the program's configuration table gives (doubled for 64 bits).
// A sanitizer build times the sanitizer's program; a release build gives the
// figures worth comparing (README).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GrubsHavocProgram.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A number of the report; -1 when the key is missing or not a number.
double ReportNumber(const std::map<std::string, std::string>& report, const std::string& key) {
  const auto at = report.find(key);
  if (at == report.end()) return -1.0;
  char* end = nullptr;
  const double value = std::strtod(at->second.c_str(), &end);
  return end && *end == '\0' && end != at->second.c_str() ? value : -1.0;
}

void BM_OnePlayerRound(benchmark::State& state) {
  for (auto _ : state) {
    TempFolder scratch;
    const fs::path folder = scratch.Path();
    const fs::path run = folder / "run";
    if (!e2e::CopyRunFolder(run)) {
      state.SkipWithError("the run folder cannot be copied");
      return;
    }
    const fs::path reportFile = folder / "report.txt";
    std::vector<std::string> env = e2e::HeadlessSettings(e2e::kOnePlayerRoundFrames);
    env.push_back("GRUBSHAVOC_ROUND_REPORT=" + reportFile.string());
    const e2e::RunResult result =
        e2e::RunProgram(run, e2e::OnePlayerRoundArgs(), env, {}, folder / "errors.txt");
    if (!result.started || result.exitCode != 3) {
      state.SkipWithError(result.started ? "the round did not end at its frame limit" : "GrubsHavoc cannot start");
      return;
    }
    const std::map<std::string, std::string> report = e2e::ReadRoundReport(reportFile, true);
    const double simulateMs = ReportNumber(report, "wall.simulate_ms");
    const double drawMs = ReportNumber(report, "wall.draw_ms");
    if (simulateMs < 0.0 || drawMs < 0.0) {
      state.SkipWithError("the round report was not written");
      return;
    }
    state.SetIterationTime((simulateMs + drawMs) / 1000.0);
    state.counters["frame_mean_ms"] = ReportNumber(report, "wall.frame_mean_ms");
    state.counters["frame_max_ms"] = ReportNumber(report, "wall.frame_max_ms");
    // "arena.<name>.peak" and "arena.<name>.capacity" of every arena.
    for (const auto& [key, value] : report) {
      const size_t suffix = key.rfind(".peak");
      if (key.rfind("arena.", 0) != 0 || suffix == std::string::npos || suffix + 5 != key.size() || suffix <= 6)
        continue;
      const std::string name = key.substr(6, suffix - 6);
      const double peak = ReportNumber(report, key);
      const double capacity = ReportNumber(report, "arena." + name + ".capacity");
      state.counters[name + "_peak"] = benchmark::Counter(peak, benchmark::Counter::kDefaults,
                                                          benchmark::Counter::kIs1024);
      state.counters[name + "_capacity"] = benchmark::Counter(capacity, benchmark::Counter::kDefaults,
                                                              benchmark::Counter::kIs1024);
      state.counters[name + "_use"] = capacity > 0.0 ? peak / capacity : 0.0;
    }
  }
}
BENCHMARK(BM_OnePlayerRound)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

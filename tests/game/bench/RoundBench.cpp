/*
 * Runs the program once as a child process and turns its round report into the benchmark's
 * figures. ReportNumber reads one value of the report and returns -1 when the value is missing or
 * not wholly a number. TimeRound copies the run folder, applies the optional set-up, runs the
 * program, checks its exit code, then reads the report. Any failed step skips the benchmark and
 * returns an empty report, which callers test before reading counters.
 */
#include "RoundBench.h"

#include <chrono>
#include <cstdlib>

#include "GrubsHavocProgram.h"
#include "TempFolder.h"

namespace round_bench {

namespace fs = std::filesystem;

double ReportNumber(const Report& report, const std::string& key) {
  const auto at = report.find(key);
  if (at == report.end()) return -1.0;
  char* end = nullptr;
  const double value = std::strtod(at->second.c_str(), &end);
  // The value must use up the whole text and at least one character, so "12ms" and "" both give
  // -1.
  return end && *end == '\0' && end != at->second.c_str() ? value : -1.0;
}

Report TimeRound(benchmark::State& state, const std::vector<std::string>& args, const RoundSwitches& switches,
                 int exitCode, const RunFolderSetUp& setUp) {
  TempFolder scratch;
  const fs::path folder = scratch.Path();
  const fs::path run = folder / "run";
  // The set-up runs only once the copy has succeeded, because of the short-circuit.
  if (!e2e::CopyRunFolder(run) || (setUp && !setUp(run))) {
    state.SkipWithError("the run folder cannot be made");
    return {};
  }
  const fs::path reportFile = folder / "report.txt";
  const auto started = std::chrono::steady_clock::now();
  const e2e::RunResult result = e2e::RunProgram(run, args, switches(reportFile), {}, folder / "errors.txt");
  const double processMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  // The exit code must match exactly; the skip reason tells a program that never started from one
  // that ended wrongly.
  if (!result.started || result.exitCode != exitCode) {
    state.SkipWithError(result.started ? "the run did not end as it should" : "GrubsHavoc cannot start");
    return {};
  }
  Report report = e2e::ReadRoundReport(reportFile, true);
  const double simulateMs = ReportNumber(report, "wall.simulate_ms");
  const double drawMs = ReportNumber(report, "wall.draw_ms");
  // A missing wall line reads as -1, so the absence of either one skips the run.
  if (simulateMs < 0.0 || drawMs < 0.0) {
    state.SkipWithError("the round report was not written");
    return {};
  }
  // The iteration's time is in seconds: 1500 ms simulating plus 500 ms drawing gives 2.0.
  state.SetIterationTime((simulateMs + drawMs) / 1000.0);
  // The whole process, from the start of the child to its end, and what it
  // spends outside the main loop (start-up and shutdown); the game time
  // simulated per second of the whole process and of the main loop alone.
  const double gameMs = ReportNumber(report, "game_time_ms");
  state.counters["process_ms"] = processMs;
  state.counters["outside_loop_ms"] = processMs - simulateMs - drawMs;
  state.counters["realtime_x"] = processMs > 0.0 && gameMs > 0.0 ? gameMs / processMs : 0.0;
  state.counters["loop_realtime_x"] =
      simulateMs + drawMs > 0.0 && gameMs > 0.0 ? gameMs / (simulateMs + drawMs) : 0.0;
  state.counters["frame_mean_ms"] = ReportNumber(report, "wall.frame_mean_ms");
  state.counters["frame_max_ms"] = ReportNumber(report, "wall.frame_max_ms");
  // "arena.<name>.peak" and "arena.<name>.capacity" of every arena.
  for (const auto& [key, value] : report) {
    const size_t suffix = key.rfind(".peak");
    // Only "arena.<name>.peak" with a non-empty name passes. For "arena.BaseEntity.peak" the
    // suffix is at 16 and 16 + 5 is 21, the key's length, so the name is substr(6, 10),
    // "BaseEntity". "arena..peak" fails on suffix <= 6.
    if (key.rfind("arena.", 0) != 0 || suffix == std::string::npos || suffix + 5 != key.size() || suffix <= 6)
      continue;
    const std::string name = key.substr(6, suffix - 6);
    const double peak = ReportNumber(report, key);
    const double capacity = ReportNumber(report, "arena." + name + ".capacity");
    state.counters[name + "_peak"] = benchmark::Counter(peak, benchmark::Counter::kDefaults,
                                                        benchmark::Counter::kIs1024);
    state.counters[name + "_capacity"] = benchmark::Counter(capacity, benchmark::Counter::kDefaults,
                                                            benchmark::Counter::kIs1024);
    // The use is 0 when the capacity line is missing (-1) or zero.
    state.counters[name + "_use"] = capacity > 0.0 ? peak / capacity : 0.0;
  }
  return report;
}

}  // namespace round_bench

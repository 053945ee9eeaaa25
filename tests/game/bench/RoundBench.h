// A round of the real GrubsHavoc program timed for the round benchmarks:
// the build's program run as a child process (GrubsHavocProgram.h) in a
// fresh copy of the run folder, its figures read from its round report
// (GRUBSHAVOC_ROUND_REPORT):
// - the iteration's time: the main loop's wall-clock time over the run's
//   passes (update and draw), start-up and shutdown left out;
// - frame_mean_ms and frame_max_ms: the mean and the worst pass;
// - process_ms: the whole child process, start to exit; outside_loop_ms: its
//   start-up and shutdown (the process less the main loop); realtime_x and
//   loop_realtime_x: the game time simulated per unit of wall-clock time of
//   the whole process and of the main loop alone;
// - for every memory arena <name>_peak and <name>_capacity (bytes) and
//   <name>_use, the peak's share of the capacity: the margin of the arena
//   sizes the program's configuration table gives (doubled for 64 bits).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace round_bench {

using Report = std::map<std::string, std::string>;

// A number of the report; -1 when the key is missing or not a number.
double ReportNumber(const Report& report, const std::string& key);

// The program's switches for a run that writes its report to `report`.
using RoundSwitches = std::function<std::vector<std::string>(const std::filesystem::path& report)>;
// Prepares the copy of the run folder before the run; false when it cannot.
using RunFolderSetUp = std::function<bool(const std::filesystem::path& run)>;

// One timed run with the options and switches, which must end with
// `exitCode`: the iteration's time and the counters above are set, and the
// whole report (with its wall-clock lines) is returned. When the run cannot
// be made or ends otherwise, the benchmark is skipped with the reason and
// the report is empty.
Report TimeRound(benchmark::State& state, const std::vector<std::string>& args, const RoundSwitches& switches,
                 int exitCode, const RunFolderSetUp& setUp = {});

}  // namespace round_bench

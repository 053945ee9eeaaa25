// The round between two computer players of the end-to-end tests, timed
// (RoundBench.h): the build's real GrubsHavoc program run as a child
// process in a fresh copy of the run folder with the round's settings
// (ComputerRound.h), seed 1, headless, to the end of its match, without
// drawing (draw:0) and drawn under Mesa's software renderer (draw:1,
// without waiting for the display: vblank_mode=0). One
// iteration is one whole round. Beside the round benchmarks' figures:
// - frames and sim_fps: the round's frames, and the frames simulated (and
//   drawn, when drawing) per second of the main loop's time;
// - frames_per_decision_pass: the frames a computer player goes on average
//   from one of its decision passes to the next;
// - BaseEntity_peak among the arenas: the entities' peak.
// A sanitizer build times the sanitizer's program; a release build gives the
// figures worth comparing (README).
#include <benchmark/benchmark.h>

#include "ComputerRound.h"
#include "GrubsHavocProgram.h"
#include "RoundBench.h"

namespace {

using round_bench::ReportNumber;

void BM_ComputerRound(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  for (auto _ : state) {
    const round_bench::Report report = round_bench::TimeRound(
        state, e2e::OnePlayerRoundArgs(),
        [draw](const std::filesystem::path& file) {
          // Drawn frames at their own cost, not the display's pace.
          std::vector<std::string> env = e2e::ComputerRoundSwitches(e2e::kComputerRoundFrames, 1, file, draw);
          env.push_back("vblank_mode=0");
          return env;
        },
        0, e2e::WriteComputerRoundSettings);
    if (report.empty()) return;
    const double frames = ReportNumber(report, "frames");
    const double loopSeconds = (ReportNumber(report, "wall.simulate_ms") + ReportNumber(report, "wall.draw_ms")) / 1000.0;
    const double passes = ReportNumber(report, "side.0.decision_passes") + ReportNumber(report, "side.1.decision_passes");
    state.counters["frames"] = frames;
    state.counters["sim_fps"] = loopSeconds > 0.0 ? frames / loopSeconds : 0.0;
    state.counters["frames_per_decision_pass"] = passes > 0.0 ? 2.0 * frames / passes : 0.0;
  }
}
BENCHMARK(BM_ComputerRound)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The one-player round of the end-to-end tests, timed (RoundBench.h): the
// build's real GrubsHavoc program run as a child process in a fresh copy of
// the run folder, headless (SDL's offscreen driver, OpenAL's null output),
// with the front end off, 600 frames of the virtual clock's 20 ms, drawn
// without waiting for the display (vblank_mode=0), without sound. One iteration is one run. A sanitizer build times the
// sanitizer's program; a release build gives the figures worth comparing
// (README).
#include <benchmark/benchmark.h>

#include "GrubsHavocProgram.h"
#include "RoundBench.h"

namespace {

void BM_OnePlayerRound(benchmark::State& state) {
  for (auto _ : state) {
    const round_bench::Report report = round_bench::TimeRound(
        state, e2e::OnePlayerRoundArgs(),
        [](const std::filesystem::path& file) {
          std::vector<std::string> env = e2e::HeadlessSettings(e2e::kOnePlayerRoundFrames);
          env.push_back("GRUBSHAVOC_ROUND_REPORT=" + file.string());
          // The frames' own cost, not the display's pace.
          env.push_back("vblank_mode=0");
          return env;
        },
        3);
    if (report.empty()) return;
  }
}
BENCHMARK(BM_OnePlayerRound)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

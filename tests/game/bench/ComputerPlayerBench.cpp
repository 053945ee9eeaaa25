// The computer player's analysis and searches, timed in the test world
// (the real Player Task, land blocks and collision pass of the tests'
// AIWorldRig):
// - BM_Reachability/<layout>: ComputeReachability of player 0 on a full
//   level (12 x 12), a checkerboard, a jagged outline and a ring, the
//   structures rebuilt each time ("edges" counts the outline edges,
//   "reachable" the cells with a reachable edge);
// - BM_RefreshAnalysis: the whole refresh (colour groups, weapon slots,
//   clearance) on the full level;
// - BM_Search/<kind>: one whole search for a fixture target, frames of 20
//   ms with the collision pass until it ends ("frames" to the result,
//   "probes" placed per frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AIWorldRig.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"

namespace {

using Rows = std::vector<std::string>;

// The wall reaches from y 150 down to 70 above the water.
constexpr int kRows = 12;

Rows FullLevel() {
  Rows rows;
  const char colours[] = "RGYPO";
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int col = 0; col < 12; ++col) line += colours[(row * 7 + col * 3) % 5];
    rows.push_back(line);
  }
  return rows;
}

Rows Checkerboard() {
  Rows rows;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int col = 0; col < 12; ++col) line += (row + col) % 2 ? 'R' : '.';
    rows.push_back(line);
  }
  return rows;
}

Rows Jagged() {
  Rows rows;
  for (int row = 0; row < kRows; ++row) {
    const int length = 2 + (row * 5) % 11;
    rows.push_back(std::string(static_cast<size_t>(length), 'G') +
                   std::string(static_cast<size_t>(12 - length), '.'));
  }
  return rows;
}

Rows Ring() {
  Rows rows(kRows, std::string(12, 'Y'));
  for (int row = 3; row < kRows - 3; ++row) {
    for (int col = 3; col < 9; ++col) rows[static_cast<size_t>(row)][static_cast<size_t>(col)] = '.';
  }
  return rows;
}

// A world with the computer player at x -150 and the layout on its half,
// the top row at y 150.
struct BenchWorld {
  explicit BenchWorld(const Rows& rows) {
    rig.PlaceBoat(-150.0f);
    rig.SetWaterLevel(0, -140.0f);
    rig.SetWaterLevel(1, -140.0f);
    rig.topY = 150.0f;
    rig.SetGrid(0, rows);
    rig.SetEmptyGrid(1, 12, kRows);
  }
  GameTestWorld world;
  AIWorldRig rig{world};
};

void BM_Reachability(benchmark::State& state, Rows (*layout)()) {
  BenchWorld bench(layout());
  ComputerPlayerState& computer = bench.rig.state;
  size_t edges = 0;
  for (auto _ : state) {
    g_AiAnalysisMarks.ClearHalf(0);
    computer.ComputeReachability(0);
    edges = 0;
    for (const BlockStructure& structure : computer.GetStructures(0)) edges += structure.edges.size();
  }
  int reachable = 0;
  for (EdgeMask mask : g_AIAnalysis.reachability[0]) reachable += mask != 0;
  state.counters["edges"] = static_cast<double>(edges);
  state.counters["reachable"] = reachable;
}
BENCHMARK_CAPTURE(BM_Reachability, FullLevel, &FullLevel);
BENCHMARK_CAPTURE(BM_Reachability, Checkerboard, &Checkerboard);
BENCHMARK_CAPTURE(BM_Reachability, Jagged, &Jagged);
BENCHMARK_CAPTURE(BM_Reachability, Ring, &Ring);

void BM_RefreshAnalysis(benchmark::State& state) {
  BenchWorld bench(FullLevel());
  for (auto _ : state) bench.rig.state.RefreshAnalysis();
}
BENCHMARK(BM_RefreshAnalysis);

// One search of the kind, run to its end with the collision pass between
// its steps.
enum class Search { kTrace, kClear, kReverse };

void BM_Search(benchmark::State& state, Search kind) {
  BenchWorld bench(Rows{"", "", "", "", "......R"});
  GameTestWorld& world = bench.world;
  ComputerPlayerState& computer = bench.rig.state;
  BaseEntity* block = bench.rig.Cell(0, 6, 4);
  TrajectoryParams path;
  path.start = ZVector3(-150.0f, -100.0f, 0.0f);
  path.acceleration = ZVector3(0.0f, -300.0f, 0.0f);
  path.radius = 3.0f;
  const std::vector<EntityRef> targets = {EntityRef(block)};
  if (kind == Search::kReverse) {
    path.velocity = ZVector3(400.0f, 0.0f, 0.0f);
  } else {
    // Aimed up towards the block.
    const ZVector3 to = block->GetPosition() - path.start;
    path.velocity = ZVector3(to.x * 1.2f, to.y * 1.2f + 150.0f, 0.0f);
  }
  int frames = 0;
  int64_t probes = 0;
  for (auto _ : state) {
    computer.ResetSearches();
    bool done = false;
    frames = 0;
    bench.rig.EachFrame([&] {
      if (done) return;
      switch (kind) {
        case Search::kTrace:
          done = computer.TraceTrajectory(targets, path);
          break;
        case Search::kClear:
          done = computer.CheckTrajectoryClear({}, path);
          break;
        case Search::kReverse:
          done = computer.FindReverseTrajectory(targets, path);
          probes += computer.m_lastVolley;
          break;
      }
    });
    while (!done && frames < 5000) {
      world.Step(20);
      ++frames;
    }
  }
  bench.rig.EachFrame(nullptr);
  state.counters["frames"] = frames;
  if (kind == Search::kReverse) {
    state.counters["probes"] =
        benchmark::Counter(static_cast<double>(probes) / frames, benchmark::Counter::kAvgIterations);
  }
}
BENCHMARK_CAPTURE(BM_Search, Trace, Search::kTrace)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Clear, Search::kClear)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Reverse, Search::kReverse)->Unit(benchmark::kMillisecond);

}  // namespace

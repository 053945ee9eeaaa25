// Speed of the fast paths against the runtime's exact functions. The engine
// runs while they are measured: the vector library's unit builds the
// inverse-square-root table at start-up, and without it invSqrt measures its
// fallback.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ZVec.h"
#include "ZuvBenchHost.h"

namespace {

// 1024 positive inputs from 0.01 to 0.01 + 1023·0.37 ≈ 378.5. The 0.01 offset keeps the first
// input away from zero.
std::vector<float> Inputs() {
  std::vector<float> v(1024);
  for (size_t i = 0; i < v.size(); ++i) v[i] = 0.01f + static_cast<float>(i) * 0.37f;
  return v;
}

void BM_invSqrt(benchmark::State &state) {
  const std::vector<float> in = Inputs();
  for (auto _ : state) {
    float sum = 0;
    for (float x : in) sum += invSqrt(x);
    // Passing the sum to DoNotOptimize keeps the compiler from dropping the loop as unused work.
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_invSqrt);

void BM_ExactInvSqrt(benchmark::State &state) {
  const std::vector<float> in = Inputs();
  for (auto _ : state) {
    float sum = 0;
    // The exact reference that BM_invSqrt is compared with, over the same inputs.
    for (float x : in) sum += 1.0f / std::sqrt(x);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ExactInvSqrt);

void BM_NormalizeApprox(benchmark::State &state) {
  const std::vector<float> in = Inputs();
  for (auto _ : state) {
    ZVector3 sum(0, 0, 0);
    // The y component of 1 keeps every vector away from zero length.
    for (float x : in) sum += ZVector3(x, 1.0f, -x).NormalizeApprox();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NormalizeApprox);

void BM_Normalize(benchmark::State &state) {
  const std::vector<float> in = Inputs();
  for (auto _ : state) {
    ZVector3 sum(0, 0, 0);
    for (float x : in) sum += ZVector3(x, 1.0f, -x).Normalize();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Normalize);

void BM_SinCos0(benchmark::State &state) {
  const std::vector<float> in = Inputs();
  for (auto _ : state) {
    float sum = 0;
    for (float x : in) {
      float s, c;
      FastTrig::SinCos0(x, s, c);
      sum += s + c;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SinCos0);

void BM_ExactSinCos(benchmark::State &state) {
  const std::vector<float> in = Inputs();
  for (auto _ : state) {
    float sum = 0;
    // Two separate runtime calls, compared with SinCos0, which returns both values from one call.
    for (float x : in) sum += std::sin(x) + std::cos(x);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ExactSinCos);

void BM_Matrix4Multiply(benchmark::State &state) {
  ZMatrix4 a, b;
  a.SetRotation(0.3f, 0.4f, 0.5f, 0.7f);
  b.SetTranslation(1, 2, 3);
  for (auto _ : state) {
    // The product is written over its own first operand. a keeps changing from one iteration to
    // the next, so each pass multiplies a new matrix.
    a.Multiply(a, b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_Matrix4Multiply);

}  // namespace

int main(int argc, char **argv) {
  // The engine must be running before any benchmark, so that the unit builds the table. If it
  // fails to start, the program exits with 1 and measures nothing.
  ZuvBenchEngine engine;
  if (!engine.Started()) return 1;
  benchmark::Initialize(&argc, argv);
  // A flag the library does not know ends the run with 1 instead of being ignored.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

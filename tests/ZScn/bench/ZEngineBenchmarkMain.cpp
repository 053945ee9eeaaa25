// The main of the scene library's benchmark programs: the engine starts
// before the first benchmark and stops after the last, as in a host
// program.
#include <benchmark/benchmark.h>

#include "ZuvEngine.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (FAILED(ZuvInitialize(0))) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ZuvCleanup();
  return 0;
}

// Speed of the resource manager's ShareGraph against a shared list of a
// few hundred attributes: an attribute equal to the last one of the list
// (every entry is compared), and one that is in the list already. Starts
// the engine itself, as a host program does (arenas from the heap).
#include <benchmark/benchmark.h>

#include <vector>

#include "ZAttribute.h"
#include "ZResourceManager.h"
#include "ZScnTestSupport.h"
#include "ZuvPtr.h"

namespace {

ZuvPtr<ZFog> FogStartingAt(float start) {
  ZuvPtr<ZFog> fog = Make<ZFog>();
  fog->SetEnable(true);
  fog->SetStart(start);
  return fog;
}

// A manager of its own whose shared list holds `count` different fogs.
struct SharedList {
  explicit SharedList(int64_t count) : manager(ZuvClassAccess::New<ZResourceManager>()) {
    manager->AddRef();
    for (int64_t i = 0; i < count; ++i) {
      fogs.push_back(FogStartingAt(static_cast<float>(i)));
      manager->ShareGraph(fogs.back());
    }
  }
  ~SharedList() {
    fogs.clear();
    manager->Release();
  }
  ZResourceManager* manager;
  std::vector<ZuvPtr<ZFog>> fogs;
};

void BM_ShareGraphEqualToTheLast(benchmark::State& state) {
  SharedList list(state.range(0));
  ZuvPtr<ZFog> equal = FogStartingAt(static_cast<float>(state.range(0) - 1));
  for (auto _ : state) benchmark::DoNotOptimize(list.manager->ShareGraph(equal));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShareGraphEqualToTheLast)->Arg(100)->Arg(300)->Arg(600)->Complexity();

void BM_ShareGraphAlreadyShared(benchmark::State& state) {
  SharedList list(state.range(0));
  ZFog* shared = list.fogs.back();
  for (auto _ : state) benchmark::DoNotOptimize(list.manager->ShareGraph(shared));
}
BENCHMARK(BM_ShareGraphAlreadyShared)->Arg(300);

}  // namespace

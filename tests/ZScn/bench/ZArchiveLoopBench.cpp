// Speed of loading archives of graph sets against their size, to show the
// reader's walk for loops linear: a chain of sets, each holding the next,
// with and without the last holding the first (one loop as long as the
// archive, cut once), and a root holding sets that each hold the root (as
// many loops as sets, each cut and logged) or one set they share (no
// loop). Each run's complexity is fitted over the sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "IZObjectStream.h"
#include "IZuvmo.h"
#include "ZGraphSet.h"
#include "ZMemoryStream.h"
#include "ZuvPtr.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SaveArchive(IZTypedObject* root) {
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  writer->SetStream(memory);
  writer->WriteObject(root, 0);
  ZStreamStats stats{};
  memory->Stat(&stats);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  return Bytes(buffer.data, buffer.data + stats.size);
}

ZuvPtr<IZTypedObject> LoadObject(const Bytes& bytes) {
  ZuvPtr<IZMemoryMappedStream> memory(
      ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  reader->SetStream(memory);
  IZTypedObject* root = nullptr;
  reader->ReadObject(&root, 0);
  ZuvPtr<IZTypedObject> held;
  held.Attach(root);
  return held;
}

ZuvPtr<IZGraphSet> NewSet() {
  ZuvPtr<IZGraphSet> set;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet, reinterpret_cast<void**>(&set));
  return set;
}

void Hold(IZGraphSet* holder, IZTypedObject* held) {
  ZString name("set");
  holder->Add(&kGraphSetKindGraphSet, held, &name);
}

// The archive of the sets, the first its root; their loops are broken once
// it is written.
Bytes Written(std::vector<ZuvPtr<IZGraphSet>>& sets) {
  Bytes bytes = SaveArchive(sets.front());
  for (ZuvPtr<IZGraphSet>& set : sets)
    while (set->GetCount()) set->RemoveAt(0);
  return bytes;
}

Bytes Chain(int64_t count, bool loop) {
  std::vector<ZuvPtr<IZGraphSet>> sets;
  for (int64_t i = 0; i < count; ++i) {
    sets.push_back(NewSet());
    if (i > 0) Hold(sets[i - 1], sets[i]);
  }
  if (loop) Hold(sets.back(), sets.front());
  return Written(sets);
}

// A root holding `count` sets that each hold the root (loops) or one set
// they share (none).
Bytes Star(int64_t count, bool loops) {
  std::vector<ZuvPtr<IZGraphSet>> sets{NewSet(), NewSet()};
  for (int64_t i = 0; i < count; ++i) {
    sets.push_back(NewSet());
    Hold(sets.front(), sets.back());
    Hold(sets.back(), loops ? sets.front() : sets[1]);
  }
  return Written(sets);
}

void Load(benchmark::State& state, const Bytes& bytes) {
  for (auto _ : state) {
    ZuvPtr<IZTypedObject> root = LoadObject(bytes);
    if (!root) state.SkipWithError("the archive did not load");
    state.PauseTiming();
    root = nullptr;  // the release, untimed
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_LoadChainOfSets(benchmark::State& state) { Load(state, Chain(state.range(0), false)); }
BENCHMARK(BM_LoadChainOfSets)->RangeMultiplier(2)->Range(1024, 8192)->Complexity();

void BM_LoadLoopOfSets(benchmark::State& state) { Load(state, Chain(state.range(0), true)); }
BENCHMARK(BM_LoadLoopOfSets)->RangeMultiplier(2)->Range(1024, 8192)->Complexity();

void BM_LoadSetsHoldingTheRoot(benchmark::State& state) { Load(state, Star(state.range(0), true)); }
BENCHMARK(BM_LoadSetsHoldingTheRoot)->RangeMultiplier(4)->Range(1024, 65536)->Complexity();

void BM_LoadSetsHoldingAShared(benchmark::State& state) { Load(state, Star(state.range(0), false)); }
BENCHMARK(BM_LoadSetsHoldingAShared)->RangeMultiplier(4)->Range(1024, 65536)->Complexity();

}  // namespace

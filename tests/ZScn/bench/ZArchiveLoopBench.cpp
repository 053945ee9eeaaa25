// Speed of loading archives of graph sets against their size, to show the
// reader's walk for loops linear: a chain of sets, each holding the next,
// with and without the last holding the first (one loop as long as the
// archive, cut once), and a root holding sets that each hold the root (as
// many loops as sets, each cut and logged) or one set they share (no
// loop). Each run's complexity is fitted over the sizes.
//
// And what a skin model placed under its own bones costs on the paths a game
// takes every frame, against the number of its bones: a chain of bones, the
// skin shape under the last and listing every one of them, loaded from an
// archive and held by its root set. A temporary hold on one of its members
// (a copy of a smart pointer, taken and let go of) should cost what it
// costs on any container; a deep copy of the model and its release should
// cost in proportion to the model, including a chain too deep for the copy
// to reach the skin.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "IZObjectStream.h"
#include "IZuvmo.h"
#include "ZCloneAction.h"
#include "ZGraphSet.h"
#include "ZMemoryStream.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZuvPtr.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <class T>
ZuvPtr<T> Make() {
  ZuvPtr<T> held;
  T* object = ZuvCreateContainer<T>();
  object->AddRef();
  held.Attach(object);
  return held;
}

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

// The root set > model > link 1 > ... > link n > skin, links of class Link
// (bones, or groups where bones belong), the skin's bones every link or the
// first alone; the loops are broken once it is written.
template <class Link>
Bytes ChainEndingInASkin(int64_t links, bool listsEvery) {
  ZuvPtr<IZGraphSet> root;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet, reinterpret_cast<void**>(&root));
  ZuvPtr<ZGroup> model = Make<ZGroup>();
  ZString name("model");
  root->Add(&kGraphSetKindGeometryGraph, model, &name);
  std::vector<ZuvPtr<Link>> chain;
  ZInteriorNode* at = model;
  for (int64_t i = 0; i < links; ++i) {
    chain.push_back(Make<Link>());
    at->m_Children.Append(chain.back());
    at = chain.back();
  }
  ZuvPtr<ZSkinShape> skin = Make<ZSkinShape>();
  at->m_Children.Append(skin);
  for (size_t i = 0; i < (listsEvery ? chain.size() : 1); ++i)
    skin->m_Bones.Append(reinterpret_cast<ZBone*>(static_cast<ZContainer*>(chain[i].Get())));
  Bytes bytes = SaveArchive(root);
  skin->m_Bones.Clear();
  return bytes;
}

Bytes SkinUnderItsBones(int64_t bones) { return ChainEndingInASkin<ZBone>(bones, true); }

struct LoadedModel {
  explicit LoadedModel(int64_t bones) : root(LoadObject(SkinUnderItsBones(bones))) {
    ZuvPtr<IZGraphSet> set;
    root->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set));
    IZTypedObject* held = nullptr;
    set->GetAt(0, nullptr, &held);
    model = static_cast<ZGroup*>(ZuvContainerOf(held));
    held->Release();
    std::vector<ZBone*> chain;
    ZInteriorNode* at = model;
    while (at->m_Children.GetCount() && at->m_Children[0]->GetClass()->IsKindOf(&ZBone::c_class)) {
      at = static_cast<ZInteriorNode*>(at->m_Children[0]);
      chain.push_back(static_cast<ZBone*>(at));
    }
    middle = chain[chain.size() / 2];
    skin = static_cast<ZSkinShape*>(at->m_Children[0]);
  }
  ZuvPtr<IZTypedObject> root;
  ZGroup* model = nullptr;
  ZBone* middle = nullptr;
  ZSkinShape* skin = nullptr;
};

// A temporary hold on a member of a loop that its root holds.
void BM_HoldTheSkinOfAHeldLoop(benchmark::State& state) {
  LoadedModel loaded(state.range(0));
  for (auto _ : state) {
    ZuvPtr<ZSkinShape> hold(loaded.skin);
    benchmark::DoNotOptimize(hold.Get());
  }
}
BENCHMARK(BM_HoldTheSkinOfAHeldLoop)->Arg(300)->Arg(3000);

void BM_HoldABoneOfAHeldLoop(benchmark::State& state) {
  LoadedModel loaded(state.range(0));
  for (auto _ : state) {
    ZuvPtr<ZBone> hold(loaded.middle);
    benchmark::DoNotOptimize(hold.Get());
  }
}
BENCHMARK(BM_HoldABoneOfAHeldLoop)->Arg(300)->Arg(3000);

// The same on a container outside any loop while such a model is loaded.
void BM_HoldAGroupBesideALoop(benchmark::State& state) {
  LoadedModel loaded(state.range(0));
  ZuvPtr<ZGroup> group = Make<ZGroup>();
  for (auto _ : state) {
    ZuvPtr<ZGroup> hold(group);
    benchmark::DoNotOptimize(hold.Get());
  }
}
BENCHMARK(BM_HoldAGroupBesideALoop)->Arg(300)->Arg(3000);

// A deep copy of the model, as the game makes an instance of an animated
// model, and its release. Past 1,024 bones the copy stops before the skin.
void BM_DeepCopyTheModel(benchmark::State& state) {
  LoadedModel loaded(state.range(0));
  ZuvPtr<IZCloneAction> clone;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZCloneAction, IID_IZCloneAction,
                                reinterpret_cast<void**>(&clone));
  clone->SetFlags(kCloneModeDeep);
  for (auto _ : state) {
    clone->Apply(loaded.model);
    ZuvPtr<ZContainer> copy(clone->GetResult());
    if (!copy) state.SkipWithError("no copy");
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeepCopyTheModel)->Arg(30)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// A load of the model and its release.
void BM_LoadAndReleaseTheModel(benchmark::State& state) {
  const Bytes bytes = SkinUnderItsBones(state.range(0));
  for (auto _ : state) {
    ZuvPtr<IZTypedObject> root = LoadObject(bytes);
    if (!root) state.SkipWithError("no load");
  }
}
BENCHMARK(BM_LoadAndReleaseTheModel)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

// A failed load and its release: the root set > model > a chain of groups
// > a skin shape whose Bones name the first group, where a bone belongs.
void BM_FailedLoadOfAChainWhoseSkinNamesAGroup(benchmark::State& state) {
  const Bytes bytes = ChainEndingInASkin<ZGroup>(state.range(0), false);
  for (auto _ : state) {
    ZuvPtr<IZTypedObject> root = LoadObject(bytes);
    if (root) state.SkipWithError("the load did not fail");
  }
}
BENCHMARK(BM_FailedLoadOfAChainWhoseSkinNamesAGroup)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

// What finding loops through skin shapes' bones costs ordinary graph work,
// in each state the engine can be in: no array of references back up the
// graph anywhere (nothing tracked: `tracked` 0), a skin alive that lists a
// bone whose parent let go of it (`tracked` 1), so that releases are
// noted and collected now and then, the same with 400 dead loops waiting
// for their collection (`tracked` 2), and a skinned model of 3,000 bones
// alive, which each collection walks (`tracked` 3). Each at two sizes ten
// times apart:
// - building a chain of groups bottom up (each group let go of once its
//   parent holds it), and moving a tree between two parents;
// - releasing a skinned model without a loop (a chain of bones and a skin
//   beside it listing every bone), its skeleton going before its skin or
//   after it;
// - editing arrays in place: the last child of a group, or the last bone of
//   a skin, removed and appended again, and an element set;
// - a temporary hold on a group;
// - the collection itself: models whose skin lies under its own bones, let
//   go of, then collected.
// And what a skin costs where a release or a collection could grow with the
// graph, at sizes ten times apart:
// - a model released, a chain of bones with a skin beside it listing every
//   bone (no loop) or without that skin, in each state;
// - small loops made and let go of beside a live scene of groups with no bone
//   in it, a skinned model alive: the longest steps (a collection's pause).
// And what the registry of skins' bones arrays costs:
// - a collection after a peak of skins 1,000 times larger than another, one
//   skin left: it should cost what it costs after the smaller;
// - a skin's bones array made and let go of, with the skin.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "ZContainerLoops.h"
#include "ZNode.h"
#include "ZScnTestSupport.h"
#include "ZShape.h"
#include "ZuvPtr.h"

namespace {

// `count` models of a group over a bone over a skin that lists the bone,
// let go of: loops that nothing holds, waiting for their collection.
void LeaveDeadLoops(int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    ZuvPtr<ZGroup> model = Make<ZGroup>();
    ZuvPtr<ZBone> bone = Make<ZBone>();
    ZuvPtr<ZSkinShape> skin = Make<ZSkinShape>();
    model->m_Children.Append(bone);
    bone->m_Children.Append(skin);
    skin->m_Bones.Append(bone);
  }
}

// A group over a chain of `count` bones, the skin under the last listing
// every bone.
ZuvPtr<ZGroup> SkinnedModel(int64_t count) {
  ZuvPtr<ZGroup> model = Make<ZGroup>();
  ZuvPtr<ZSkinShape> skin = Make<ZSkinShape>();
  ZInteriorNode* at = model;
  std::vector<ZBone*> bones;
  for (int64_t i = 0; i < count; ++i) {
    ZuvPtr<ZBone> bone = Make<ZBone>();
    at->m_Children.Append(bone);
    bones.push_back(bone);
    at = bone;
  }
  skin->m_Bones.Insert(0, bones.data(), static_cast<uint32_t>(bones.size()));
  at->m_Children.Append(skin);
  return model;
}

// With `tracked` 1 or 2, a skin that lists a bone whose parent let go of it,
// alive while it lives; with 2, dead loops waiting besides (the collection
// before leaves the buffer empty); with 3, a skinned model of 3,000 bones
// alive instead (what each collection walks again).
struct State {
  explicit State(int64_t tracked) {
    ZContainerLoops::Collect();
    if (tracked == 0) return;
    if (tracked == 3) {
      model = SkinnedModel(3000);
      return;
    }
    skin = Make<ZSkinShape>();
    ZuvPtr<ZGroup> parent = Make<ZGroup>();
    ZuvPtr<ZBone> bone = Make<ZBone>();
    parent->m_Children.Append(bone);
    skin->m_Bones.Append(bone);
    if (tracked == 2) LeaveDeadLoops(400);
  }
  ~State() { ZContainerLoops::Collect(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ZuvPtr<ZSkinShape> skin;
  ZuvPtr<ZGroup> model;
};

void SizesAndStates(benchmark::internal::Benchmark* b, int64_t small) {
  for (int64_t tracked : {0, 1, 2, 3})
    for (int64_t size : {small, small * 10}) b->Args({size, tracked});
  b->ArgNames({"size", "tracked"});
}

void BM_BuildAChainOfGroupsBottomUp(benchmark::State& state) {
  const State tracking(state.range(1));
  for (auto _ : state) {
    ZuvPtr<ZGroup> below;
    for (int64_t i = 0; i < state.range(0); ++i) {
      ZuvPtr<ZGroup> group = Make<ZGroup>();
      if (below) group->m_Children.Append(below);
      below = group;
    }
    state.PauseTiming();
    below = nullptr;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildAChainOfGroupsBottomUp)
    ->Apply([](benchmark::internal::Benchmark* b) { SizesAndStates(b, 1000); })
    ->Unit(benchmark::kMicrosecond);

// A tree of `size` groups (a root over a chain) moved from one parent to the
// other and back.
void BM_MoveATreeBetweenTwoParents(benchmark::State& state) {
  const State tracking(state.range(1));
  ZuvPtr<ZGroup> a = Make<ZGroup>(), b = Make<ZGroup>();
  {
    ZuvPtr<ZGroup> tree = Make<ZGroup>();
    ZInteriorNode* at = tree;
    for (int64_t i = 1; i < state.range(0); ++i) {
      ZuvPtr<ZGroup> next = Make<ZGroup>();
      at->m_Children.Append(next);
      at = next;
    }
    a->m_Children.Append(tree);
  }
  for (auto _ : state) {
    ZNode* tree = a->m_Children[0];
    b->m_Children.Append(tree);
    a->m_Children.Remove(0, 1);
    a->m_Children.Append(tree);
    b->m_Children.Remove(0, 1);
  }
}
BENCHMARK(BM_MoveATreeBetweenTwoParents)->Apply([](benchmark::internal::Benchmark* b) {
  SizesAndStates(b, 100);
});

// A group over a chain of `size` bones and a skin listing every bone, the
// skeleton before the skin among the group's children or after it
// (`skeletonFirst`), released.
void BM_ReleaseASkinnedModel(benchmark::State& state) {
  const bool skeletonFirst = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    ZuvPtr<ZGroup> model = Make<ZGroup>();
    ZuvPtr<ZSkinShape> skin = Make<ZSkinShape>();
    if (!skeletonFirst) model->m_Children.Append(skin);
    ZInteriorNode* at = model;
    for (int64_t i = 0; i < state.range(0); ++i) {
      ZuvPtr<ZBone> bone = Make<ZBone>();
      at->m_Children.Append(bone);
      skin->m_Bones.Append(bone);
      at = bone;
    }
    if (skeletonFirst) model->m_Children.Append(skin);
    skin = nullptr;
    state.ResumeTiming();
    model = nullptr;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReleaseASkinnedModel)
    ->ArgsProduct({{400, 4000}, {0, 1}})
    ->ArgNames({"bones", "skeletonFirst"})
    ->Unit(benchmark::kMicrosecond);

// A group over a chain of `bones` bones, with or without (`skin`) a skin
// shape first among the group's children that lists every bone (no loop),
// released: a release that leaves a count (each bone's, while the skin goes
// first) should cost what it costs without a skin, whatever the number of
// bones, in each state.
void BM_ReleaseAModelWithAndWithoutItsSkin(benchmark::State& state) {
  const State tracking(state.range(2));
  const auto count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ZuvPtr<ZGroup> model = Make<ZGroup>();
    ZuvPtr<ZSkinShape> skin = state.range(1) ? Make<ZSkinShape>() : nullptr;
    if (skin) model->m_Children.Append(skin);
    std::vector<ZBone*> bones;
    ZInteriorNode* at = model;
    for (uint32_t i = 0; i < count; ++i) {
      ZuvPtr<ZBone> bone = Make<ZBone>();
      at->m_Children.Append(bone);
      bones.push_back(bone);
      at = bone;
    }
    if (skin) skin->m_Bones.Insert(0, bones.data(), count);
    skin = nullptr;
    state.ResumeTiming();
    model = nullptr;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReleaseAModelWithAndWithoutItsSkin)
    ->ArgsProduct({{10000, 100000}, {0, 1}, {0, 1, 2, 3}})
    ->ArgNames({"bones", "skin", "tracked"})
    ->Unit(benchmark::kMillisecond);

// Steps beside a live scene of `groups` groups (a tree, eight children to a
// group, no bone in it) while a skinned model lives (a chain of `bones`
// bones, the skin under the last listing every one): each step makes a
// small loop (a group over a bone over a skin listing the bone) and lets go
// of it, and takes and lets go of temporary holds on 4 random groups of the
// scene. Counters over 50,000 steps: the longest step, the tenth-longest
// and the median (the collections' pauses are the long ones), and the
// containers the last collection walked.
void BM_DeadLoopsBesideALiveScene(benchmark::State& state) {
  constexpr int kSteps = 50000;
  ZContainerLoops::Collect();
  std::vector<ZuvPtr<ZGroup>> scene;
  scene.push_back(Make<ZGroup>());
  for (int64_t i = 1; i < state.range(0); ++i) {
    scene.push_back(Make<ZGroup>());
    scene[static_cast<size_t>((i - 1) / 8)]->m_Children.Append(scene.back());
  }
  ZuvPtr<ZGroup> model = SkinnedModel(state.range(1));
  std::mt19937 random(1);
  std::uniform_int_distribution<size_t> pick(0, scene.size() - 1);
  std::vector<double> steps(kSteps);
  for (auto _ : state) {
    for (double& step : steps) {
      const auto start = std::chrono::steady_clock::now();
      LeaveDeadLoops(1);
      for (int h = 0; h < 4; ++h) {
        ZuvPtr<ZGroup> hold(scene[pick(random)]);
        benchmark::DoNotOptimize(hold.Get());
      }
      step = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count();
    }
  }
  std::sort(steps.begin(), steps.end(), std::greater<double>());
  state.counters["longest_ms"] = steps[0];
  state.counters["tenth_ms"] = steps[9];
  state.counters["median_us"] = steps[kSteps / 2] * 1000;
  state.counters["walked"] = static_cast<double>(ZContainerLoops::LastWalked());
  model = nullptr;
  scene.clear();
  ZContainerLoops::Collect();
}
BENCHMARK(BM_DeadLoopsBesideALiveScene)
    ->Args({1000, 30})
    ->Args({10000, 30})
    ->Args({100000, 30})
    ->Args({1000000, 30})
    ->Args({1000, 3000})
    ->Args({1000, 30000})
    ->ArgNames({"groups", "bones"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A group of `size` children, each also held here.
struct GroupOfChildren {
  explicit GroupOfChildren(int64_t size) {
    for (int64_t i = 0; i < size; ++i) {
      children.push_back(Make<ZGroup>());
      group->m_Children.Append(children.back());
    }
  }
  ZuvPtr<ZGroup> group = Make<ZGroup>();
  std::vector<ZuvPtr<ZGroup>> children;
};

// A group of `size` children: the last removed and appended again.
void BM_RemoveAndAppendTheLastChild(benchmark::State& state) {
  const State tracking(state.range(1));
  GroupOfChildren g(state.range(0));
  ZuvPtr<ZGroup>& group = g.group;
  std::vector<ZuvPtr<ZGroup>>& children = g.children;
  const auto last = static_cast<uint32_t>(state.range(0) - 1);
  for (auto _ : state) {
    group->m_Children.Remove(last, 1);
    group->m_Children.Append(children.back());
  }
}
BENCHMARK(BM_RemoveAndAppendTheLastChild)->Apply([](benchmark::internal::Benchmark* b) {
  SizesAndStates(b, 100);
});

// A group of `size` children: the middle one set to another and back.
void BM_SetAChild(benchmark::State& state) {
  const State tracking(state.range(1));
  GroupOfChildren g(state.range(0));
  ZuvPtr<ZGroup>& group = g.group;
  std::vector<ZuvPtr<ZGroup>>& children = g.children;
  ZuvPtr<ZGroup> other = Make<ZGroup>();
  const auto middle = static_cast<uint32_t>(state.range(0) / 2);
  for (auto _ : state) {
    group->m_Children.Set(middle, other);
    group->m_Children.Set(middle, children[middle]);
  }
}
BENCHMARK(BM_SetAChild)->Apply([](benchmark::internal::Benchmark* b) { SizesAndStates(b, 100); });

// A skin listing `size` bones (so always tracked): the last removed and
// appended again, and the middle one set to another and back.
void BM_EditTheBonesOfASkin(benchmark::State& state) {
  ZuvPtr<ZSkinShape> skin = Make<ZSkinShape>();
  std::vector<ZuvPtr<ZBone>> bones;
  for (int64_t i = 0; i < state.range(0); ++i) {
    bones.push_back(Make<ZBone>());
    skin->m_Bones.Append(bones.back());
  }
  ZuvPtr<ZBone> other = Make<ZBone>();
  const auto last = static_cast<uint32_t>(state.range(0) - 1);
  const bool set = state.range(1) != 0;
  for (auto _ : state) {
    if (set) {
      skin->m_Bones.Set(last / 2, other);
      skin->m_Bones.Set(last / 2, bones[last / 2]);
    } else {
      skin->m_Bones.Remove(last, 1);
      skin->m_Bones.Append(bones.back());
    }
  }
}
BENCHMARK(BM_EditTheBonesOfASkin)->ArgsProduct({{100, 1000}, {0, 1}})->ArgNames({"bones", "set"});

// A temporary hold on a group that others hold.
void BM_HoldAGroup(benchmark::State& state) {
  const State tracking(state.range(0));
  ZuvPtr<ZGroup> group = Make<ZGroup>();
  for (auto _ : state) {
    ZuvPtr<ZGroup> hold(group);
    benchmark::DoNotOptimize(hold.Get());
  }
}
BENCHMARK(BM_HoldAGroup)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("tracked");

// `size` models of a group over a bone over a skin that lists the bone, let
// go of (loops that nothing holds), then collected. Items: the containers
// collected.
void BM_CollectLoopsOfSkins(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ZContainerLoops::Collect();
    LeaveDeadLoops(state.range(0));
    state.ResumeTiming();
    ZContainerLoops::Collect();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_CollectLoopsOfSkins)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The resident memory of the process, in bytes.
double ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (statm) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// `peak` skins, each with a bones array (of one null element, so that no
// bone counts a million holders), all let go of but one: each collection
// after. Counters: the registry's room after the peak, and the resident
// memory kept over what the process had before the peak (the heap's
// free lists trimmed).
void BM_CollectAfterAPeakOfSkins(benchmark::State& state) {
  ZContainerLoops::Collect();
  malloc_trim(0);
  const double before = ResidentBytes();
  ZuvPtr<ZSkinShape> left = Make<ZSkinShape>();
  left->m_Bones.Append(nullptr);
  {
    std::vector<ZuvPtr<ZSkinShape>> skins;
    for (int64_t i = 1; i < state.range(0); ++i) {
      skins.push_back(Make<ZSkinShape>());
      skins.back()->m_Bones.Append(nullptr);
    }
  }
  malloc_trim(0);
  state.counters["kept_mb"] = (ResidentBytes() - before) / 1e6;
  for (auto _ : state) benchmark::DoNotOptimize(ZContainerLoops::Collect());
  state.counters["room"] = static_cast<double>(ZContainerLoops::RegistryRoom());
}
BENCHMARK(BM_CollectAfterAPeakOfSkins)
    ->Arg(1000)
    ->Arg(1000000)
    ->ArgName("peak")
    ->Unit(benchmark::kMicrosecond);

// A skin made, given a bones array listing one bone, and let go of, while
// `alive` other skins with bones arrays live (0: the registry empties at
// each skin's end, which sets the collection's bound back to its least).
void BM_MakeAndLetGoOfASkinsBones(benchmark::State& state) {
  ZContainerLoops::Collect();
  std::vector<ZuvPtr<ZSkinShape>> alive;
  for (int64_t i = 0; i < state.range(0); ++i) {
    alive.push_back(Make<ZSkinShape>());
    alive.back()->m_Bones.Append(nullptr);
  }
  ZuvPtr<ZBone> bone = Make<ZBone>();
  for (auto _ : state) {
    ZuvPtr<ZSkinShape> skin = Make<ZSkinShape>();
    skin->m_Bones.Append(bone);
  }
  alive.clear();
  ZContainerLoops::Collect();
}
BENCHMARK(BM_MakeAndLetGoOfASkinsBones)->Arg(0)->Arg(1)->Arg(1000)->Arg(100000)->ArgName("alive");

}  // namespace

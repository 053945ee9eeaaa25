// The computer player's decisions, timed in the test world (AIWorldRig: the
// real Player Task, character, boat, land blocks and collision pass) on a
// full level of 12 x 12 blocks of the five colours and grey on the left
// half, the character aiming the list's bazooka, every decision weight 1:
// - BM_DecisionPass: one RunDecisionPass on a fresh analysis (the scoring,
//   ranking and merging, and the handlers tried until one pushes), the
//   stack emptied between passes;
// - BM_UpdateAIFrame: one UpdateAI of 20 ms where the Player Task runs it
//   (after the collision pass), frame after frame with the world stepping,
//   so that the instructions play out and new passes follow ("passes"
//   counts the frames that ranked the decisions again).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "AIWorldRig.h"
#include "WeaponTestRig.h"
#include "entities/CharacterEntity.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"

namespace {

// Twelve rows from the top at y 150; X grey.
const std::vector<std::string> kFullLevel = {
    "RRGGYYPPOOXR", "RGGYYPPOOXRR", "GGYYPXPOORRG", "GYYPPOOXRRGG",
    "YYPPOORXRGGY", "YPPOXORRGGYY", "PPOORRGXGYYP", "POORRGGYXYPP",
    "OORRGGYYPXPO", "ORRGGYYPPOXO", "RRGGYYPPOORX", "RGXGYYPPOORR",
};

struct DecisionWorld {
  DecisionWorld() {
    rig.PlaceBoat(-150.0f);
    rig.SetWaterLevel(0, -140.0f);
    rig.SetWaterLevel(1, -140.0f);
    rig.topY = 150.0f;
    rig.SetGrid(0, kFullLevel);
    rig.SetEmptyGrid(1, 12, 12);
    rig.SetDivider(true);
    CharacterRecord profile = CharacterRecord::Default();
    world.store.GetCharacterRecord(4500001, &profile);
    for (int field = 18; field <= 26; ++field) profile.SetFloat(field, 1.0f);
    world.store.SetValue(GameDataStore::kKindCharacter, 4500001, false, &profile);
    aiming = WeaponTestRig::RunUntilAiming(world, *rig.player.GetCharacter());
  }
  GameTestWorld world;
  AIWorldRig rig{world};
  bool aiming = false;
};

void BM_DecisionPass(benchmark::State& state) {
  DecisionWorld bench;
  if (!bench.aiming) {
    state.SkipWithError("the character does not aim");
    return;
  }
  ComputerPlayerState& computer = bench.rig.state;
  computer.RefreshAnalysis();
  for (auto _ : state) {
    computer.TruncateInstructions(0);
    computer.RunDecisionPass();
  }
  state.counters["instructions"] = static_cast<double>(computer.GetInstructions().size());
  state.counters["tried"] = static_cast<double>(computer.m_decisionCursor + 1);
}
BENCHMARK(BM_DecisionPass);

void BM_UpdateAIFrame(benchmark::State& state) {
  DecisionWorld bench;
  if (!bench.aiming) {
    state.SkipWithError("the character does not aim");
    return;
  }
  ComputerPlayerState& computer = bench.rig.state;
  std::chrono::duration<double> spent{};
  int passes = 0;
  bench.rig.EachFrame([&] {
    const bool empty = computer.GetInstructions().empty();
    const auto start = std::chrono::steady_clock::now();
    computer.UpdateAI(20);
    spent = std::chrono::steady_clock::now() - start;
    if (empty && !computer.GetDecisionList().empty()) ++passes;
  });
  for (auto _ : state) {
    bench.world.Step(20);
    state.SetIterationTime(spent.count());
  }
  bench.rig.EachFrame(nullptr);
  state.counters["passes"] = passes;
}
BENCHMARK(BM_UpdateAIFrame)->UseManualTime();

}  // namespace

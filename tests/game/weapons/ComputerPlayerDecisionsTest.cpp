// The computer player's decisions with the real Player Task, character and
// boat: the registered hook, the decision pass (an exhausted list, the rank
// of equal scores, a weapon that cannot swap, the clearance and water
// boundaries, an own missile over the half), the timeout with a committed
// top, the quick target check's power levels, and the tuning values the
// Player Task copies.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "ComputerPlayerRig.h"
#include "GameTestWorld.h"
#include "StandInPlayer.h"
#include "WeaponTestRig.h"
#include "ZuvLogCapture.h"
#include "app/GameSwitches.h"
#include "entities/CharacterEntity.h"
#include "entities/DividerEntity.h"
#include "entities/FloatGaugeEntity.h"
#include "entities/GameStatics.h"
#include "entities/LandBlockEntity.h"
#include "entities/PickupEntity.h"
#include "entities/StarEntity.h"
#include "tasks/FrontendMessageIds.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "tasks/RoundReport.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"

namespace {

constexpr int kFrame = 40;

class ComputerPlayerDecisionsTest : public GameWorldTest {
 protected:
  // The list's (kind, set) pairs.
  static std::vector<std::pair<int, int>> Ranks(const ComputerPlayerState& state) {
    std::vector<std::pair<int, int>> ranks;
    for (const AIDecision& entry : state.GetDecisionList()) ranks.emplace_back(entry.kind, entry.set);
    return ranks;
  }
  static std::vector<int> Types(const ComputerPlayerState& state) {
    std::vector<int> types;
    for (const AIInstruction& instruction : state.GetInstructions()) types.push_back(instruction.type);
    return types;
  }
};

TEST_F(ComputerPlayerDecisionsTest, TheHookMakesTheStateOfAComputerPlayerAndRunsItsFramesAndMessages) {
  ASSERT_EQ(PlayerTask::GetComputerPlayerHook(), ComputerPlayerState::GetHook());
  ComputerPlayerRig rig(world);
  EXPECT_EQ(&rig.state.GetPlayer(), &rig.player);
  EXPECT_EQ(rig.state.GetSide(), 0);
  // The character's arrival reset it: no decision tried yet.
  EXPECT_EQ(rig.state.m_decisionCursor, UINT32_MAX);

  // A person's task holds none.
  SetPlayerValues(world.store, 1, 1, true, CharacterEntity::kGrubType);
  world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(1));
  ASSERT_NE(PlayerTask::FromSide(1), nullptr);
  EXPECT_EQ(PlayerTask::FromSide(1)->GetAIState(), nullptr);

  // Its messages reach the computer player.
  world.root().SendMessage(MSG_PIRANHAS_ON, 0, nullptr);
  EXPECT_EQ(rig.state.m_piranhasOnSide, 1);
  world.root().SendMessage(MSG_PIRANHAS_OFF, 1, nullptr);
  EXPECT_EQ(rig.state.m_piranhasOnSide, 1);
  world.root().SendMessage(MSG_PIRANHAS_OFF, 0, nullptr);
  EXPECT_EQ(rig.state.m_piranhasOnSide, 0);

  // Once the round runs, each frame runs it: the analysis gets an owner
  // and, with the character aiming, a decision pass ranks the 36.
  ASSERT_TRUE(rig.RunUntilAiming());
  EXPECT_EQ(g_AIAnalysis.owner, -1);
  rig.StartRound();
  world.Step(kFrame);
  EXPECT_EQ(g_AIAnalysis.owner, rig.player.GetTaskId());
  EXPECT_EQ(rig.state.GetDecisionList().size(), 36u);
  EXPECT_FALSE(rig.state.GetInstructions().empty());

  // A frame with firing off empties the list.
  world.root().SendMessage(MSG_FIRING_OFF, 0, nullptr);
  world.Step(kFrame);
  EXPECT_TRUE(rig.state.GetDecisionList().empty());
}

TEST_F(ComputerPlayerDecisionsTest, WithEveryScore0TheListIsExhaustedAtOnce) {
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  rig.SetWeights({0, 0, 0, 0, 0, 0, 0, 0, 0});
  rig.UseFreshAnalysis();
  rig.SetAllRatings(0.0f, true);
  rig.state.RunDecisionPass();

  ASSERT_EQ(rig.state.GetDecisionList().size(), 36u);
  EXPECT_EQ(rig.state.GetDecisionList()[0], (AIDecision{kDecisionAttackOpponent, 0, 0.0f}));
  ASSERT_EQ(rig.state.GetInstructions().size(), 1u);
  EXPECT_EQ(rig.state.GetInstructions()[0].type, kAIDisposeOfWeapon);
  EXPECT_STREQ(rig.state.GetInstructions()[0].label, "All decisions exhausted.");
  EXPECT_EQ(rig.state.m_decisionCursor, 0u);
}

TEST_F(ComputerPlayerDecisionsTest, ARunsReportCountsEachPassThatScored) {
  auto* report = new RoundReport(std::string(), 1);
  world.root().AddChild(report);  // the root deletes it with the world
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  const std::string key = "side." + std::to_string(rig.state.GetHalf()) + ".decision_passes=";
  auto passes = [&] {
    const std::string text = report->Format();
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size()));
  };
  const int before = passes();
  ASSERT_GE(before, 0);
  rig.UseFreshAnalysis();
  rig.SetAllRatings(0.0f, true);
  rig.state.RunDecisionPass();
  EXPECT_EQ(passes(), before + 1);
}

TEST_F(ComputerPlayerDecisionsTest, EqualScoresRankByKindThenHeldNextAndStackedWeapon) {
  g_AiDisplayFlags[0] = 1;  // the gauges
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  rig.SetWeights({1, 1, 1, 1, 1, 1, 1, 1, 1});
  rig.UseFreshAnalysis();
  rig.SetAllRatings(1.0f, true);
  g_AIAnalysis.clearance[0] = 100.0f;
  ZuvLogCapture log;
  rig.state.RunDecisionPass();

  // Every rated kind scores 1 (0.85 on the stacked weapon, the one a
  // storable weapon is disposed of for); stars and crates score 0.
  const std::vector<int> rated = {0, 1, 2, 3, 4, 9, 10, 11};
  std::vector<std::pair<int, int>> expected;
  for (int set : {0, 1, 2}) {
    for (int kind : rated) expected.emplace_back(kind, set);
  }
  for (int set : {0, 1, 2}) {
    for (int kind : {5, 6, 7, 8}) expected.emplace_back(kind, set);
  }
  EXPECT_EQ(Ranks(rig.state), expected);
  EXPECT_FLOAT_EQ(rig.state.GetDecisionList()[16].score, 0.85f);

  // Attack Opponent declines with one player, Create Combos and Trigger
  // Combos find no blocks, Destroy My Blocks is taken with its timeout.
  EXPECT_EQ(rig.state.m_decisionCursor, 3u);
  EXPECT_EQ(Types(rig.state), std::vector<int>{kAIDestroyBlocks});
  EXPECT_STREQ(rig.state.GetInstructions()[0].label, "Destroy Blocks.");
  EXPECT_FLOAT_EQ(rig.state.m_decisionTimeout, 5.0f);
  EXPECT_EQ(rig.state.m_swapFactor, 1.0f);

  // The gauges show the scores; each try is logged.
  auto* gauge = dynamic_cast<FloatGaugeEntity*>(rig.player.GetDecisionGauge(11 + 24));
  ASSERT_NE(gauge, nullptr);
  EXPECT_FLOAT_EQ(gauge->GetValue(), 0.85f);
  const std::string text = log.Text();
  EXPECT_NE(text.find("Decision - Attack Opponent (Cur)"), std::string::npos);
  EXPECT_NE(text.find("Decision - Destroy My Blocks (Cur)"), std::string::npos);
  EXPECT_EQ(text.find("Decision - Destroy Opponents Blocks (Cur)"), std::string::npos);
}

TEST_F(ComputerPlayerDecisionsTest, AHeldWeaponThatCannotSwapZeroesTheNextAndStackedWeapons) {
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.HoldFromStack(1307, 2));  // an unlit dynamite stays in the hand
  ASSERT_FALSE(rig.character.GetHeldWeapon()->CanSwap());
  rig.SetWeights({1, 1, 1, 1, 1, 1, 1, 1, 1});
  rig.UseFreshAnalysis();
  rig.SetAllRatings(1.0f, false);
  rig.state.RunDecisionPass();

  const std::vector<AIDecision>& list = rig.state.GetDecisionList();
  ASSERT_EQ(list.size(), 36u);
  size_t firstOther = list.size();
  size_t lastPositiveHeld = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].set != 0) {
      EXPECT_EQ(list[i].score, 0.0f) << i;
      firstOther = std::min(firstOther, i);
    } else if (list[i].score > 0.0f) {
      lastPositiveHeld = i;
    }
  }
  EXPECT_LT(lastPositiveHeld, firstOther);
  EXPECT_EQ(firstOther, 12u);  // after the held weapon's 8 rated and 4 unrated kinds
}

TEST_F(ComputerPlayerDecisionsTest, ClearanceAndWaterThresholdsDoubleTheirDecisions) {
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  rig.SetWeights({1, 1, 1, 1, 1, 1, 1, 1, 1});
  rig.SetAllRatings(1.0f, true);
  // A free star and a trapped one at the boat.
  const float x = rig.player.GetBoatEntity()->GetPosition().x;
  auto* free = world.Create<StarEntity>(1117);
  auto* trapped = world.Create<StarEntity>(1117);
  ASSERT_TRUE(free && trapped);
  free->SetPosition(x, 0.0f, 0.0f);
  trapped->SetPosition(x, 100.0f, 0.0f);
  trapped->SetPickupFlags(kPickupInGrid);

  struct Case {
    float clearance;
    float water;
    bool blocksDoubled;
    bool starsDoubled;
  };
  const Case cases[] = {
      {75.0f, -50.0f, true, false},
      {75.01f, -49.99f, false, true},
      {-10.0f, 100.0f, true, true},
      {200.0f, -200.0f, false, false},
  };
  for (const Case& c : cases) {
    rig.state.ResetAI();
    rig.UseFreshAnalysis();
    g_AIAnalysis.clearance[0] = c.clearance;
    world.answers.Answer(MSG_GET_WATER_LEVEL, 1326, c.water);
    rig.state.RunDecisionPass();
    const float blocks = c.blocksDoubled ? 2.0f : 1.0f;
    const float stars = c.starsDoubled ? 2.0f : 1.0f;
    EXPECT_FLOAT_EQ(rig.state.m_scores[0][kDecisionDestroyMyBlocks], blocks) << c.clearance;
    EXPECT_FLOAT_EQ(rig.state.m_scores[0][kDecisionTriggerCombos], blocks) << c.clearance;
    EXPECT_FLOAT_EQ(rig.state.m_scores[1][kDecisionDestroyMyBlocks], 1.0f) << c.clearance;
    EXPECT_FLOAT_EQ(rig.state.m_scores[0][kDecisionCollectStars], 1.5f * stars) << c.water;
    EXPECT_FLOAT_EQ(rig.state.m_scores[2][kDecisionCollectStars], 1.5f * 0.85f * stars) << c.water;
    EXPECT_FLOAT_EQ(rig.state.m_scores[1][kDecisionFreeUpStars], 0.2f * stars) << c.water;
  }
}

TEST_F(ComputerPlayerDecisionsTest, AnOwnMissileOverTheOwnHalfHoldsThePassBack) {
  ComputerPlayerRig left(world, 0);
  ComputerPlayerRig right(world, 1, false);
  ASSERT_TRUE(left.RunUntilAiming());
  ASSERT_TRUE(right.RunUntilAiming());
  struct Case {
    int missileSide;
    float x;
    bool leftHeld;
    bool rightHeld;
  };
  const Case cases[] = {
      {0, 0.0f, false, false},
      {0, -0.5f, true, false},
      {1, -0.5f, false, false},
      {1, 0.5f, false, true},
      {2, -0.5f, false, false},  // another player of the same half
  };
  for (const Case& c : cases) {
    BazookaMissile* missile = WeaponTestRig::LaunchBazookaMissile(
        world, ZVector3(c.x, 0.0f, 0.0f), ZVector3(0.0f, 0.0f, 0.0f), 2, c.missileSide);
    ASSERT_NE(missile, nullptr);
    for (ComputerPlayerRig* rig : {&left, &right}) {
      rig->state.ResetAI();
      rig->state.RunDecisionPass();
      const bool held = rig == &left ? c.leftHeld : c.rightHeld;
      EXPECT_EQ(rig->state.GetDecisionList().empty(), held)
          << "missile of side " << c.missileSide << " at " << c.x << ", player " << rig->side;
    }
    missile->SetAlive(false);
    world.root().ReapEntities();
  }
}

TEST_F(ComputerPlayerDecisionsTest, ACommittedTopOutlastsTheTimeoutUntilItIsDone) {
  ComputerPlayerRig rig(world);
  // The character's weapon probe takes its place (the player stands safe).
  world.Step(kFrame);
  ComputerPlayerState& state = rig.state;
  state.m_decisionList = {{kDecisionAttackOpponent, 0, 5.0f}, {kDecisionDestroyMyBlocks, 0, 4.0f}};
  state.m_decisionCursor = 0;
  state.PushInstruction(AIInstruction::Wait(100000), "Waiting.");
  AIInstruction committed = AIInstruction::Wait(60);
  committed.committed = 1;
  state.PushInstruction(committed, nullptr);
  state.m_decisionTimeout = 0.01f;

  state.UpdateAI(kFrame);
  EXPECT_EQ(Types(state), (std::vector<int>{kAIWait, kAIWait}));
  EXPECT_LT(state.m_decisionTimeout, 0.0f);
  EXPECT_EQ(state.m_decisionCursor, 0u);

  // The committed wait ends; the uncommitted one below is abandoned in the
  // same frame and the next entry of the list is taken.
  state.UpdateAI(kFrame);
  EXPECT_EQ(Types(state), std::vector<int>{kAIDestroyBlocks});
  EXPECT_EQ(state.m_decisionCursor, 1u);
  EXPECT_FLOAT_EQ(state.m_decisionTimeout, 5.0f);

  // Past the end of the list nothing is pushed.
  state.TruncateInstructions(0);
  state.m_decisionTimeout = 0.0f;
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  state.UpdateAI(kFrame);
  EXPECT_TRUE(state.GetInstructions().empty());
  EXPECT_EQ(state.m_decisionCursor, 2u);
}

TEST_F(ComputerPlayerDecisionsTest, AQuickCheckThatNeverHitsCyclesThroughThePowerLevels) {
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  ComputerPlayerState& state = rig.state;
  state.StartQuickTargetCheck({}, 400.0f);
  EXPECT_EQ(state.m_quickCheckLevel, 4);
  std::vector<int> levels;
  std::vector<float> speeds;
  rig.EachFrame([&] {
    const int before = state.m_quickCheckState;
    state.RunQuickTargetCheck();
    if (before != 8 && state.m_quickCheckState == 8) {
      levels.push_back(state.m_quickCheckLevel);
      speeds.push_back(state.m_quickCheckTrajectory.velocity.Magnitude());
    }
  });
  for (int frame = 0; frame < 2000 && levels.size() < 10; ++frame) world.Step(kFrame);
  rig.EachFrame(nullptr);
  EXPECT_EQ(levels, (std::vector<int>{4, 5, 6, 7, 0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(speeds.size(), 10u);
  EXPECT_NEAR(speeds[0], 200.0f, 0.01f);
  EXPECT_NEAR(speeds[3], 400.0f, 0.01f);
  EXPECT_NEAR(speeds[4], 100.0f, 0.01f);
  EXPECT_EQ(state.m_quickCheckTrajectory.acceleration, ZVector3(0.0f, -300.0f, 0.0f));
  EXPECT_EQ(state.m_quickCheckTrajectory.radius, 3.0f);  // the bazooka's probe
  EXPECT_TRUE(state.GetInstructions().empty());

  // A push of a firing instruction ends it.
  state.PushInstruction(AIPrototype::Fire(), nullptr);
  EXPECT_EQ(state.m_quickCheckActive, 0);
}

TEST_F(ComputerPlayerDecisionsTest, AQuickCheckThatHitsFiresAtItsLevelAfterStoppingTheControls) {
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  ComputerPlayerState& state = rig.state;
  // A block on the path of the first level (half the full speed).
  BaseWeapon* weapon = rig.character.GetHeldWeapon();
  ZVector3 direction = weapon->GetAimDirection();
  direction.SafeNormalize();
  TrajectoryParams path;
  weapon->GetPivotPosition(path.start);
  path.velocity = direction * 200.0f;
  path.acceleration = ZVector3(0.0f, -300.0f, 0.0f);
  LandBlockEntity* block = WeaponTestRig::PlaceBlock(world, 2, path.PointAt(0.3f));
  ASSERT_NE(block, nullptr);
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  rig.player.GetInputFlags().up = 1;
  rig.player.GetInputFlags().left = 1;
  state.StartQuickTargetCheck({EntityRef(block)}, 400.0f);
  // The probes' touches are read after the collision pass, where the
  // Player Task's frame runs.
  rig.EachFrame([&state] { state.RunQuickTargetCheck(); });
  for (int frame = 0; frame < 200 && state.m_quickCheckActive; ++frame) world.Step(kFrame);
  rig.EachFrame(nullptr);
  EXPECT_EQ(state.m_quickCheckActive, 0);
  // The reset emptied the stack first; the stops run before the shot.
  EXPECT_EQ(Types(state), (std::vector<int>{kAIFirePower, kAIStopAiming, kAIStopPaddling}));
  for (const AIInstruction& instruction : state.GetInstructions()) {
    EXPECT_STREQ(instruction.label, "Quick Target Check");
  }
  EXPECT_EQ(state.GetInstructions()[0].param[0].AsFloat(), 0.5f);
}

TEST(ComputerPlayerTuningTest, ThePlayerTaskCopiesTheValuesTheStoreHoldsAndTheStartPutsBackTheDefaults) {
  struct Case {
    int id;
    bool isInt;
    bool present;
    float stored;
    float expected;
  };
  const Case cases[] = {
      {6000005, false, true, 42.0f, 42.0f},    {6000014, false, false, 0.0f, 75.0f},
      {6000016, false, true, -80.0f, -80.0f},  {6000019, false, false, 0.0f, 0.6f},
      {6000025, true, true, 1234.0f, 1234.0f}, {6000033, true, false, 0.0f, 5.0f},
      {6000041, false, true, 1.5f, 1.5f},      {6000048, false, false, 0.0f, 2.0f},
  };
  auto tuned = [](const Case& c) {
    return c.isInt ? static_cast<float>(g_AITuning.GetInt(c.id)) : g_AITuning.GetFloat(c.id);
  };
  {
    GameTestWorld world;
    for (const Case& c : cases) {
      if (!c.present) continue;
      if (c.isInt) {
        const int32_t value = static_cast<int32_t>(c.stored);
        world.store.SetValue(GameDataStore::kKindInt, c.id, false, &value);
      } else {
        world.store.SetValue(GameDataStore::kKindFloat, c.id, false, &c.stored);
      }
    }
    ComputerPlayerRig rig(world);
    for (const Case& c : cases) EXPECT_FLOAT_EQ(tuned(c), c.expected) << c.id;
  }
  // The program's start (and every test world) puts the defaults back.
  ResetGameStatics();
  const float defaults[] = {15.0f, 75.0f, -50.0f, 0.6f, 2000.0f, 5.0f, 7.5f, 2.0f};
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FLOAT_EQ(tuned(cases[i]), defaults[i]) << cases[i].id;
  }
}

}  // namespace

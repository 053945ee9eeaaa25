// The computer player's decisions with the real Player Task, character and
// boat: the registered hook, the decision pass (an exhausted list, the rank
// of equal scores, a weapon that cannot swap, the clearance and water
// boundaries, an own missile over the half), the timeout (waiting for a
// committed top, and a fresh pass after it), no swap or disposal for what
// the field rules out, the quick target check (its power levels, its shot,
// a search beside it), and the tuning values the Player Task copies.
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
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "tasks/RoundReport.h"
#include "weapons/BaseWeapon.h"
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
  // A run's report in the world: the decision passes it counted for the
  // half (-1 without the line).
  RoundReport& AddReport() {
    auto* report = new RoundReport(std::string(), 1);
    world.root().AddChild(report);  // the root deletes it with the world
    return *report;
  }
  static int Passes(const RoundReport& report, int half) {
    const std::string key = "side." + std::to_string(half) + ".decision_passes=";
    const std::string text = report.Format();
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size()));
  }
  // A red block on the path of a shot along the held weapon's aim at the
  // speed, 0.3 s into the flight.
  LandBlockEntity* PlaceBlockOnAimedPath(ComputerPlayerRig& rig, float speed) {
    BaseWeapon* weapon = rig.character.GetHeldWeapon();
    ZVector3 direction = weapon->GetAimDirection();
    direction.SafeNormalize();
    TrajectoryParams path;
    weapon->GetPivotPosition(path.start);
    path.velocity = direction * speed;
    path.acceleration = ZVector3(0.0f, -300.0f, 0.0f);
    return WeaponTestRig::PlaceBlock(world, 2, path.PointAt(0.3f));
  }
  // The first live bazooka missile of the side (null when there is none).
  static const BazookaMissile* FindMissile(int side) {
    GameRoot::EntityIterator it;
    for (bool found = g_GameRoot->FindFirstEntity(it, BazookaMissile::kTypeId); found;
         found = g_GameRoot->FindNextEntity(it)) {
      const auto* missile = dynamic_cast<const BazookaMissile*>(it.entity);
      if (missile && missile->IsAlive() && missile->GetSide() == side) return missile;
    }
    return nullptr;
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
  const RoundReport& report = AddReport();
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  const int before = Passes(report, rig.state.GetHalf());
  ASSERT_GE(before, 0);
  rig.UseFreshAnalysis();
  rig.SetAllRatings(0.0f, true);
  rig.state.RunDecisionPass();
  EXPECT_EQ(Passes(report, rig.state.GetHalf()), before + 1);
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

TEST_F(ComputerPlayerDecisionsTest, AnExpiredTimeoutWaitsForACommittedTopAndThenEmptiesTheStack) {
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

  // The timeout runs out under the committed wait, which stays with the
  // stack.
  state.UpdateAI(kFrame);
  EXPECT_EQ(Types(state), (std::vector<int>{kAIWait, kAIWait}));
  EXPECT_LE(state.m_decisionTimeout, 0.0f);

  // The committed wait ends; in the first frame with the uncommitted one on
  // top the stack is emptied, without trying the old list's next entry.
  state.UpdateAI(kFrame);
  EXPECT_TRUE(state.GetInstructions().empty());
  EXPECT_EQ(state.m_decisionCursor, 0u);
  EXPECT_EQ(state.m_decisionTimeout, 0.0f);
}

// Through the task's own frame: the timeout of a decision runs out and a
// new decision pass ranks the decisions afresh within two frames.
TEST_F(ComputerPlayerDecisionsTest, AfterAnExpiredTimeoutTheNextFramesRankTheDecisionsAfresh) {
  const RoundReport& report = AddReport();
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  rig.SetWeights({1, 1, 1, 1, 1, 1, 1, 1, 1});
  rig.StartRound();
  ComputerPlayerState& state = rig.state;
  for (int frame = 0; frame < 50 && state.GetInstructions().empty(); ++frame) world.Step(kFrame);
  ASSERT_FALSE(state.GetInstructions().empty());
  ASSERT_EQ(state.GetInstructions().back().committed, 0);
  const int before = Passes(report, 0);

  state.m_decisionTimeout = 0.001f;
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_EQ(Passes(report, 0), before + 1);
  EXPECT_EQ(state.GetDecisionList().size(), 36u);
  EXPECT_FALSE(state.GetInstructions().empty());
  EXPECT_GT(state.m_decisionTimeout, 1.0f);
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
  LandBlockEntity* block = PlaceBlockOnAimedPath(rig, 200.0f);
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

TEST_F(ComputerPlayerDecisionsTest, NoSwapOrDisposalIsMadeForWhatNoWeaponCanCarryOut) {
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  ComputerPlayerState& state = rig.state;
  rig.UseFreshAnalysis();
  rig.SetAllRatings(1.0f, true);  // storable: the next weapon by a swap, the stacked by disposing
  auto tryList = [&](std::vector<AIDecision> list) {
    state.TruncateInstructions(0);
    state.m_decisionList = std::move(list);
    state.m_decisionCursor = UINT32_MAX;
    state.TryNextDecisions();
  };
  // One player, and the divider path blocked (nobody answers: closed).
  tryList({{kDecisionAttackOpponent, kDecisionNext, 2.0f},
           {kDecisionDestroyOpponentsBlocks, kDecisionStacked, 1.9f},
           {kDecisionDestroyStars, kDecisionNext, 1.8f},
           {kDecisionDestroyCrates, kDecisionStacked, 1.7f},
           {kDecisionDestroyMyBlocks, kDecisionCurrent, 1.6f}});
  EXPECT_EQ(Types(state), std::vector<int>{kAIDestroyBlocks});
  EXPECT_EQ(state.m_decisionCursor, 4u);
  // Through an open path the blocks over there are worth the disposal.
  g_AIAnalysis.dividerPath[0] = 1;
  g_AiAnalysisMarks.SetValid(0, AiAnalysisMarks::kDividerPath, true);
  tryList({{kDecisionAttackOpponent, kDecisionNext, 2.0f},
           {kDecisionDestroyOpponentsBlocks, kDecisionStacked, 1.9f}});
  ASSERT_EQ(Types(state), std::vector<int>{kAIDisposeOfWeapon});
  EXPECT_STREQ(state.GetInstructions()[0].label, "Dispose of weapon.");
}

// Through the task's own frame: the check's shot leaves with the power it
// checked, half the full speed, although the stack it left had no time.
TEST_F(ComputerPlayerDecisionsTest, AQuickCheckThatHitsLaunchesItsMissileAtTheCheckedPower) {
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  ComputerPlayerState& state = rig.state;
  const float fullSpeed = BaseWeapon::GetAIFullSpeed();
  LandBlockEntity* block = PlaceBlockOnAimedPath(rig, fullSpeed * 0.5f);
  ASSERT_NE(block, nullptr);
  rig.StartRound();
  // An activity that keeps the decision pass away while the check runs.
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  state.m_decisionTimeout = 100.0f;
  state.StartQuickTargetCheck({EntityRef(block)}, fullSpeed);

  float launched = -1.0f;
  for (int frame = 0; frame < 300 && launched < 0.0f; ++frame) {
    world.Step(kFrame);
    if (const BazookaMissile* missile = FindMissile(0)) launched = missile->GetLaunchVelocity().Magnitude();
  }
  ASSERT_GT(launched, 0.0f) << "no missile left";
  // The charge passes the level within a frame's charging.
  EXPECT_GE(launched, fullSpeed * 0.5f - 0.01f);
  EXPECT_LT(launched, fullSpeed * 0.6f);
}

// Through the task's own frame: a firing-location search pushed while a
// quick check runs ends the check and finds what it finds alone.
TEST_F(ComputerPlayerDecisionsTest, AReverseSearchPushedBesideAQuickCheckFindsWhatItFindsAlone) {
  ComputerPlayerRig rig(world);
  ASSERT_TRUE(rig.RunUntilAiming());
  ComputerPlayerState& state = rig.state;
  rig.StartRound();
  TrajectoryParams search;
  search.start = ZVector3(-100.0f, 60.0f, 0.0f);
  search.velocity = ZVector3(300.0f, 0.0f, 0.0f);
  search.acceleration = ZVector3(0.0f, -300.0f, 0.0f);
  search.radius = 3.0f;
  struct Result {
    bool finished = false;
    bool found = false;
    ZVector3 landing{0.0f, 0.0f, 0.0f};
  };
  auto run = [&](bool beside) {
    state.ResetAI();
    // An activity below the search keeps the decision pass away after it.
    state.PushInstruction(AIInstruction::Wait(100000), nullptr);
    if (beside) state.StartQuickTargetCheck({}, BaseWeapon::GetAIFullSpeed());
    state.PushInstruction(AIInstruction::WithTrajectory(kAIFindTrajectory, search), nullptr);
    if (beside) {
      EXPECT_EQ(state.m_quickCheckActive, 0);
    }
    state.m_decisionTimeout = 100.0f;
    Result result;
    for (int frame = 0; frame < 500 && !result.finished; ++frame) {
      world.Step(kFrame);
      result.finished = state.GetInstructions().size() == 1;
    }
    result.found = state.m_searchSuccess != 0;
    result.landing = state.m_bestSolution.landingPoint;
    return result;
  };
  const Result alone = run(false);
  ASSERT_TRUE(alone.finished);
  ASSERT_TRUE(alone.found);
  const Result beside = run(true);
  ASSERT_TRUE(beside.finished);
  EXPECT_TRUE(beside.found);
  EXPECT_NEAR(beside.landing.x, alone.landing.x, 0.01f);
  EXPECT_NEAR(beside.landing.y, alone.landing.y, 0.01f);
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

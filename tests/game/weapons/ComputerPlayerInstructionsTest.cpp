// The computer player's instruction stack with the real Player Task,
// character and boat: the push rules, the order of execution, the stops
// that continue and the 15 a frame, waits and turns, the MoveTo stop
// prediction and its out-of-range wait, the AimTo clamps, the weapon steps'
// refusals, the monitor, the messages (a weapon used, removed entities and
// entities deleted without notice, sinking, reversed controls) and the
// stack text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ComputerPlayerRig.h"
#include "GameTestWorld.h"
#include "IZStream.h"
#include "WeaponTestRig.h"
#include "ZMemoryStream.h"
#include "ZuvPtr.h"
#include "ZTextStream.h"
#include "ZuvLogCapture.h"
#include "app/GameServices.h"
#include "app/GameSwitches.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/PickupEntity.h"
#include "entities/StarEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/ShotgunWeapon.h"

namespace {

// Tests ComputerPlayerState's instruction stack against the real player task, character and boat
// built by ComputerPlayerRig in a GameWorldTest world. Each test pushes instructions, then drives
// them through ExecuteInstructions, UpdateAI, MonitorActivities or messages sent to the world
// root, and checks the stack's types, labels and params, the recorded input messages or the
// player's input flags. ResetAI at the start of a loop body or section keeps the cases
// independent, because the stack, the decision list and the out-of-range wait live in the one
// shared state. Frames are kFrame milliseconds, so the Wait and timer arithmetic below counts in
// steps of 40.
constexpr int kFrame = 40;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

using Types = std::vector<int>;

// The debug text stream for a scope, written into memory.
class DebugTextCapture {
 public:
  // Saves the global debug text stream and routes it into a fresh memory stream, so that text the
  // state prints while this object lives can be read back.
  DebugTextCapture() : m_memory(ZuvCreateMemoryStream(false)), m_previous(g_DebugTextStream) {
    m_stream.SetOutStream(m_memory.Get());
    g_DebugTextStream = &m_stream;
  }
  // Restores the saved stream, so a capture never outlives its scope and later tests print to the
  // usual place.
  ~DebugTextCapture() { g_DebugTextStream = m_previous; }
  // Copies exactly the stream's current size out of its buffer; the buffer is not assumed to be
  // null-terminated.
  std::string Text() {
    ZStreamStats stats{};
    m_memory->Stat(&stats);
    ZStreamBuffer buffer{};
    m_memory->GetBuffer(&buffer);
    return std::string(reinterpret_cast<const char*>(buffer.data), stats.size);
  }

 private:
  ZuvPtr<IZMemoryMappedStream> m_memory;
  ZTextStream m_stream;
  ZTextStream* m_previous;
};

// Fixture that binds state to the rig's ComputerPlayerState, so tests reach the stack directly
// while the rig owns the player, boat and character.
class ComputerPlayerInstructionsTest : public GameWorldTest {
 protected:
  ComputerPlayerInstructionsTest() : rig(world), state(rig.state) {}

  // The stack's types from bottom (index 0) to top, as the tests compare them with Types lists.
  Types StackTypes() const {
    Types types;
    for (const AIInstruction& instruction : state.GetInstructions()) types.push_back(instruction.type);
    return types;
  }
  // The input messages sent since the last look (id, then its param).
  std::vector<int> Inputs() {
    std::vector<int> inputs;
    for (const RecordedMessage& message : world.messages.All()) {
      // Only ids from MSG_INPUT_RIGHT_PRESSED through MSG_INPUT_SWAP_RELEASED count as input;
      // everything else recorded is skipped.
      if (message.id < MSG_INPUT_RIGHT_PRESSED || message.id > MSG_INPUT_SWAP_RELEASED) continue;
      // Each input must be addressed to this player's input id, so a message meant for another
      // player fails the test here.
      EXPECT_EQ(message.param, rig.player.GetInputId()) << message.id;
      inputs.push_back(message.id);
    }
    // Clearing makes the next call return only what was sent after this one.
    world.messages.Clear();
    return inputs;
  }
  void Send(int id, int param, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  BaseEntity& Boat() { return *rig.player.GetBoatEntity(); }

  ComputerPlayerRig rig;
  ComputerPlayerState& state;
};

// Table of push cases: a label left null takes the top's label, and commitment is the pushed one's
// or the top's. For example, an uncommitted "Own." on a committed "Top." keeps "Own." and comes
// out committed.
TEST_F(ComputerPlayerInstructionsTest, PushedInstructionsTakeTheTopsLabelAndCommitment) {
  struct Case {
    bool withTop;
    const char* topLabel;
    bool topCommitted;
    const char* label;
    bool committed;
    const char* expectedLabel;
    bool expectedCommitted;
  };
  const Case cases[] = {
      {false, nullptr, false, nullptr, false, nullptr, false},
      {false, nullptr, false, "Own.", true, "Own.", true},
      {true, "Top.", false, nullptr, false, "Top.", false},
      {true, "Top.", true, nullptr, false, "Top.", true},
      {true, "Top.", true, "Own.", false, "Own.", true},
      {true, nullptr, false, "Own.", true, "Own.", true},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty stack, so "withTop" alone decides whether there is a top to
    // inherit from.
    state.ResetAI();
    if (c.withTop) {
      AIInstruction top = AIInstruction::Wait(1000);
      top.committed = c.topCommitted;
      state.PushInstruction(top, c.topLabel);
    }
    AIInstruction pushed = AIInstruction::MoveTo(10.0f, c.committed);
    state.PushInstruction(pushed, c.label);
    const AIInstruction& made = state.GetInstructions().back();
    EXPECT_STREQ(made.label, c.expectedLabel);
    EXPECT_EQ(made.committed != 0, c.expectedCommitted);
  }

  // The monitored types note their stack index; truncation forgets it.
  state.ResetAI();
  state.PushInstruction(AIInstruction::Wait(10), nullptr);
  state.PushInstruction(AIInstruction::HitOneOf({EntityRef(&Boat())}), nullptr);
  state.PushInstruction(AIPrototype::Fire(), nullptr);
  state.PushInstruction(AIPrototype::FireThroughDivider(), nullptr);
  // HitOneOf at index 1 and FireThroughDivider at index 3 are recorded, while the Wait at 0 and
  // the Fire at 2 are not.
  EXPECT_EQ(state.GetMonitoredIndices(), (std::vector<int32_t>{1, 3}));
  // Keeping two instructions drops index 3, so only index 1 stays in the monitored list.
  state.TruncateInstructions(2);
  EXPECT_EQ(state.GetMonitoredIndices(), std::vector<int32_t>{1});
  EXPECT_EQ(StackTypes(), (Types{kAIWait, kAIHitOneOf}));
}

TEST_F(ComputerPlayerInstructionsTest, TheLastPushedRunsFirstAndStopsContinueUpTo15AFrame) {
  // RunUntilAiming gives the character a held weapon in its aiming phase, which the
  // WeaponProcessing step below depends on.
  ASSERT_TRUE(rig.RunUntilAiming());
  // A producer's "Weapon Processing" then "HitOneOf": the weapon is not
  // aiming at a target yet, HitOneOf waits on top.
  state.PushInstruction(AIPrototype::WeaponProcessing(), "Producer.");
  state.PushInstruction(AIInstruction::HitOneOf({}), nullptr);
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(ComputerPlayerState::GetLastExecuted().type, kAIHitOneOf);
  // An empty candidate list ends HitOneOf at once.
  EXPECT_EQ(StackTypes(), Types{kAIWeaponProcessing});

  // Two stops continue into the FirePower below them in the same frame.
  state.ResetAI();
  world.messages.Clear();
  // FirePower presses fire and stays on the stack, so it ends the chain of stops that ran into it.
  state.PushInstruction(AIInstruction::FirePower(1.0f), nullptr);
  state.PushInstruction(AIPrototype::StopAiming(), nullptr);
  state.PushInstruction(AIPrototype::StopPaddling(), nullptr);
  state.ExecuteInstructions(kFrame);
  // Top first: StopPaddling releases left and right, StopAiming releases up and down, then
  // FirePower presses fire, all in one call.
  EXPECT_EQ(Inputs(), (std::vector<int>{MSG_INPUT_LEFT_RELEASED, MSG_INPUT_RIGHT_RELEASED,
                                        MSG_INPUT_UP_RELEASED, MSG_INPUT_DOWN_RELEASED,
                                        MSG_INPUT_FIRE_PRESSED}));
  EXPECT_EQ(StackTypes(), Types{kAIFirePower});
  EXPECT_TRUE(rig.player.GetInputFlags().fire);

  // At most 15 a frame.
  state.ResetAI();
  // Twenty stops that each continue: 15 run in the frame and 5 are left; each run releases left
  // and right, so 15 × 2 = 30 inputs.
  for (int i = 0; i < 20; ++i) state.PushInstruction(AIPrototype::StopPaddling(), nullptr);
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(state.GetInstructions().size(), 5u);
  EXPECT_EQ(Inputs().size(), 30u);
}

TEST_F(ComputerPlayerInstructionsTest, WaitsCountDownAndAWaitOf0EndsAtOnce) {
  // Wait(0) on top ends at once. The Wait(100) below still holds 100 after that first frame, and
  // 60 after the second (100 − 40).
  state.PushInstruction(AIInstruction::Wait(100), nullptr);
  state.PushInstruction(AIInstruction::Wait(0), nullptr);
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(StackTypes(), Types{kAIWait});
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(state.GetInstructions()[0].param[0].AsInt(), 60);
  // The third frame leaves 20; the fourth goes below zero and pops the last wait.
  state.ExecuteInstructions(kFrame);
  state.ExecuteInstructions(kFrame);
  EXPECT_TRUE(state.GetInstructions().empty());
}

TEST_F(ComputerPlayerInstructionsTest, TurnToFacePaddlesUntilTheBoatFacesThatWay) {
  struct Case {
    float yaw;  // the boat's rotation about the vertical
    int facing;
    bool leftHeld;
    bool rightHeld;
    Types expected;  // the stack after one execution
  };
  // A small yaw that faces neither way, so the cases with it show which paddle TurnToFace pushes.
  const float turning = 0.3f;
  // Facing 2 ends at once with a StopPaddling. Otherwise a missing turn pushes MoveLeft for facing
  // 0 or MoveRight for facing 1, unless that key is already held. At a yaw of ±π/2 the matching
  // facing counts as reached.
  const Case cases[] = {
      {turning, 2, false, false, {kAIStopPaddling}},
      {turning, 0, false, false, {kAITurnToFace, kAIMoveLeft}},
      {turning, 0, true, false, {kAITurnToFace}},
      {turning, 1, false, false, {kAITurnToFace, kAIMoveRight}},
      {turning, 1, false, true, {kAITurnToFace}},
      {kHalfPi, 1, false, false, {kAIStopPaddling}},
      {-kHalfPi, 0, true, false, {kAIStopPaddling}},
      {-kHalfPi, 1, false, false, {kAITurnToFace, kAIMoveRight}},
      {kHalfPi, 2, false, false, {kAIStopPaddling}},
  };
  for (const Case& c : cases) {
    state.ResetAI();
    // Only the yaw is set; pitch and roll stay 0 so the case's yaw alone decides the facing.
    Boat().SetRotation(0.0f, c.yaw, 0.0f);
    rig.player.GetInputFlags().left = c.leftHeld;
    rig.player.GetInputFlags().right = c.rightHeld;
    state.PushInstruction(AIInstruction::TurnToFace(c.facing), nullptr);
    state.ExecuteInstructions(kFrame);
    EXPECT_EQ(StackTypes(), c.expected) << c.yaw << " " << c.facing;
  }
}

TEST_F(ComputerPlayerInstructionsTest, MoveToPredictsTheStopFromTheBoatsDrag) {
  struct Case {
    float drag;
    float stop;  // of a boat at 0 going 100 a second
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The expected stop is x − v / ln(drag): drag 0.5 gives 0 + 100 / 0.693 ≈ 144.3. A drag of 1 or
  // more is used as 0.99, and zero, negative or NaN as 0.01, so ln never gives 0 or a NaN.
  const Case cases[] = {
      {0.2f, 100.0f / std::log(5.0f)},
      {0.5f, 100.0f / std::log(2.0f)},
      {1.0f, -100.0f / std::log(0.99f)},  // ln 1 = 0: as 0.99
      {2.0f, -100.0f / std::log(0.99f)},
      {0.0f, -100.0f / std::log(0.01f)},  // ln 0: as 0.01
      {-1.0f, -100.0f / std::log(0.01f)},
      {nan, -100.0f / std::log(0.01f)},
  };
  for (const Case& c : cases) {
    const float stop = ComputerPlayerState::PredictBoatStop(0.0f, 100.0f, c.drag);
    EXPECT_TRUE(std::isfinite(stop)) << c.drag;
    // A relative tolerance, because the expected stops range from about 22 (drag 0.01) to about
    // 9950 (drag 0.99).
    EXPECT_NEAR(stop, c.stop, std::fabs(c.stop) * 1e-5f) << c.drag;
  }

  // The real boat (drag 0.2) at -160, still.
  const float x = Boat().GetPosition().x;
  ASSERT_FLOAT_EQ(x, -160.0f);
  // Far: paddle towards it.
  state.PushInstruction(AIInstruction::MoveTo(-100.0f), nullptr);
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(StackTypes(), (Types{kAIMoveTo, kAIMoveRight}));
  // Near and no paddle held: the speed whose stop is the target; done once
  // the prediction is within 2.
  state.ResetAI();
  state.PushInstruction(AIInstruction::MoveTo(-155.0f), nullptr);
  state.ExecuteInstructions(kFrame);
  // A target 5 away with drag 0.2 needs v = −ln(0.2) × 5 ≈ 8.05, whose predicted stop is −160 +
  // 8.05 / 1.609 = −155; MoveTo sets that velocity and stays for one more frame.
  EXPECT_NEAR(Boat().GetVelocity().x, -std::log(0.2f) * 5.0f, 1e-4f);
  EXPECT_EQ(StackTypes(), Types{kAIMoveTo});
  // On the next frame the prediction is within 2 of the target, so MoveTo pops.
  state.ExecuteInstructions(kFrame);
  EXPECT_TRUE(state.GetInstructions().empty());
  // Near while paddling: stop paddling and go on at once.
  Boat().SetVelocity(0.0f, 0.0f, 0.0f);
  // Holding the right paddle turns the near case into the stop-paddling path, which releases both
  // keys instead of setting a speed.
  rig.player.GetInputFlags().right = 1;
  state.PushInstruction(AIInstruction::MoveTo(-155.0f), nullptr);
  world.messages.Clear();
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(Inputs(), (std::vector<int>{MSG_INPUT_LEFT_RELEASED, MSG_INPUT_RIGHT_RELEASED}));
}

TEST_F(ComputerPlayerInstructionsTest, AMoveOutsideTheSafeRangeWaitsAndThenResets) {
  // An uncommitted move to the other half waits; after 2000 ms the
  // computer player resets.
  state.PushInstruction(AIInstruction::MoveTo(100.0f), nullptr);
  // Target x 100 is on the other half from the boat at −160; the uncommitted MoveTo stays but
  // starts a 2000 ms out-of-range wait.
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(state.m_outOfRangeWaiting, 1);
  EXPECT_EQ(state.m_outOfRangeTimer, 2000);
  EXPECT_EQ(StackTypes(), Types{kAIMoveTo});
  // UpdateAI counts the timer down by its elapsed time: 2000 → 1000 → 0, and at 0 the state resets
  // and the MoveTo is gone.
  state.UpdateAI(1000);
  EXPECT_EQ(state.m_outOfRangeTimer, 1000);
  state.UpdateAI(1000);
  EXPECT_EQ(state.m_outOfRangeWaiting, 0);
  for (const AIInstruction& instruction : state.GetInstructions()) {
    EXPECT_NE(instruction.type, kAIMoveTo);
  }
  // A committed one goes.
  state.ResetAI();
  // The committed flag skips the range check, so the move paddles right at once and no wait
  // starts.
  state.PushInstruction(AIInstruction::MoveTo(100.0f, true), nullptr);
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(state.m_outOfRangeWaiting, 0);
  EXPECT_EQ(StackTypes(), (Types{kAIMoveTo, kAIMoveRight}));
}

TEST_F(ComputerPlayerInstructionsTest, AimToAnglesOutsideAQuarterTurnAreLoggedAndClamped) {
  ASSERT_TRUE(rig.RunUntilAiming());
  struct Case {
    float angle;
    const char* line;
    float clamped;
  };
  // −0.5 is below 0 and becomes 0; 2.0 is above π/2 and becomes π/2. Both are logged, with the
  // angle given in degrees.
  const Case cases[] = {
      {-0.5f, "AI : Aiming to a negative angle (", 0.0f},
      {2.0f, "AI : Aiming to a massive angle (", kHalfPi},
  };
  for (const Case& c : cases) {
    state.ResetAI();
    ZuvLogCapture log;
    state.PushInstruction(AIInstruction::AimTo(c.angle), nullptr);
    state.ExecuteInstructions(kFrame);
    EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find(" degrees)"), std::string::npos);
    ASSERT_FALSE(state.GetInstructions().empty());
    EXPECT_EQ(state.GetInstructions()[0].type, kAIAimTo);
    // The clamp rewrites the AimTo's own param, so the instruction left on the stack carries the
    // limited angle.
    EXPECT_EQ(state.GetInstructions()[0].param[0].AsFloat(), c.clamped);
  }
}

TEST_F(ComputerPlayerInstructionsTest, AimToAimsTheWeaponToTheElevation) {
  ASSERT_TRUE(rig.RunUntilAiming());
  // StartRound lets world.Step run the player task's frame, which executes the stack on each step.
  rig.StartRound();
  // Let the task's frame run the instructions until AimTo is done (the
  // decision pass is kept away by a wait below it).
  state.PushInstruction(AIInstruction::Wait(1000000), "Hold.");
  state.PushInstruction(AIInstruction::AimTo(0.2f), "Aim.");
  state.m_decisionTimeout = 1000.0f;
  // Stepping stops once only the holding Wait is left, or after 300 frames (12 s), so a stuck
  // AimTo fails the assert below rather than hanging.
  for (int frame = 0; frame < 300 && state.GetInstructions().size() > 1; ++frame) world.Step(kFrame);
  ASSERT_EQ(StackTypes(), Types{kAIWait});
  BaseWeapon* weapon = rig.character.GetHeldWeapon();
  ASSERT_NE(weapon, nullptr);
  const float elevation = state.GetAimElevation(*weapon);
  // The accepted elevation is asymmetric, from 0.0175 below to 0.0349 above the requested 0.2,
  // each widened by 0.01.
  EXPECT_LT(elevation - 0.2f, 0.0349f + 0.01f);
  EXPECT_GT(elevation - 0.2f, -0.0175f - 0.01f);
  // Once AimTo is done, neither aim key stays held.
  EXPECT_FALSE(rig.player.GetInputFlags().up);
  EXPECT_FALSE(rig.player.GetInputFlags().down);
}

TEST_F(ComputerPlayerInstructionsTest, AWeaponThatRefusesAStepSendsThePlayerToItsNextDecision) {
  // A weapon that takes no step: a stand-in in the shotgun's place.
  StandInWeapon::Register refusing(ShotgunWeapon::kTypeId, StandInWeapon::Config{});
  // HoldFromStack puts the registered weapon in the character's hands, so every weapon step in the
  // cases reaches the refusing weapon.
  ASSERT_TRUE(rig.HoldFromStack(ShotgunWeapon::kTypeId, 2));
  struct Case {
    AIInstruction instruction;
    bool tryNext;
    const char* label;  // of "Try Next Decision"
  };
  // Each refused step pushes "Try Next Decision" with the label shown; for DisposeOfWeapon and
  // FireAtPoint it has none of its own and takes "Below." from the Wait under it. EmergencyFire's
  // refusal only drops the step.
  const Case cases[] = {
      {AIPrototype::WeaponProcessing(), true, "Previous weapon failed to carry out activity."},
      {AIInstruction::HitOneOf({EntityRef(&Boat())}), true, "Weapon failed to add instructions for HOO."},
      {AIPrototype::FireThroughDivider(), true, "FTD/DB Weapon couldn't accomodate action."},
      {AIPrototype::DestroyBlocks(), true, "FTD/DB Weapon couldn't accomodate action."},
      {AIPrototype::DisposeOfWeapon(), true, "Below."},
      {AIInstruction::FireAtPoint(ZVector3(0, 0, 0)), true, "Below."},
      {AIPrototype::EmergencyFire(), false, nullptr},
  };
  for (const Case& c : cases) {
    state.ResetAI();
    // The next decision: Destroy My Blocks.
    state.m_decisionList = {{kDecisionAttackOpponent, 0, 2.0f}, {kDecisionDestroyMyBlocks, 0, 1.0f}};
    state.m_decisionCursor = 0;
    state.PushInstruction(AIInstruction::Wait(100000), "Below.");
    state.PushInstruction(c.instruction, nullptr);
    state.ExecuteInstructions(kFrame);
    const char* name = AIInstructionName(c.instruction.type);
    if (c.tryNext) {
      EXPECT_EQ(ComputerPlayerState::GetLastExecuted().type, kAITryNextDecision) << name;
      EXPECT_STREQ(ComputerPlayerState::GetLastExecuted().label, c.label) << name;
      // Trying the next decision replaces the whole stack, the Wait below included.
      EXPECT_EQ(StackTypes(), Types{kAIDestroyBlocks}) << name;
      EXPECT_EQ(state.m_decisionCursor, 1u);
    } else {
      EXPECT_EQ(StackTypes(), Types{kAIWait}) << name;
    }
  }
}

TEST_F(ComputerPlayerInstructionsTest, AStepWaitsForAWeaponThatIsNotReady) {
  // The step waits and paddling stops.
  ASSERT_TRUE(rig.RunUntilAiming());
  state.ResetAI();
  // With the weapon stowed, DestroyBlocks has no ready weapon and stays on the stack.
  rig.character.StowWeapon();
  // The held left paddle is why a StopPaddling is pushed above the waiting step.
  rig.player.GetInputFlags().left = 1;
  DebugTextCapture text;
  // Display flag 4 is what makes the waiting line reach the debug text stream.
  g_AiDisplayFlags[4] = 1;
  state.PushInstruction(AIPrototype::DestroyBlocks(), nullptr);
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(StackTypes(), (Types{kAIDestroyBlocks, kAIStopPaddling}));
  EXPECT_NE(text.Text().find("*** WAITING FOR WEAPON ***\n"), std::string::npos);
}

TEST_F(ComputerPlayerInstructionsTest, TheMonitorEndsActivitiesWhoseTargetsAreGone) {
  auto* a = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-200, 100, 0));
  auto* b = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-176, 100, 0));
  ASSERT_TRUE(a && b);
  // The stack after an abandoned activity: the Wait below, the activity replaced by StopPaddling
  // and StopAiming, and a TryNextDecision on top only when asked; the stops and the top carry the
  // removal label.
  auto abandoned = [this](bool tryNext) {
    Types expected{kAIWait, kAIStopPaddling, kAIStopAiming};
    if (tryNext) expected.push_back(kAITryNextDecision);
    EXPECT_EQ(StackTypes(), expected);
    if (state.GetInstructions().size() > 1) {
      EXPECT_STREQ(state.GetInstructions()[1].label, "Removing Monitored Activity.");
      EXPECT_STREQ(state.GetInstructions().back().label, "Removing Monitored Activity.");
    }
  };
  // Each sub-case starts with a long Wait under the activity, so the checks can see the activity
  // go without the stack emptying.
  auto withBelow = [this](const AIInstruction& activity) {
    state.ResetAI();
    state.PushInstruction(AIInstruction::Wait(100000), "Below.");
    state.PushInstruction(activity, "Activity.");
  };

  // A candidate being popped is dropped; one in the water ends the activity
  // and asks for the next decision; a list left empty ends it.
  withBelow(AIInstruction::HitOneOf({EntityRef(a), EntityRef(b)}));
  // A block with a hit delay counts as being popped, so the monitor drops b from the candidates
  // but keeps the activity.
  b->SetHitDelay(300);
  state.MonitorActivities();
  ASSERT_EQ(StackTypes(), (Types{kAIWait, kAIHitOneOf}));
  EXPECT_EQ(state.GetInstructions()[1].candidates, std::vector<EntityRef>{EntityRef(a)});
  // Marking the first and only remaining candidate as in the water ends the activity and asks for
  // the next decision.
  a->SetBlockFlags(a->GetBlockFlags() | LandBlockEntity::kBlockInWater);
  state.MonitorActivities();
  abandoned(true);
  // b still has its hit delay, so its removal empties the list and the activity ends without
  // TryNextDecision.
  withBelow(AIInstruction::HitOneOf({EntityRef(b)}));
  state.MonitorActivities();
  abandoned(false);

  // CollectItem keeps the MoveTo above it on the item, until the item is
  // knocked loose or leaves the safe range.
  auto* star = world.Create<StarEntity>(1117);
  ASSERT_NE(star, nullptr);
  star->SetPosition(-120.0f, 0.0f, 0.0f);
  withBelow(AIInstruction::CollectItem(star));
  state.PushInstruction(AIInstruction::MoveTo(-150.0f), nullptr);
  state.MonitorActivities();
  // The monitor rewrites the MoveTo above the CollectItem from −150 to the star's x of −120.
  EXPECT_EQ(state.GetInstructions()[2].param[0].AsFloat(), -120.0f);
  // x 50 is on the other half, outside the safe range, so the collection is abandoned.
  star->SetPosition(50.0f, 0.0f, 0.0f);
  state.MonitorActivities();
  abandoned(false);
  star->SetPosition(-120.0f, 0.0f, 0.0f);
  withBelow(AIInstruction::CollectItem(star));
  state.PushInstruction(AIInstruction::MoveTo(-150.0f), nullptr);
  // The sinking flag abandons the collection even though the star is back at −120.
  star->SetPickupFlags(kPickupSinking);  // bit 1: knocked loose
  state.MonitorActivities();
  abandoned(false);

  // The divider steps end while the divider is closed.
  withBelow(AIPrototype::FireThroughDivider());
  // No divider status has been answered yet, and the FireThroughDivider is abandoned.
  state.MonitorActivities();
  abandoned(false);
  DividerStatus open{};
  open.open = 1;
  // From here on the world answers the divider status query with open set.
  world.answers.Answer(MSG_GET_DIVIDER_STATUS, open);
  withBelow(AIPrototype::DeleteOnDividerClosed());
  state.PushInstruction(AIInstruction::Wait(10), nullptr);
  state.MonitorActivities();
  // With the divider open, DeleteOnDividerClosed and the Wait above it are both kept.
  EXPECT_EQ(StackTypes(), (Types{kAIWait, kAIDeleteOnDividerClosed, kAIWait}));
}

TEST_F(ComputerPlayerInstructionsTest, AWeaponUsedOnThisSideEndsTheLowestFiring) {
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  state.PushInstruction(AIPrototype::Fire(), nullptr);
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  state.PushInstruction(AIPrototype::FireFullPower(), nullptr);
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  // A param of 1 leaves all five instructions in place.
  Send(MSG_WEAPON_USED, 1);
  EXPECT_EQ(state.GetInstructions().size(), 5u);
  // A param of 0 cuts the stack at the lowest firing step, the Fire at index 1, taking everything
  // above it along, so only the bottom Wait is left.
  Send(MSG_WEAPON_USED, 0);
  EXPECT_EQ(StackTypes(), Types{kAIWait});
}

TEST_F(ComputerPlayerInstructionsTest, RemovedEntitiesLeaveEveryInstruction) {
  auto* a = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-200, 100, 0));
  auto* b = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-176, 100, 0));
  auto* c = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-152, 100, 0));
  ASSERT_TRUE(a && b && c);
  state.PushInstruction(AIInstruction::CollectItem(c), nullptr);
  state.PushInstruction(AIInstruction::HitOneOf({EntityRef(a), EntityRef(b), EntityRef(c)}), nullptr);
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  // Another candidate is only dropped.
  Send(MSG_ENTITY_REMOVED, LandBlockEntity::kTypeId, b);
  ASSERT_EQ(StackTypes(), (Types{kAICollectItem, kAIHitOneOf, kAIWait}));
  EXPECT_EQ(state.GetInstructions()[1].candidates, (std::vector<EntityRef>{EntityRef(a), EntityRef(c)}));
  // The first one ends the activity and what lies above it.
  Send(MSG_ENTITY_REMOVED, LandBlockEntity::kTypeId, a);
  EXPECT_EQ(StackTypes(), Types{kAICollectItem});
  // An item's instruction loses its entity and then ends.
  Send(MSG_ENTITY_REMOVED, LandBlockEntity::kTypeId, c);
  ASSERT_EQ(StackTypes(), Types{kAICollectItem});
  EXPECT_EQ(state.GetInstructions()[0].param[0].AsEntity(), nullptr);
  state.ExecuteInstructions(kFrame);
  EXPECT_TRUE(state.GetInstructions().empty());
}

TEST_F(ComputerPlayerInstructionsTest, EntitiesDeletedWithoutNoticeAreForgottenAsIfAnnounced) {
  // Targets (1154) do not announce their removal.
  BaseEntity* target = world.Create(1154);
  BaseEntity* other = world.Create(1154);
  ASSERT_TRUE(target && other);
  ASSERT_FALSE(target->AnnounceRemoval());
  const int32_t handle = target->GetHandle();
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  state.PushInstruction(AIInstruction::HitOneOf({EntityRef(other), EntityRef(target)}), nullptr);
  state.PushInstruction(AIInstruction::HitObjectDirectly(target), nullptr);
  // Starts a quick target check over both entities, so ForgetEntity must also prune that list.
  state.StartQuickTargetCheck({EntityRef(target), EntityRef(other)}, 100.0f);
  target->SetAlive(false);
  // The dead target is removed from the root's entity list during the step without any removal
  // message reaching the state.
  world.Step(kFrame);  // deleted by the root, nobody told
  ASSERT_EQ(world.root().GetEntities().end(),
            std::find(world.root().GetEntities().begin(), world.root().GetEntities().end(), target));

  // ForgetEntity(0) finds entities that are no longer in the world: the HitOneOf loses only a
  // non-first candidate, HitObjectDirectly's reference is cleared to handle 0, and the quick-check
  // list keeps only the other entity.
  state.ForgetEntity(0);
  ASSERT_EQ(StackTypes(), (Types{kAIWait, kAIHitOneOf, kAIHitObjectDirectly}));
  EXPECT_EQ(state.GetInstructions()[1].candidates, std::vector<EntityRef>{EntityRef(other)});
  EXPECT_EQ(state.GetInstructions()[2].param[0].AsEntityRef().GetHandle(), 0);
  EXPECT_EQ(state.m_quickCheckTargets, std::vector<EntityRef>{EntityRef(other)});
  // The frame's monitor then ends the aimless activity (its stops run at
  // once, the HitOneOf below waits for the weapon); nothing names the
  // deleted entity any more.
  state.m_decisionTimeout = 100.0f;
  state.UpdateAI(kFrame);
  EXPECT_EQ(StackTypes(), (Types{kAIWait, kAIHitOneOf}));
  for (const AIInstruction& instruction : state.GetInstructions()) {
    // Every param and candidate is checked against the saved handle, since the dead entity's
    // pointer can no longer be compared.
    EXPECT_NE(instruction.param[0].AsEntityRef().GetHandle(), handle);
    for (const EntityRef& candidate : instruction.candidates) EXPECT_NE(candidate.GetHandle(), handle);
  }

  // A deleted first candidate ends its activity.
  state.ResetAI();
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  state.PushInstruction(AIInstruction::HitOneOf({EntityRef(other)}), nullptr);
  other->SetAlive(false);
  world.Step(kFrame);
  // Here the deleted entity was the only, and so the first, candidate; the activity goes and the
  // Wait below stays.
  state.ForgetEntity(0);
  EXPECT_EQ(StackTypes(), Types{kAIWait});
}

TEST_F(ComputerPlayerInstructionsTest, MessagesOfSinkingTheRoundsEndAndDamageReachTheState) {
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  // A param of 1 leaves the stack alone; a param of 0 empties it.
  Send(MSG_BOAT_SUNK, 1);
  EXPECT_FALSE(state.GetInstructions().empty());
  Send(MSG_BOAT_SUNK, 0);
  EXPECT_TRUE(state.GetInstructions().empty());
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  // The end of the round empties the stack too.
  Send(MSG_END_OF_ROUND, 0);
  EXPECT_TRUE(state.GetInstructions().empty());

  // Reversed controls: the player adapts after 2000 ms, or at once when a
  // boat is damaged.
  rig.player.SetReversedControls(true);
  // Noticing reversed controls sets the reverse timer to 2000 without counting this frame's 40 ms
  // off it.
  state.UpdateAI(kFrame);
  EXPECT_EQ(rig.player.GetReverseTime(), 2000);
  state.UpdateAI(1000);
  EXPECT_EQ(rig.player.GetReverseTime(), 1000);
  EXPECT_FALSE(rig.player.IsReverseAdapted());
  // The second 1000 ms brings the timer to 0, and the player counts as adapted.
  state.UpdateAI(1000);
  EXPECT_TRUE(rig.player.IsReverseAdapted());
  EXPECT_EQ(rig.player.GetReverseTime(), 0);
  rig.player.SetReversedControls(false);
  // Clearing reversed controls also clears the adapted flag on the next update.
  state.UpdateAI(kFrame);
  EXPECT_FALSE(rig.player.IsReverseAdapted());
  rig.player.SetReversedControls(true);
  int32_t damage[2] = {5, 1};
  // Damage data {5, 1} sent with param 1 makes the player adapt at once, with no timer.
  Send(MSG_BOAT_DAMAGED, 1, damage);
  EXPECT_TRUE(rig.player.IsReverseAdapted());
}

TEST_F(ComputerPlayerInstructionsTest, TheStackTextListsEveryInstructionAndFillsTenLines) {
  DebugTextCapture text;
  state.PushInstruction(AIInstruction::Wait(250), nullptr);
  // Marked committed by hand, so the TurnToFace pushed above it inherits the commitment and prints
  // " C".
  AIInstruction committed = AIInstruction::HitOneOf({EntityRef(&Boat()), EntityRef(&rig.character)});
  committed.committed = 1;
  state.PushInstruction(committed, nullptr);
  state.PushInstruction(AIInstruction::TurnToFace(1), nullptr);
  state.PrintInstructionStack();
  const std::vector<std::string> lines = ZuvSplitLines(text.Text());
  ASSERT_EQ(lines.size(), 10u);
  // The stack is printed bottom first: the uncommitted Wait shows two spaces, the committed,
  // monitored HitOneOf shows "MC" and its candidate count, and facing 1 prints as Right.
  EXPECT_EQ(lines[0], "AI (  ) - Wait(250)");
  EXPECT_EQ(lines[1], "AI (MC) - HitOneOf(2 Entities)");
  EXPECT_EQ(lines[2], "AI ( C) - TurnToFace(Right)");
  // The print always fills ten lines, so seven slots are left as "Empty slot".
  for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i], "Empty slot");
}

TEST_F(ComputerPlayerInstructionsTest, TheActivityMarkerShowsWhatTheTopIsAboutWhileItsDisplayIsOn) {
  // Display flag 8 turns on the marker that names what the top instruction is doing.
  g_AiDisplayFlags[8] = 1;
  state.PushInstruction(AIInstruction::Wait(100000), nullptr);
  state.PushInstruction(AIInstruction::MoveTo(-100.0f), nullptr);
  state.ExecuteInstructions(kFrame);
  const int32_t marker = rig.player.GetMarkerInstance();
  ASSERT_NE(marker, -1);
  EXPECT_TRUE(world.graphics.IsValidHandle(marker));
  auto* text = dynamic_cast<TextEntity*>(rig.player.GetMarkerEntity());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "Move Here");

  // Truncating to the Wait makes it the top, so the next execution rewrites the same text entity
  // to begin with "Wait:".
  state.TruncateInstructions(1);
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(text->GetText().rfind("Wait:", 0), 0u) << text->GetText();

  // Switched off, the next execution takes both away.
  g_AiDisplayFlags[8] = 0;
  // With the flag off, executing releases the graphics instance and the text entity, leaving −1
  // and null.
  state.ExecuteInstructions(kFrame);
  EXPECT_EQ(rig.player.GetMarkerInstance(), -1);
  EXPECT_FALSE(world.graphics.IsValidHandle(marker));
  EXPECT_EQ(rig.player.GetMarkerEntity(), nullptr);
}

}  // namespace

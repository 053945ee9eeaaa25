// The computer player's display switches (17901-17909) with the real Player
// Tasks of two computer players and a person: they act only while the
// application allows AI details and only in the computer player of the
// lowest side, each flip with its log line; the gauges follow their switch;
// the stack text names an instruction's entity by its type and name and is
// written only while there are instructions; the decision timeout text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComputerPlayerRig.h"
#include "DebugTextCapture.h"
#include "GameTestWorld.h"
#include "ScopedGameApp.h"
#include "StandInPlayer.h"
#include "ZuvLogCapture.h"
#include "app/GameSwitches.h"
#include "entities/CharacterEntity.h"
#include "entities/FloatGaugeEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"

namespace {

constexpr int kFrame = 40;

// The log's lines that name an AI display.
std::vector<std::string> DisplayLines(const ZuvLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : ZuvSplitLines(log.Text())) {
    const size_t at = line.find("AI ");
    if (at != std::string::npos) lines.push_back(line.substr(at));
  }
  return lines;
}

std::vector<uint8_t> Flags() { return {g_AiDisplayFlags, g_AiDisplayFlags + kAiDisplayFlagCount}; }

class ComputerPlayerDebugTest : public GameWorldTest {
 protected:
  void Send(int id) { world.root().SendMessage(id, 0, nullptr); }
  size_t Gauges() { return world.CountOf(PlayerTask::kGaugeType); }

  ScopedGameApp scopedApp;
  // Two computer players: sides 0 and 1.
  ComputerPlayerRig left{world, 0};
  ComputerPlayerRig right{world, 1, false};
};

TEST_F(ComputerPlayerDebugTest, WithoutAIDetailsASwitchChangesNothingAndWritesNothing) {
  ZuvLogCapture log;
  for (int id = MSG_DEBUG_AI_GAUGES; id <= MSG_DEBUG_AI_CURRENT_ACTIVITIES; ++id) Send(id);
  EXPECT_EQ(Flags(), std::vector<uint8_t>(kAiDisplayFlagCount, 0));
  EXPECT_TRUE(DisplayLines(log).empty());
  EXPECT_EQ(Gauges(), 0u);
  // Nor with no application at all.
  g_GameApp = nullptr;
  Send(MSG_DEBUG_AI_STACK);
  EXPECT_EQ(Flags(), std::vector<uint8_t>(kAiDisplayFlagCount, 0));
}

TEST_F(ComputerPlayerDebugTest, EachSwitchFlipsOnceForEveryComputerPlayerWithItsLines) {
  scopedApp.app.m_AiDetailsAllowed = 1;
  const char* const lines[][2] = {
      {"AI Gauges turn on", "AI Gauges turn off"},
      {"AI Open Blocks Now Shown", "AI Open Blocks Hidden"},
      {"AI Predicted Trajectories Now Shown", "AI Predicted Trajectories Hidden"},
      {"AI Trajectory Calculations Now Shown", "AI Trajectory Calculations Hidden"},
      {"AI Stack On", "AI Stack Off"},
      {"AI Decisions On", "AI Decisions Off"},
      {"AI Targets Now Shown", "AI Targets Hiddden"},
      {"AI Safe Zones Now Shown", "AI Safe Zones Hidden"},
      {"AI Current Activities Now Shown", "AI Current Activities Now Hidden"},
  };
  for (int i = 0; i < kAiDisplayFlagCount; ++i) {
    SCOPED_TRACE(i);
    for (const bool on : {true, false}) {
      ZuvLogCapture log;
      Send(MSG_DEBUG_AI_GAUGES + i);
      std::vector<uint8_t> expected(kAiDisplayFlagCount, 0);
      expected[static_cast<size_t>(i)] = on ? 1 : 0;
      EXPECT_EQ(Flags(), expected);
      EXPECT_EQ(DisplayLines(log), std::vector<std::string>{lines[i][on ? 0 : 1]});
    }
  }
}

TEST_F(ComputerPlayerDebugTest, OnlyTheLowestSideComputerPlayerActsAndTheGaugesAreItsOwn) {
  scopedApp.app.m_AiDetailsAllowed = 1;
  EXPECT_TRUE(left.state.IsLowestComputerPlayer());
  EXPECT_FALSE(right.state.IsLowestComputerPlayer());
  Send(MSG_DEBUG_AI_GAUGES);
  EXPECT_EQ(g_AiDisplayFlags[0], 1);
  EXPECT_EQ(Gauges(), 36u);
  EXPECT_NE(left.player.GetDecisionGauge(0), nullptr);
  EXPECT_EQ(right.player.GetDecisionGauge(0), nullptr);
  Send(MSG_DEBUG_AI_GAUGES);
  world.Step(kFrame);
  EXPECT_EQ(g_AiDisplayFlags[0], 0);
  EXPECT_EQ(Gauges(), 0u);
}

TEST(ComputerPlayerDebugPlayersTest, APersonOfALowerSideLeavesTheSwitchesToTheComputerPlayer) {
  GameTestWorld world;
  ScopedGameApp scopedApp;
  scopedApp.app.m_AiDetailsAllowed = 1;
  ComputerPlayerRig computer(world, 1);
  SetPlayerValues(world.store, 0, 0, true, CharacterEntity::kGrubType);
  world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(0));
  ASSERT_NE(PlayerTask::FromSide(0), nullptr);
  ASSERT_TRUE(PlayerTask::FromSide(0)->IsHumanControlled());
  EXPECT_TRUE(computer.state.IsLowestComputerPlayer());
  ZuvLogCapture log;
  world.root().SendMessage(MSG_DEBUG_AI_SAFE_ZONES, 0, nullptr);
  EXPECT_EQ(g_AiDisplayFlags[7], 1);
  EXPECT_EQ(DisplayLines(log), std::vector<std::string>{"AI Safe Zones Now Shown"});
}

TEST_F(ComputerPlayerDebugTest, TheStackTextNamesEntitiesAndIsWrittenOnlyWithInstructions) {
  ASSERT_TRUE(left.RunUntilAiming());
  g_AiDisplayFlags[4] = 1;  // the stack text
  DebugTextCapture text;
  // Empty: the frame runs a decision pass and writes nothing.
  left.state.ResetAI();
  left.state.UpdateAI(kFrame);
  EXPECT_EQ(text.Take(), "");
  // An entity by its type and name.
  left.state.TruncateInstructions(0);
  left.state.PushInstruction(AIInstruction::HitObjectDirectly(right.player.GetBoatEntity()), nullptr);
  left.state.PrintInstructionStack();
  const std::vector<std::string> lines = ZuvSplitLines(text.Take());
  ASSERT_EQ(lines.size(), 10u);
  const BaseEntity* boat = right.player.GetBoatEntity();
  EXPECT_EQ(lines[0], "AI (M ) - HitObjectDirectly(" + std::to_string(boat->GetTypeId()) + " " +
                          const_cast<BaseEntity*>(boat)->GetName() + ")");
}

TEST_F(ComputerPlayerDebugTest, TheDecisionTimeoutIsWrittenWhileItsDisplayIsOn) {
  DebugTextCapture text;
  left.state.PushInstruction(AIInstruction::Wait(10000), "Waiting.");
  left.state.m_decisionTimeout = 2.5f;
  left.state.UpdateAI(500);
  EXPECT_EQ(text.Take().find("Timeout in"), std::string::npos);
  g_AiDisplayFlags[5] = 1;
  left.state.UpdateAI(500);
  EXPECT_NE(text.Take().find("Timeout in 1.500000 seconds.\n"), std::string::npos);
}

}  // namespace

#include "GameModeHarness.h"

#include "app/GameServices.h"
#include "entities/GameStatics.h"
#include "win/paths.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
constexpr int kGameValueSides = 5000003;
}  // namespace

void GameModeHarness::HandleMessage(Message* message) {
  sides[0].messageContinue = 1;
  sides[1].messageContinue = 1;
  if (sides[0].currentLoop) sides[0].currentLoop->OnMessage(*message, sides[0], sides[1]);
  if (sides[1].currentLoop) sides[1].currentLoop->OnMessage(*message, sides[1], sides[0]);
  if (!sides[0].messageContinue || !sides[1].messageContinue) {
    stopped.push_back(message->id);
    return;
  }
  handled.push_back(message->id);

  // The side a counter message of side 1 acts on.
  GameModeSideContext& second = sides[1].currentLoop ? sides[1] : sides[0];
  GameModeSideContext& secondEnemy = sides[1].currentLoop ? sides[0] : sides[1];
  const int variable = message->param;
  const bool isVariable = variable >= 0 && variable < GameModeSideContext::kVariables;
  switch (message->id) {
    case MSG_GME_ACTIVATE_MODE: {
      const auto* mode = static_cast<const GameMode*>(message->data);
      int sideCount = 2;
      if (g_GameDataStore) g_GameDataStore->GetInt(kGameValueSides, &sideCount);
      sides[0].currentLoop = mode->GetProgram(0);
      if (sideCount < 2) {
        sides[1].currentLoop = nullptr;
        sides[0].sideCode = 2;
        sides[0].sideMask = 3;
        sides[1].sideCode = 2;
        sides[1].sideMask = 0;
      } else {
        sides[1].currentLoop = mode->GetProgram(1);
        sides[0].sideCode = 0;
        sides[1].sideCode = 1;
        sides[0].sideMask = 1;
        sides[1].sideMask = 2;
      }
      break;
    }
    case MSG_RESET_COUNTER_SIDE0:
      if (isVariable) sides[0].variables[variable] = 0;
      break;
    case MSG_RESET_COUNTER_SIDE1:
      if (isVariable) second.variables[variable] = 0;
      break;
    case MSG_ADD_TO_COUNTER_SIDE0:
    case MSG_ADD_TO_COUNTER_SIDE1: {
      const bool first = message->id == MSG_ADD_TO_COUNTER_SIDE0;
      GameModeSideContext& own = first ? sides[0] : second;
      GameModeSideContext& enemy = first ? sides[1] : secondEnemy;
      if (!isVariable || !message->data) break;
      const int32_t amount = *static_cast<const int32_t*>(message->data);
      own.variables[variable] = static_cast<int32_t>(static_cast<uint32_t>(own.variables[variable]) +
                                                     static_cast<uint32_t>(amount));
      if (own.currentLoop) own.currentLoop->OnCounterUpdate(variable, own, enemy);
      break;
    }
    case MSG_GME_RELEASE_PROGRAMS:
      sides[0].currentLoop = nullptr;
      sides[1].currentLoop = nullptr;
      break;
    default: break;
  }
}

void GameModeHarness::Frame() {
  if (sides[0].currentLoop) sides[0].currentLoop->Execute(sides[0], sides[1]);
  if (sides[1].currentLoop) sides[1].currentLoop->Execute(sides[1], sides[0]);
}

void GameModeHarness::StartRound(GameModeManager& manager, const char* modeName) {
  manager.SelectMode(ZString(modeName), false);
  for (int side = 0; side < 2; ++side) {
    GameModeSideContext& own = sides[side];
    if (!own.currentLoop) continue;
    own.currentLoop->Reset(own);
    own.currentLoop->Execute(own, sides[1 - side]);
  }
}

void GameModeHarness::AddToCounter(int side, int variable, int32_t amount) {
  if (g_GameRoot) {
    g_GameRoot->SendMessage(side == 0 ? MSG_ADD_TO_COUNTER_SIDE0 : MSG_ADD_TO_COUNTER_SIDE1,
                            variable, &amount);
  }
}

void GameModeTest::SetUp() {
  GameTest::SetUp();
  ResetGameStatics();
  ZwinSetDriveRoot('C', folder.Path().c_str());
  SetValue(5000003, 2);
  logic = new GameModeHarness;
  root->AddChild(logic);
}

void GameModeTest::TearDown() {
  // The programs go before the root and its harness.
  manager.Clear();
  GameTest::TearDown();
  ZwinSetDriveRoot('C', nullptr);
}

HRESULT GameModeTest::Load(const std::string& script, const char* name) {
  return manager.LoadModeFile(ZString(folder.Write(name, script).c_str()));
}

void GameModeTest::Start(const std::string& script, const char* modeName) {
  ASSERT_EQ(Load(script), S_OK) << ErrorFile();
  logic->StartRound(manager, modeName);
  ASSERT_TRUE(logic->HasProgram(0));
}

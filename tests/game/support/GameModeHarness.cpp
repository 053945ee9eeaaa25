/*
 * Runs game-mode programs without the Game Logic Task. HandleMessage offers each message to the
 * sides' programs first: an id the scripts stop goes to stopped, any other goes to handled and
 * then to the program-message handling. GameModeTest adds a harness to a fresh root with drive C
 * mapped to the temporary folder.
 */
#include "GameModeHarness.h"

#include "app/GameServices.h"
#include "entities/GameStatics.h"
#include "win/paths.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

void GameModeHarness::HandleMessage(Message* message) {
  if (!OfferMessage(*message)) {
    stopped.push_back(message->id);
    return;
  }
  handled.push_back(message->id);
  HandleProgramMessage(*message);
}

void GameModeHarness::Frame() { RunFrame(); }

void GameModeHarness::StartRound(GameModeManager& manager, const char* modeName) {
  manager.SelectMode(ZString(modeName), false);
  RestartPrograms();
}

void GameModeHarness::AddToCounter(int side, int variable, int32_t amount) {
  // Without a running root nothing is sent. Side 0 uses the side-0 message and every other side
  // value uses the side-1 message.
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
  // A failed load stops the test and shows the parse error file.
  ASSERT_EQ(Load(script), S_OK) << ErrorFile();
  logic->StartRound(manager, modeName);
  ASSERT_TRUE(logic->HasProgram(0));
}

// A round's rules played headless: the Game Logic, Game Mode Event and Land
// Tasks with a game mode of one script (a LOADLEVEL of a test level, a
// score pop-up, a script timer, the land speed, and a win condition on the
// red combo counter) and stand-in entities, frame by frame at 20 ms: the
// wall fills and scrolls, a stand-in missile's hit starts a chain of red
// blocks, the counter reaches the win condition and, after the round's
// 4000 ms, the wipe request with its completion goes out; the end of the
// game then takes the tasks away with blocks and pickups still alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LandTestRig.h"
#include "StandInRoundEntities.h"
#include "ZString.h"
#include "app/GameServices.h"
#include "tasks/GameLogicTask.h"
#include "tasks/GameModeEventTask.h"
#include "tasks/GameModeManager.h"
#include "tasks/LandTask.h"
#include "tasks/TimerTask.h"
#include "win/paths.h"

namespace {

constexpr int kFrameMs = 20;

// One mode for both sides: the level and the round's set-up in Start, then
// Play counts the script timer and wins once three red blocks have popped.
const char kScript[] =
    "GAMEMODE Round\n"
    "REDCOMBOCOUNTER R\n"
    "TEXTBUFFER LVLS round.gzl ENDBUFFER\n"
    "LOOP Start DO\n"
    "  SETPARAMETER BUFFERNAME LVLS SETPARAMETER NUMLINES 12 SENDMESSAGE LOADLEVEL\n"
    "  SETPARAMETER SCORE 0 SETPARAMETER DIGITS 5 SENDMESSAGE CREATESCORE\n"
    "  SETPARAMETER MESSAGE_ID TIMER1 SETPARAMETER INTERVAL 1000 SETPARAMETER REPEAT TRUE\n"
    "  SENDMESSAGE CREATETIMER\n"
    "  SETPARAMETER INTERVAL 1000 SENDMESSAGE SETLANDSPEED\n"
    "  GOTOLOOP Play\n"
    "ENDLOOP\n"
    "LOOP Play DO\n"
    "  ONMESSAGE TIMER1 DO ADD 1 TO T ENDRESPONSE\n"
    "  IF R ISGREATERTHANOREQUALTO 3 THEN SENDMESSAGE WINCONDITION GOTOLOOP Over ENDIF\n"
    "ENDLOOP\n"
    "LOOP Over DO ADD 1 TO Z ENDLOOP\n"
    "ENDFILE\n";

class HeadlessRoundTest : public ::testing::Test {
 protected:
  HeadlessRoundTest() : m_previousManager(g_GameModeManager) {
    UseRoundStandIns(rig.standIns);
    ZwinSetDriveRoot('C', rig.folder.Path().c_str());
    g_GameModeManager = &manager;
  }
  ~HeadlessRoundTest() override {
    manager.Clear();
    g_GameModeManager = m_previousManager;
    ZwinSetDriveRoot('C', nullptr);
  }

  void SetInt(int id, int value) {
    world.store.SetValue(GameDataStore::kKindInt, id, false, &value);
  }
  template <class T>
  T* FindTask() {
    for (size_t i = 0; i < world.root().GetChildCount(); ++i) {
      if (auto* task = dynamic_cast<T*>(world.root().GetChild(i))) return task;
    }
    return nullptr;
  }
  GameTestWorld world{GameTestWorld::kNoCollisionPass};
  LandTestRig rig{world};
  GameModeManager manager;

 private:
  GameModeManager* m_previousManager;
};

TEST_F(HeadlessRoundTest, ARoundIsPlayedFromItsScriptToTheWipe) {
  // The level: rows of one colour (yellow, red, green), a star in the
  // green row; LOADLEVEL repeats it to twelve rows.
  GzlFile level = GzlFile::FromRows(
      {std::vector<int>(8, 1), std::vector<int>(8, 2), {3, 3, 3, 10, 3, 3, 3, 3}});
  rig.WriteLevel("round.gzl", level);
  // Files are read through the world's storage, the rig's folder.
  rig.folder.Write("demo/modes/round.txt", kScript);
  ASSERT_EQ(manager.LoadModeFile(ZString("demo\\modes\\round.txt")), S_OK)
      << rig.folder.Read("ParseErrorLog.txt");
  const ZString mode("Round");
  world.store.SetValue(GameDataStore::kKindString, GameLogicTask::kGameValueNextMode, false, &mode);
  SetInt(LandTask::kSidesValue, 2);
  SetInt(GameLogicTask::kGameValueGameType, 1);

  // The application's Game Mode Event Task, then the game's Game Logic
  // Task, which makes the Land Task in the next frame.
  world.root().SendMessage(MSG_CREATE_TASK, GameModeEventTask::kTypeId, nullptr);
  world.root().SendMessage(MSG_CREATE_TASK, GameLogicTask::kTypeId, nullptr);
  world.Step(kFrameMs);
  auto* logic = FindTask<GameLogicTask>();
  LandTask* land = rig.FindLand();
  ASSERT_NE(logic, nullptr);
  ASSERT_NE(land, nullptr);
  EXPECT_NE(logic->GetDivider(), nullptr);

  // The round's mode starts: the level is in, five rows on each side, a
  // score pop-up and a script timer per side.
  world.root().SendMessage(MSG_RESTART_LEVEL, 0, nullptr);
  ASSERT_EQ(land->GetHeight(), 12);
  EXPECT_EQ(land->GetWidth(), 8);
  auto filledRows = [&] {
    int filled = 0;
    for (const std::vector<int>& row : rig.Kinds(0)) filled += row[0] != 0 ? 1 : 0;
    return filled;
  };
  EXPECT_EQ(filledRows(), LandTask::kStartingRows);
  EXPECT_EQ(std::count(rig.journal.begin(), rig.journal.end(), "popup Configure 1323"), 2);
  GameModeSideContext* sides = logic->GetSides().sides;
  EXPECT_GE(sides[0].timerHandles[0], 0);
  EXPECT_GE(sides[1].timerHandles[0], 0);

  // The script's land speed: a tick every second from the mode's start and
  // a row after the rumble's lead of 200 ms (at 1200, 2200 and 3200 ms).
  // The wall fills and scrolls down a row each time.
  world.root().SendMessage(MSG_START_GAME, 0, nullptr);
  BaseEntity* top = land->GetBlock(0, 0, 0);
  ASSERT_NE(top, nullptr);
  const float topY = LandBlockOf(top)->GetHomePosition().y;
  world.Run(170, kFrameMs);
  EXPECT_EQ(world.messages.Count(MSG_LAND_ADD_ROW), 3);
  EXPECT_EQ(LandBlockOf(top)->GetHomePosition().y, topY - 3 * LandTask::kRowHeight);
  EXPECT_EQ(filledRows(), LandTask::kStartingRows + 3);
  EXPECT_EQ(sides[0].variables['T' - 'A'], 3);
  EXPECT_EQ(sides[1].variables['T' - 'A'], 3);

  // A red missile of player 0 strikes a red block of side 0: the chain
  // spreads along the row, the counter passes 3 and side 0 wins.
  int redRow = -1;
  const std::vector<std::vector<int>> kinds = rig.Kinds(0);
  for (int row = 0; row < LandTask::kRows && redRow < 0; ++row) {
    if (kinds[row] == std::vector<int>(8, 2)) redRow = row;
  }
  ASSERT_GE(redRow, 0);
  BaseEntity* struck = land->GetBlock(0, redRow, 3);
  StandInMissile* missile = rig.Missile(1316, 2, 0, struck->GetPosition());
  ASSERT_NE(missile, nullptr);
  world.root().SendMessage(MSG_BLOCK_HIT, missile->GetHandle(), struck);
  EXPECT_GT(LandBlockOf(struck)->GetHitDelay(), 0);
  int frames = 0;
  while (world.messages.Count(MSG_GME_WIN_CONDITION) == 0 && frames < 100) {
    world.Step(kFrameMs);
    ++frames;
  }
  ASSERT_EQ(world.messages.Count(MSG_GME_WIN_CONDITION), 1)
      << "no win after " << frames << " frames";
  EXPECT_EQ(world.messages.Of(MSG_GME_WIN_CONDITION)[0].param, 0);
  EXPECT_GE(sides[0].variables['R' - 'A'], 3);
  EXPECT_GE(std::count(rig.journal.begin(), rig.journal.end(), "1116 Pop 1"), 3);
  // The round is over: the divider is held shut and the wipe comes after
  // 4000 ms with the front end's result screen as its completion.
  EXPECT_EQ(LinesStartingWith(rig.journal, "divider Lock").back(), "divider Lock 1");
  EXPECT_EQ(world.messages.Count(MSG_WIPE_THEN_SEND), 0);
  world.Run(4000 / kFrameMs + 1, kFrameMs);
  ASSERT_EQ(world.messages.Count(MSG_WIPE_THEN_SEND), 1);
  EXPECT_EQ(world.messages.Of(MSG_WIPE_THEN_SEND)[0].param, 26056);
  EXPECT_EQ(rig.StaleEntries(), 0);

  // The end of the game with the wall still standing: the round's tasks
  // go, and the world's purge leaves nothing of them behind.
  ASSERT_FALSE(StandInScope::Live<StandInLandBlock>().empty());
  ASSERT_FALSE(StandInScope::Live<StandInPickup>().empty());
  world.root().SendMessage(MSG_GAME_TASKS_GO_AWAY, 0, nullptr);
  world.Run(2, kFrameMs);
  EXPECT_EQ(FindTask<GameLogicTask>(), nullptr);
  EXPECT_EQ(FindTask<LandTask>(), nullptr);
  EXPECT_EQ(world.timers().GetActiveCount(), 0);
  world.root().SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
  world.Run(2, kFrameMs);
  EXPECT_TRUE(StandInScope::Live<StandInLandBlock>().empty());
}

}  // namespace

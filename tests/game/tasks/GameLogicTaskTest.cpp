// The Game Logic Task in the test world, with stand-ins for the divider,
// the bonus mode and the pop-ups: what it builds, the random divider and
// bubbles, the fire inputs dropped while paused, title letters and the
// bonus mode, the divider's script events with and without a divider,
// backdrops, the end of a round by game type with its wipe requests, the
// match decision, the restart's messages, the script timers, the sound
// banks per character and its going away.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "StandInRoundEntities.h"
#include "StreamTestSupport.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "app/GameServices.h"
#include "entities/BackdropTheme.h"
#include "entities/BubbleEntity.h"
#include "entities/DividerEntity.h"
#include "entities/GameOverEntity.h"
#include "entities/HavocModeEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/PlayField.h"
#include "entities/StarEntity.h"
#include "tasks/GameLogicTask.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameModeEventTask.h"
#include "tasks/GameModeManager.h"
#include "tasks/TimerTask.h"
#include "tasks/WeaponList.h"
#include "win/kernel.h"
#include "win/paths.h"

namespace {

using P = GameModeEventParams;

constexpr int kFrameMs = 40;
// Frames of 40 ms that cover the 4000 ms of a round's end.
constexpr int kRoundEndFrames = 101;

std::string Mode(const std::string& loops) { return "GAMEMODE M\n" + loops + "\nENDFILE\n"; }
std::string Loop(const std::string& name, const std::string& body) {
  return "LOOP " + name + " DO\n" + body + "\nENDLOOP\n";
}

class GameLogicTest : public ::testing::Test {
 protected:
  GameLogicTest()
      : realDivider(EntityRegistry::GetCreator(StandInDivider::kTypeId)),
        realHavocMode(EntityRegistry::GetCreator(StandInHavocMode::kTypeId)),
        m_previousManager(g_GameModeManager) {
    UseRoundStandIns(standIns);
    ZwinSetDriveRoot('C', folder.Path().c_str());
    g_GameModeManager = &manager;
    world.SetInt(GameLogicTask::kGameValueSides, 2);
    world.SetInt(GameLogicTask::kGameValueGameType, 0);
    world.messages.Keep<float>(MSG_SET_WATER_LEVEL);
  }
  ~GameLogicTest() override {
    // The programs go while the task that runs them is there.
    manager.Clear();
    g_GameModeManager = m_previousManager;
    ZwinSetDriveRoot('C', nullptr);
  }

  int Int(int id) {
    int value = -1;
    world.store.GetInt(id, &value);
    return value;
  }
  void Send(int id, int param = 0, void* data = nullptr) {
    world.root().SendMessage(id, param, data);
  }

  // The Game Logic Task through the task factory; the recorder and the
  // calls are cleared after it is made.
  GameLogicTask& Make() {
    Send(MSG_CREATE_TASK, GameLogicTask::kTypeId);
    GameRoot::TaskIterator it;
    EXPECT_TRUE(world.root().FindFirstTask(it, GameLogicTask::kTypeId));
    logic = static_cast<GameLogicTask*>(it.task);
    return *logic;
  }
  // Loads the script and makes it the next mode (game value 8000017).
  void UseMode(const std::string& script) {
    ASSERT_EQ(manager.LoadModeFile(ZString(folder.Write("mode.txt", script).c_str())), S_OK);
    world.SetText(GameLogicTask::kGameValueNextMode, "M");
  }
  // A script event of a side.
  static P Event(int side) {
    P params;
    params.ints[P::kSide] = side;
    return params;
  }
  int CallCount(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  Journal calls;
  StandInScope standIns{&calls};
  TempFolder folder;
  GameModeManager manager;
  GameTestWorld world{GameTestWorld::kNoCollisionPass};
  GameLogicTask* logic = nullptr;
  // The divider's and the bonus mode's own creators.
  EntityCreator realDivider;
  EntityCreator realHavocMode;

 private:
  GameModeManager* m_previousManager;
};

TEST_F(GameLogicTest, BuildsItsRoundOnConstruction) {
  g_BackdropIndex = 3;
  GameLogicTask& task = Make();
  EXPECT_STREQ(task.GetName().GetText(), "Game Logic Task");
  EXPECT_TRUE(task.IsActive());
  ASSERT_NE(task.GetCollisionManager(), nullptr);
  // The backdrop of index 3 at its place, and its theme published.
  ASSERT_TRUE(world.graphics.IsLive(task.GetBackdropInstance()));
  const auto& backdrop = world.graphics.Get(task.GetBackdropInstance());
  EXPECT_EQ(backdrop.resourceId, 0x20A0004u);
  EXPECT_EQ(backdrop.position, ZVector3(0.0f, 0.0f, -70.0f));
  EXPECT_EQ(backdrop.scale, ZVector3(4.75f, 2.4f, 1.0f));
  EXPECT_EQ(GetThemeValue(kThemeDroplet), 0x202001Fu);
  EXPECT_EQ(GetThemeValue(kThemeWaterGradient), 0x2020017u);
  EXPECT_EQ(GetThemeValue(kThemeSeaLifeVariant), 1u);
  // The theme resources' bins and depth states.
  struct Setting {
    uint32_t resource;
    int bin;
    int depth;  // -1 untouched, 0 off
  } settings[] = {{0x2090074, 12, -1}, {0x2090069, 7, 0}, {0x209006F, 5, 0},
                  {0x2090081, 9, -1},  {0x20900D4, 5, 0}, {0x20900DB, 9, -1}};
  for (const Setting& s : settings) {
    EXPECT_EQ(world.graphics.GetBin(s.resource).first, s.bin) << std::hex << s.resource;
    EXPECT_EQ(world.graphics.GetDepthWrite(s.resource), s.depth) << std::hex << s.resource;
    EXPECT_EQ(world.graphics.GetDepthCheck(s.resource), s.depth) << std::hex << s.resource;
  }
  // Two sides: a divider; the letters of both sides reset; the wins 0.
  EXPECT_NE(task.GetDivider(), nullptr);
  EXPECT_EQ(world.CountOf(StandInDivider::kTypeId), 1u);
  std::vector<int> resets;
  for (const RecordedMessage& m : world.messages.Of(MSG_HUD_RESET_TITLE_LETTERS))
    resets.push_back(m.param);
  EXPECT_EQ(resets, (std::vector<int>{0, 1}));
  EXPECT_EQ(Int(GameLogicTask::kGameValueRoundWins0), 0);
  EXPECT_EQ(Int(GameLogicTask::kGameValueRoundWins1), 0);
  EXPECT_EQ(Int(7000001), 0);
  EXPECT_EQ(world.messages.Count(26004), 1);
  // The Land Task's creation and reset are posted: they arrive next frame.
  EXPECT_EQ(world.messages.Count(MSG_LAND_RESET), 0);
  world.Step(kFrameMs);
  ASSERT_EQ(world.messages.Of(MSG_CREATE_TASK).size(), 2u);
  EXPECT_EQ(world.messages.Of(MSG_CREATE_TASK)[1].param, 1115);
  EXPECT_EQ(world.messages.Count(MSG_LAND_RESET), 1);
}

TEST_F(GameLogicTest, WithOneSideThereIsNoDividerAndItsEventsOnlyLog) {
  world.SetInt(GameLogicTask::kGameValueSides, 1);
  world.SetFloat(GameLogicTask::kGameValueDividerChance, 1.0f);
  GameLogicTask& task = Make();
  EXPECT_EQ(task.GetDivider(), nullptr);
  EXPECT_EQ(world.CountOf(StandInDivider::kTypeId), 0u);
  ZuvLogCapture log;
  Send(MSG_GME_OPEN_DIVIDER);
  Send(MSG_GME_CLOSE_DIVIDER);
  int status = 7;
  Send(MSG_GET_DIVIDER_STATUS, 0, &status);
  EXPECT_EQ(status, 7);
  Send(MSG_START_HAVOC_MODE, 0);
  world.Run(3, kFrameMs);
  EXPECT_NE(log.Text().find("Attempting to open the divider - it does not exist!\n"),
            std::string::npos);
  EXPECT_NE(log.Text().find("Attempting to close the divider - it does not exist!\n"),
            std::string::npos);
  EXPECT_EQ(LinesStartingWith(calls, "divider").size(), 0u);
}

TEST_F(GameLogicTest, DrivesTheDividerAndForgetsItWhenItIsRemoved) {
  GameLogicTask& task = Make();
  Send(MSG_GME_OPEN_DIVIDER);
  Send(MSG_GME_CLOSE_DIVIDER);
  int status = 0;
  Send(MSG_GET_DIVIDER_STATUS, 0, &status);
  Send(MSG_GET_DIVIDER_STATUS, 0, nullptr);
  EXPECT_EQ(LinesStartingWith(calls, "divider"),
            (Journal{"divider Open", "divider Close", "divider GetStatus"}));
  auto* divider = static_cast<StandInDivider*>(task.GetDivider());
  EXPECT_EQ(divider->lastStatus, reinterpret_cast<DividerStatus*>(&status));
  // Removed (it announces its removal): the task lets it go.
  calls.clear();
  divider->SetAlive(false);
  world.Step(kFrameMs);
  EXPECT_EQ(task.GetDivider(), nullptr);
  ZuvLogCapture log;
  Send(MSG_GME_OPEN_DIVIDER);
  EXPECT_EQ(calls, (Journal{"divider killed", "divider deleted"}));
  EXPECT_NE(log.Text().find("it does not exist"), std::string::npos);
}

// The divider's view against the real class: the task's requests reach the
// wall and its status comes back.
TEST_F(GameLogicTest, DrivesTheRealDividerThroughItsView) {
  ScopedEntityCreator real(DividerEntity::kTypeId, realDivider);
  GameLogicTask& task = Make();
  auto* divider = dynamic_cast<DividerEntity*>(task.GetDivider());
  ASSERT_NE(divider, nullptr);
  DividerStatus status{};
  Send(MSG_GET_DIVIDER_STATUS, 0, &status);
  EXPECT_EQ(status.open, 0);
  EXPECT_EQ(status.height, DividerEntity::kHeight);
  Send(MSG_GME_OPEN_DIVIDER);
  EXPECT_EQ(divider->GetState(), DividerEntity::kMovingToGap);
  Send(MSG_GET_DIVIDER_STATUS, 0, &status);
  EXPECT_EQ(status.open, 1);
  // A side's bonus mode holds it shut; its end releases it.
  Send(MSG_HAVOC_MODE_START, 0);
  EXPECT_EQ(divider->GetState(), DividerEntity::kLocked);
  Send(MSG_HAVOC_MODE_END, 0);
  EXPECT_EQ(divider->GetState(), DividerEntity::kReleased);
  // It announces its removal, and the task lets it go.
  divider->SetAlive(false);
  world.Step(kFrameMs);
  EXPECT_EQ(task.GetDivider(), nullptr);
}

TEST_F(GameLogicTest, TheDividerOpensByChanceOnlyOnceAProgramHasRun) {
  UseMode(Mode(Loop("L", "ADD 1 TO A")));
  GameLogicTask& task = Make();
  auto opens = [&] { return CallCount("divider Open"); };
  world.SetFloat(GameLogicTask::kGameValueDividerChance, 1.0f);
  world.Run(20, kFrameMs);
  EXPECT_EQ(opens(), 0);
  EXPECT_FALSE(task.HaveScriptsRun());
  // The round's mode starts: from now on every update draws once.
  Send(MSG_RESTART_LEVEL);
  world.Run(20, kFrameMs);
  EXPECT_TRUE(task.HaveScriptsRun());
  EXPECT_EQ(opens(), 20);
  // Chance 0.5 of the runtime's 15-bit numbers: about half of the updates.
  calls.clear();
  world.SetFloat(GameLogicTask::kGameValueDividerChance, 0.5f);
  world.Run(400, kFrameMs);
  EXPECT_GT(opens(), 150);
  EXPECT_LT(opens(), 250);
  // Chance 0 never opens.
  calls.clear();
  world.SetFloat(GameLogicTask::kGameValueDividerChance, 0.0f);
  world.Run(50, kFrameMs);
  EXPECT_EQ(opens(), 0);
}

TEST_F(GameLogicTest, BubblesRiseFromBelowTheSeaNowAndThen) {
  world.SetInt(GameLogicTask::kGameValueSides, 1);
  Make();
  zwin_srand(5);
  size_t made = 0;
  // By handle: a new bubble may take a gone one's memory.
  std::set<int32_t> seen;
  for (int frame = 0; frame < 2000; ++frame) {
    world.Step(kFrameMs);
    for (BaseEntity* bubble : world.EntitiesOf(BubbleEntity::kTypeId)) {
      if (!seen.insert(bubble->GetHandle()).second) continue;
      ++made;
      EXPECT_GE(bubble->GetPosition().x, -320.0f);
      EXPECT_LE(bubble->GetPosition().x, 320.0f);
      EXPECT_LT(bubble->GetPosition().y, -200.0f);
    }
  }
  // One chance in a hundred per update.
  EXPECT_GT(made, 5u);
  EXPECT_LT(made, 45u);
}

TEST_F(GameLogicTest, APausedGameDropsFireBeforeTheScriptsSeeIt) {
  UseMode(Mode(Loop("L",
                    "ONMESSAGE FIREPRESSED DO ADD 1 TO A ENDRESPONSE\n"
                    "ONMESSAGE SWAPPRESSED DO ADD 1 TO B ENDRESPONSE")));
  GameLogicTask& task = Make();
  Send(MSG_RESTART_LEVEL);
  world.SetInt(kGameValuePaused, 1);
  Send(MSG_INPUT_FIRE_RELEASED, 0);
  Send(MSG_INPUT_SWAP_RELEASED, 0);
  EXPECT_EQ(task.GetSides().sides[0].variables[0], 0);
  EXPECT_EQ(task.GetSides().sides[0].variables[1], 1);
  world.SetInt(kGameValuePaused, 0);
  Send(MSG_INPUT_FIRE_RELEASED, 0);
  EXPECT_EQ(task.GetSides().sides[0].variables[0], 1);
}

TEST_F(GameLogicTest, TitleLettersScoreOnceEachAndFiveStartTheBonusMode) {
  world.SetInt(GameLogicTask::kGameValueWordScore, 2500);
  GameLogicTask& task = Make();
  world.messages.Clear();
  auto collect = [&](int side, int letter) {
    Send(MSG_COLLECT_TITLE_LETTER, side, MessageDataFromInt(letter));
    world.Step(kFrameMs);
  };
  collect(0, 2);
  EXPECT_TRUE(task.HasTitleLetter(0, 2));
  EXPECT_EQ(world.messages.Count(16023), 1);
  ASSERT_EQ(world.messages.Count(MSG_HUD_SHOW_TITLE_LETTER), 1);
  EXPECT_EQ(world.messages.Of(MSG_HUD_SHOW_TITLE_LETTER)[0].DataInt(), 2);
  // The same letter again: nothing at all.
  collect(0, 2);
  EXPECT_EQ(world.messages.Count(16023), 1);
  EXPECT_EQ(world.messages.Count(MSG_HUD_SHOW_TITLE_LETTER), 1);
  // Letters out of range and the other side's letters are apart.
  collect(0, 5);
  collect(0, -1);
  collect(1, 2);
  EXPECT_EQ(world.messages.Count(16023), 2);
  EXPECT_FALSE(task.HasTitleLetter(0, 4));
  // The whole word: the letters reset, the bonus mode starts and the word
  // scores.
  for (int letter : {0, 1, 3, 4}) collect(0, letter);
  EXPECT_EQ(world.messages.Count(16023), 6);
  for (int letter = 0; letter < GameLogicTask::kTitleLetters; ++letter)
    EXPECT_FALSE(task.HasTitleLetter(0, letter));
  EXPECT_EQ(world.messages.Of(MSG_HUD_RESET_TITLE_LETTERS).back().param, 0);
  EXPECT_EQ(LinesStartingWith(calls, "havoc"), Journal{"havoc Start 0"});
  EXPECT_TRUE(task.IsInHavocMode(0));
  ASSERT_EQ(world.messages.Count(MSG_ADD_SCORE), 1);
  EXPECT_EQ(world.messages.Of(MSG_ADD_SCORE)[0].param, 0);
  EXPECT_EQ(world.messages.Of(MSG_ADD_SCORE)[0].DataInt(), 2500);
  // In the bonus mode no letter counts.
  collect(0, 1);
  EXPECT_EQ(world.messages.Count(16023), 6);
  // Game type 1 collects nothing.
  world.SetInt(GameLogicTask::kGameValueGameType, 1);
  collect(1, 0);
  EXPECT_FALSE(task.HasTitleLetter(1, 0));
}

TEST_F(GameLogicTest, TheBonusModesLockTheDividerWhileEitherSideIsInIt) {
  GameLogicTask& task = Make();
  int sides = -1;
  auto modeSides = [&] {
    Send(MSG_GET_HAVOC_MODE_SIDES, 0, &sides);
    return sides;
  };
  Send(MSG_START_HAVOC_MODE, 1);
  world.Step(kFrameMs);  // its MSG_HAVOC_MODE_START arrives
  EXPECT_EQ(modeSides(), 2);
  Send(MSG_START_HAVOC_MODE, 0);
  world.Step(kFrameMs);
  EXPECT_EQ(modeSides(), 3);
  auto* side1 = static_cast<StandInHavocMode*>(task.GetHavocMode(1));
  auto* side0 = static_cast<StandInHavocMode*>(task.GetHavocMode(0));
  ASSERT_NE(side1, nullptr);
  ASSERT_NE(side0, nullptr);
  side1->End();
  EXPECT_EQ(modeSides(), 1);
  side0->End();
  EXPECT_EQ(modeSides(), 0);
  // Locked when the first side started, released when the last ended.
  EXPECT_EQ(LinesStartingWith(calls, "divider"), (Journal{"divider Lock 1", "divider Lock 0"}));
}

// The bonus mode's view against the real controller: it announces itself,
// and killing it at the end of the round ends it once.
TEST_F(GameLogicTest, StartsAndEndsTheRealBonusModeThroughItsView) {
  ScopedEntityCreator real(HavocModeEntity::kTypeId, realHavocMode);
  GameLogicTask& task = Make();
  Send(MSG_START_HAVOC_MODE, 1);
  auto* mode = dynamic_cast<HavocModeEntity*>(task.GetHavocMode(1));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->GetSide(), 1);
  world.Step(kFrameMs);
  EXPECT_EQ(LinesStartingWith(calls, "divider"), Journal{"divider Lock 1"});
  P event = Event(1);
  Send(MSG_GME_GAME_OVER, 1, &event);
  EXPECT_TRUE(mode->HasEnded());
  EXPECT_FALSE(task.IsInHavocMode(1));
  EXPECT_EQ(LinesStartingWith(calls, "divider"),
            (Journal{"divider Lock 1", "divider Lock 0", "divider Lock 1"}));
  EXPECT_EQ(world.messages.Count(MSG_HAVOC_MODE_END), 1);
}

TEST_F(GameLogicTest, BackdropsCycleForwardAndWithShiftBackward) {
  g_BackdropIndex = 0;
  GameLogicTask& task = Make();
  const int32_t first = task.GetBackdropInstance();
  EXPECT_EQ(world.graphics.Get(first).resourceId, 0x20A0001u);
  world.answers.Answer(MSG_INPUT_GET_KEY_STATE, 42, uint8_t{1});
  Send(MSG_DEBUG_NEXT_BACKDROP);
  EXPECT_EQ(g_BackdropIndex, 12);
  EXPECT_FALSE(world.graphics.IsLive(first));
  EXPECT_EQ(world.graphics.Get(task.GetBackdropInstance()).resourceId, 0x20A000Du);
  EXPECT_EQ(world.graphics.LiveHandlesOf(0x20A0001).size(), 0u);
  world.answers.Answer(MSG_INPUT_GET_KEY_STATE, 42, uint8_t{0});
  Send(MSG_DEBUG_NEXT_BACKDROP);
  EXPECT_EQ(g_BackdropIndex, 0);
  EXPECT_EQ(world.graphics.Get(task.GetBackdropInstance()).resourceId, 0x20A0001u);
  // A script's backdrop: BACKDROP4 is index 3, with its lava drops; one
  // outside the table changes nothing.
  P event = Event(0);
  event.ints[P::kBackdrop] = 3;
  Send(MSG_GME_SET_BACKDROP, 0, &event);
  EXPECT_EQ(g_BackdropIndex, 3);
  EXPECT_EQ(GetThemeValue(kThemeDroplet), 0x202001Fu);
  const int32_t third = task.GetBackdropInstance();
  ZuvLogCapture log;
  event.ints[P::kBackdrop] = 13;
  Send(MSG_GME_SET_BACKDROP, 0, &event);
  EXPECT_EQ(g_BackdropIndex, 3);
  EXPECT_EQ(task.GetBackdropInstance(), third);
  EXPECT_NE(log.Text().find("*** Backdrop 13 does not exist"), std::string::npos);
  EXPECT_EQ(world.messages.Count(26004), 4);
  EXPECT_EQ(world.graphics.LiveCount(), 1u);
}

// The round's end by game type: what is sent at once and which wipe
// request the 4000 ms timer makes.
TEST_F(GameLogicTest, TheEndOfARoundAsksForTheWipeOfItsGameType) {
  struct Case {
    int gameType;
    int message;  // GAMEOVER, WINCONDITION or LOSECONDITION
    int side;
    int wipe;
    int completion;
  } cases[] = {
      {1, MSG_GME_GAME_OVER, 0, MSG_WIPE_THEN_SEND, 26061},
      {1, MSG_GME_WIN_CONDITION, 1, MSG_WIPE_THEN_SEND, 26056},
      {0, MSG_GME_GAME_OVER, 0, MSG_WIPE_THEN_SEND, 26060},
      {3, MSG_GME_LOSE_CONDITION, 0, MSG_WIPE_THEN_SEND, 26060},
      {1, MSG_GME_LOSE_CONDITION, 0, MSG_WIPE_WORD_THEN_SEND, MSG_GME_RESTART_ROUND},
      {0, MSG_GME_LOSE_CONDITION, 0, MSG_WIPE_THEN_SEND, 26060},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gameType) + " " + std::to_string(c.message));
    world.SetInt(GameLogicTask::kGameValueGameType, c.gameType);
    world.SetInt(1000205, 0);
    GameLogicTask& task = Make();
    Send(MSG_START_HAVOC_MODE, 0);
    world.Step(kFrameMs);
    world.messages.Clear();
    calls.clear();
    P event = Event(c.side);
    Send(c.message, c.side, &event);
    const std::vector<int> atOnce = world.messages.Ids();
    auto sent = [&](int id) { return std::find(atOnce.begin(), atOnce.end(), id) != atOnce.end(); };
    EXPECT_EQ(sent(MSG_GME_CLEAR_PROJECTILES), c.message != MSG_GME_GAME_OVER);
    EXPECT_TRUE(sent(MSG_FE_BLOCK_INPUT));
    if (c.message == MSG_GME_WIN_CONDITION) {
      // Pop-up texts and their graphics go first, and the panel of the
      // side that lost dims.
      EXPECT_EQ(world.messages.Of(MSG_KILL_ENTITIES_OF_TYPE).size(), 2u);
      EXPECT_TRUE(sent(c.side == 1 ? 26019 : 26020));
    }
    if (c.message != MSG_GME_LOSE_CONDITION) {
      // The bonus mode is over and the divider held shut.
      EXPECT_EQ(LinesStartingWith(calls, "havoc End").size(), 1u);
      EXPECT_EQ(LinesStartingWith(calls, "divider Lock").back(), "divider Lock 1");
      EXPECT_FALSE(task.IsInHavocMode(0));
    }
    EXPECT_EQ(Int(1000205), c.gameType == 1 && c.message != MSG_GME_LOSE_CONDITION ? 1 : 0);
    world.Run(kRoundEndFrames - 2, kFrameMs);
    EXPECT_EQ(world.messages.Count(c.wipe), 0) << "before 4000 ms";
    world.Run(2, kFrameMs);
    ASSERT_EQ(world.messages.Count(c.wipe), 1);
    EXPECT_EQ(world.messages.Of(c.wipe)[0].param, c.completion);
    // The next case starts from nothing.
    Send(MSG_DELETE_TASK, 0, &task);
    Send(MSG_DELETE_ALL_ENTITIES);
  }
}

// A tournament (game type 2) ends on the game-over display, whatever ends
// its round, and the display then asks for the high-score entry (15020)
// after the game's clean-up; nothing covers the screen for the title.
TEST_F(GameLogicTest, ATournamentEndsOnTheGameOverDisplayWhichAsksForTheHighScoreEntry) {
  for (int message : {MSG_GME_GAME_OVER, MSG_GME_WIN_CONDITION, MSG_GME_LOSE_CONDITION}) {
    SCOPED_TRACE(message);
    world.SetInt(GameLogicTask::kGameValueGameType, kGameTypeTournament);
    Make();
    world.Step(kFrameMs);
    world.messages.Clear();
    P event = Event(2);
    Send(message, 2, &event);
    EXPECT_EQ(world.messages.Count(MSG_FE_BLOCK_INPUT), 1);
    EXPECT_EQ(world.CountOf(GameOverEntity::kTypeId), 1u);
    // A second end while the display runs shows no second one.
    Send(message, 2, &event);
    EXPECT_EQ(world.CountOf(GameOverEntity::kTypeId), 1u);
    world.Run(GameOverEntity::kShowMs / kFrameMs + 2, kFrameMs);
    EXPECT_EQ(world.messages.Count(MSG_WIPE_THEN_SEND), 0);
    EXPECT_EQ(world.messages.Count(MSG_WIPE_WORD_THEN_SEND), 0);
    EXPECT_EQ(world.messages.Count(26060), 0);
    const std::vector<int> ids = world.messages.Ids();
    const auto cleanup = std::find(ids.begin(), ids.end(), MSG_END_OF_GAME_CLEANUP);
    ASSERT_NE(cleanup, ids.end());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 15020), 1);
    EXPECT_NE(std::find(cleanup, ids.end(), 15020), ids.end()) << "the entry after the clean-up";
    // The clean-up sent the game's tasks away: the task has gone.
    GameRoot::TaskIterator it;
    EXPECT_FALSE(world.root().FindFirstTask(it, GameLogicTask::kTypeId));
    Send(MSG_DELETE_ALL_ENTITIES);
  }
}

// Matches of three rounds (game type 3): after each round the winner's
// wins show, and either the next round comes or the match is decided.
TEST_F(GameLogicTest, AMatchOfThreeRoundsIsDecidedByTheWinsLeft) {
  struct Case {
    int w0, w1;  // before the round
    int winner;
    bool decided;
    int match0, match1;
  } cases[] = {
      {0, 0, 0, false, 0, 0},  // (1, 0): 0 + 3 - 1 = 2 is not below 1
      {1, 0, 0, true, 1, 0},   // (2, 0): 0 + 3 - 2 = 1 is below 2
      {1, 0, 1, false, 0, 0},  // (1, 1): 1 + 3 - 2 = 2 is not below 1
      {1, 1, 1, true, 0, 1},   // (1, 2)
  };
  world.SetInt(GameLogicTask::kGameValueGameType, 3);
  world.SetInt(GameLogicTask::kGameValueRounds, 3);
  world.SetText(3000058, "Round over");
  GameLogicTask& task = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w0) + "-" + std::to_string(c.w1) + " won by " +
                 std::to_string(c.winner));
    world.SetInt(GameLogicTask::kGameValueRoundWins0, c.w0);
    world.SetInt(GameLogicTask::kGameValueRoundWins1, c.w1);
    world.SetInt(GameLogicTask::kGameValueMatchWins0, 0);
    world.SetInt(GameLogicTask::kGameValueMatchWins1, 0);
    world.messages.Clear();
    P event = Event(c.winner);
    Send(MSG_GME_GAME_OVER, c.winner, &event);
    const int w0 = c.w0 + (c.winner == 0 ? 1 : 0);
    const int w1 = c.w1 + (c.winner == 1 ? 1 : 0);
    EXPECT_EQ(Int(GameLogicTask::kGameValueRoundWins0), w0);
    EXPECT_EQ(Int(GameLogicTask::kGameValueRoundWins1), w1);
    const auto wins = world.messages.Of(MSG_HUD_SET_WINS);
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_EQ(wins[0].param, 0);
    EXPECT_EQ(wins[0].DataInt(), w0);
    EXPECT_EQ(wins[1].param, 1);
    EXPECT_EQ(wins[1].DataInt(), w1);
    EXPECT_EQ(Int(GameLogicTask::kGameValueMatchWins0), c.match0);
    EXPECT_EQ(Int(GameLogicTask::kGameValueMatchWins1), c.match1);
    // The round's result text for the winner.
    const auto texts = world.messages.Of(MSG_GME_CREATE_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    const P* text = texts[0].Data<P>();
    EXPECT_STREQ(text->text.GetText(), "Round over");
    EXPECT_EQ(text->ints[P::kSide], c.winner);
    EXPECT_EQ(text->ints[P::kJustify], 2);
    EXPECT_EQ(text->vectors[P::kScale2].x, 1.25f);
    EXPECT_EQ(text->vectors[P::kLifetime].w, 3.6f);
    EXPECT_GE(text->ints[P::kInAnimation], 1);
    EXPECT_LE(text->ints[P::kOutAnimation], 9);
    world.Run(kRoundEndFrames, kFrameMs);
    if (c.decided) {
      ASSERT_EQ(world.messages.Count(MSG_WIPE_THEN_SEND), 1);
      EXPECT_EQ(world.messages.Of(MSG_WIPE_THEN_SEND)[0].param, 26059);
      EXPECT_EQ(world.messages.Count(MSG_WIPE_WORD_THEN_SEND), 0);
    } else {
      ASSERT_EQ(world.messages.Count(MSG_WIPE_WORD_THEN_SEND), 1);
      EXPECT_EQ(world.messages.Of(MSG_WIPE_WORD_THEN_SEND)[0].param, MSG_GME_RESTART_ROUND);
      EXPECT_EQ(world.messages.Count(MSG_WIPE_THEN_SEND), 0);
    }
  }
  EXPECT_TRUE(task.IsActive());
}

TEST_F(GameLogicTest, ARestartSendsItsMessagesInOrder) {
  world.SetInt(GameLogicTask::kGameValueGameType, 3);
  world.SetText(3100130, "Round");
  GameLogicTask& task = Make();
  // Make() zeroes the wins; the round that was played gave side 0 one.
  world.SetInt(GameLogicTask::kGameValueRoundWins0, 1);
  world.messages.Clear();
  calls.clear();
  ZuvLogCapture log;
  Send(MSG_GME_RESTART_ROUND);
  EXPECT_NE(log.Text().find("MSG_GME_RESTART_ROUND handled in Gamelogic\n"), std::string::npos);
  const std::set<int> ofTheRestart = {MSG_KILL_ENTITIES_OF_TYPE, MSG_GME_CLEAR_PROJECTILES,
                                      MSG_FE_BLOCK_INPUT,        26004,
                                      MSG_RESTART_LEVEL,         23023,
                                      MSG_GME_CREATE_TEXT,       MSG_END_OF_ROUND};
  std::vector<int> ids;
  std::vector<int> killed;
  for (const RecordedMessage& m : world.messages.All()) {
    if (ofTheRestart.count(m.id)) ids.push_back(m.id);
    if (m.id == MSG_KILL_ENTITIES_OF_TYPE) killed.push_back(m.param);
  }
  EXPECT_EQ(ids, (std::vector<int>{MSG_KILL_ENTITIES_OF_TYPE, MSG_KILL_ENTITIES_OF_TYPE,
                                   MSG_KILL_ENTITIES_OF_TYPE, MSG_GME_CLEAR_PROJECTILES,
                                   MSG_FE_BLOCK_INPUT, 26004, MSG_RESTART_LEVEL, 23023,
                                   MSG_GME_CREATE_TEXT, MSG_END_OF_ROUND}));
  EXPECT_EQ(killed, (std::vector<int>{1152, 1323, 1666}));
  // The restart level resets the block scale before the mode is selected.
  EXPECT_EQ(world.messages.Count(MSG_GME_SET_BLOCK_Y_SCALE), 1);
  EXPECT_EQ(world.messages.Of(MSG_GME_SET_BLOCK_Y_SCALE)[0].data != nullptr, true);
  EXPECT_EQ(LinesStartingWith(calls, "divider"), Journal{"divider Lock 0"});
  const P* text = world.messages.Of(MSG_GME_CREATE_TEXT)[0].Data<P>();
  EXPECT_STREQ(text->text.GetText(), "Round 2");
  EXPECT_EQ(text->ints[P::kSide], 2);
  EXPECT_EQ(text->vectors[P::kPosition].w, 1.0f);
  EXPECT_FALSE(task.HaveScriptsRun());
}

// The script timers of both sides (made by the Game Mode Event Task) go on
// a new level, a restart and the end of the game.
TEST_F(GameLogicTest, ScriptTimersGoWhenTheLevelStartsAgain) {
  world.root().SendMessage(MSG_CREATE_TASK, GameModeEventTask::kTypeId, nullptr);
  UseMode(Mode(Loop("Start",
                    "SETPARAMETER MESSAGE_ID TIMER2 SETPARAMETER INTERVAL 200\n"
                    "SETPARAMETER REPEAT TRUE SENDMESSAGE CREATETIMER GOTOLOOP Idle") +
               Loop("Idle", "ONMESSAGE TIMER2 DO ADD 1 TO A ENDRESPONSE")));
  GameLogicTask& task = Make();
  Send(MSG_RESTART_LEVEL);
  GameModeSideContext* sides = task.GetSides().sides;
  ASSERT_GE(sides[0].timerHandles[1], 0);
  ASSERT_GE(sides[1].timerHandles[1], 0);
  EXPECT_EQ(world.timers().GetActiveCount(), 2);
  world.Run(10, kFrameMs);
  EXPECT_EQ(sides[0].variables[0], 2);
  EXPECT_EQ(sides[1].variables[0], 2);
  // A new level: the old timers go, and the programs start again with new
  // ones.
  const char* path = "C:\\level.gzl";
  world.messages.Clear();
  Send(MSG_START_LEVEL_FILE, 0, const_cast<char*>(path));
  EXPECT_EQ(world.timers().GetActiveCount(), 2);
  EXPECT_EQ(world.messages.Count(MSG_REMOVE_TIMER), 2);
  ASSERT_EQ(world.messages.Count(MSG_LAND_LOAD_FILE), 1);
  EXPECT_EQ(world.messages.Of(MSG_LAND_LOAD_FILE)[0].data, path);
  // The end of the game: every timer goes and the task asks to be deleted.
  ZuvLogCapture log;
  Send(MSG_GAME_TASKS_GO_AWAY);
  EXPECT_EQ(world.timers().GetActiveCount(), 0);
  EXPECT_EQ(sides[0].timerHandles[1], -1);
  EXPECT_FALSE(task.IsActive());
  EXPECT_NE(log.Text().find("Game Logic Task posting to go away \n"), std::string::npos);
  world.Step(kFrameMs);
  GameRoot::TaskIterator it;
  EXPECT_FALSE(world.root().FindFirstTask(it, GameLogicTask::kTypeId));
}

TEST_F(GameLogicTest, AModeSelectionPutsTheRoundsSwitchesBack) {
  UseMode(Mode(Loop("L", "ADD 1 TO A")));
  world.SetFloat(2000005, -150.0f);
  GameLogicTask& task = Make();
  StarEntity::SetCollectionEnabled(false);
  LandBlockEntity::SetTidePerBlock(3.0f);
  g_PlayFieldSquash = 0.5f;
  world.root().SendMessage(MSG_CREATE_TASK, GameModeEventTask::kTypeId, nullptr);
  Send(MSG_RESTART_LEVEL);
  EXPECT_TRUE(StarEntity::IsCollectionEnabled());
  EXPECT_EQ(LandBlockEntity::GetTidePerBlock(), 0.0f);
  EXPECT_EQ(g_PlayFieldSquash, 1.0f);
  EXPECT_EQ(g_BlockBaseline, 200.0f);
  float lowest = 0.0f;
  EXPECT_TRUE(world.store.GetFloat(2000009, &lowest));
  EXPECT_EQ(lowest, -150.0f);
  // The program was reset and ran once.
  EXPECT_EQ(task.GetSides().sides[0].variables[0], 1);
}

TEST_F(GameLogicTest, ScriptRequestsOfWeaponsModesAndBriefings) {
  Make();
  P event = Event(0);
  event.text = "Next";
  Send(MSG_GME_SET_NEXT_GAME_MODE, 0, &event);
  ZString* next = nullptr;
  ASSERT_TRUE(world.store.GetString(GameLogicTask::kGameValueNextMode, &next));
  EXPECT_STREQ(next->GetText(), "Next");
  Send(MSG_GME_START_BRIEFING);
  Send(MSG_GME_END_BRIEFING);
  EXPECT_EQ(world.messages.Count(26027), 1);
  EXPECT_EQ(world.messages.Count(15074), 1);
  // A weapon list from a file (14503) and from the levels folder (23127; a
  // file that is not there empties the list).
  Send(MSG_LOAD_WEAPON_LIST_FILE, 0, const_cast<char*>("C:\\missing.gzw"));
  EXPECT_TRUE(world.weapons().GetEntries().empty());
  EXPECT_EQ(world.messages.Count(26017), 1);
  world.weapons().FillRandom(3);
  event.text = "missing.gzw";
  Send(MSG_GME_LOAD_WEAPON_LIST, 0, &event);
  EXPECT_TRUE(world.weapons().GetEntries().empty());
}

TEST_F(GameLogicTest, EachPlayingCharacterLoadsItsBanks) {
  struct Slot {
    int playing;
    int character;
  };
  struct Case {
    Slot slots[4];
    int allBanks;
    std::vector<std::string> loads;
    std::vector<std::string> unloads;
  } cases[] = {
      // 1205 keeps the code before it; slot 2 does not play.
      {{{1, 1201}, {1, 1205}, {0, 1208}, {1, 1208}},
       1,
       {"audio\\GrubSome.aud", "audio\\GrubAll.aud", "audio\\GrubSome.aud", "audio\\GrubAll.aud",
        "audio\\GoteSome.aud", "audio\\GoteAll.aud"},
       {"audio\\GrubSome.aud", "audio\\GrubAll.aud", "audio\\GrubSome.aud", "audio\\GrubAll.aud",
        "audio\\GoteSome.aud", "audio\\GoteAll.aud", "audio\\GoteSome.aud", "audio\\GoteAll.aud"}},
      // A first character without a code loads nothing (no "audio\Some.aud").
      {{{1, 1203}, {1, 1208}, {0, 0}, {0, 0}},
       0,
       {"audio\\GoteSome.aud"},
       {"audio\\GoteSome.aud", "audio\\GoteAll.aud", "audio\\GoteSome.aud", "audio\\GoteAll.aud",
        "audio\\GoteSome.aud", "audio\\GoteAll.aud"}},
  };
  for (const Case& c : cases) {
    for (int slot = 0; slot < 4; ++slot) {
      world.SetInt(1000005 + slot, c.slots[slot].playing);
      world.SetInt(5000021 + slot, c.slots[slot].character);
    }
    world.SetInt(1000201, c.allBanks);
    world.audio.ClearCalls();
    GameLogicTask& task = Make();
    auto operations = [&](const std::string& operation) {
      std::vector<std::string> banks;
      for (const std::string& call : world.audio.Calls()) {
        if (call.rfind(operation + " ", 0) != 0) continue;
        banks.push_back(
            call.substr(operation.size() + 1, call.find(" -> ") - operation.size() - 1));
      }
      return banks;
    };
    EXPECT_EQ(operations("LoadBank"), c.loads);
    EXPECT_TRUE(operations("UnloadBank").empty());
    Send(MSG_DELETE_TASK, 0, &task);
    EXPECT_EQ(operations("UnloadBank"), c.unloads);
  }
}

}  // namespace

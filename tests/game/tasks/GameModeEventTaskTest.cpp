// The Game Mode Event Task in the test world, with stand-ins for the pop-up
// graphics and their scores and the real text entity: texts, icons and
// scores shifted to the sender's half, the script timers of a side with
// their slots, the block scale and baseline, the water height, the game
// mode's switches and values, the boat's position and the weapon list.
#include <gtest/gtest.h>

#include <string>

#include "GameTestWorld.h"
#include "StandInEntities.h"
#include "StandInFloatingGraphic.h"
#include "StandInScore.h"
#include "ZuvLogCapture.h"
#include "app/GameSwitches.h"
#include "entities/EntityRef.h"
#include "entities/FloatingGraphicEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/PlayField.h"
#include "entities/ScoreEntity.h"
#include "entities/StarEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameModeEventTask.h"
#include "tasks/GameModeSides.h"
#include "tasks/TimerTask.h"
#include "tasks/WeaponList.h"

namespace {

using P = GameModeEventParams;

// TIMER3's message; a side's handle for it is kept in timerHandles[2], as the timer tests below
// check.
constexpr int kTimer3 = 23102;

class GameModeEventTaskTest : public GameWorldTest {
 protected:
  // The families' creators are read before standIns.Use registers the StandIn classes under the
  // same type ids, so realPopUp and realScore still hold the originals that the real-class test
  // puts back.
  void SetUp() override {
    realPopUp = EntityRegistry::GetCreator(StandInFloatingGraphic::kTypeId);
    realScore = EntityRegistry::GetCreator(StandInScore::kFloatingTypeId);
    standIns.Use<StandInFloatingGraphic>(
        {StandInFloatingGraphic::kTypeId, StandInFloatingGraphic::kCheatTypeId});
    standIns.Use<StandInScore>({StandInScore::kTypeId, StandInScore::kFloatingTypeId});
    world.root().SendMessage(MSG_CREATE_TASK, GameModeEventTask::kTypeId, nullptr);
    // Only these two message ids keep a copy of their data, so the water-level float and the
    // boat's ZVector3 can still be read after the send returns; the final Clear leaves each test
    // starting from an empty message log.
    world.messages.Keep<float>(MSG_SET_WATER_LEVEL);
    world.messages.Keep<ZVector3>(14408);
    world.messages.Clear();
  }
  // The task writes into params during the send, so callers read the shifted POSITION back from
  // the same block afterwards.
  void Send(int id, P& params, int param = 0) { world.root().SendMessage(id, param, &params); }
  // The last pop-up made.
  StandInFloatingGraphic* LastPopUp(int type = StandInFloatingGraphic::kTypeId) {
    // Entities come back in creation order, so back() is the newest; an empty list gives nullptr
    // and lets callers assert on it.
    const auto popUps = world.EntitiesOf(type);
    return popUps.empty() ? nullptr : static_cast<StandInFloatingGraphic*>(popUps.back());
  }

  Journal calls;
  StandInScope standIns{&calls};
  // The families' own creators.
  EntityCreator realPopUp = nullptr;
  EntityCreator realScore = nullptr;
};

TEST_F(GameModeEventTaskTest, TextsIconsAndScoresShiftToTheSendersHalf) {
  // Side 0 moves x to -160 and side 1 to +160, while sides 2 and 3 leave the starting 0; icons
  // carry nothing, and the other pop-ups carry a text or score entity.
  struct Case {
    int message;
    int side;
    float x;  // the sender's POSITION x afterwards
    int popUpType;
    int carried;  // the carried entity's type, 0 for none
  } cases[] = {
      {MSG_GME_CREATE_TEXT, 0, -160.0f, 1152, 1666},
      {MSG_GME_CREATE_TEXT, 1, 160.0f, 1152, 1666},
      {MSG_GME_CREATE_TEXT, 2, 0.0f, 1152, 1666},
      {MSG_GME_CREATE_POPUP_TEXT, 0, -160.0f, 1159, 1124},
      {MSG_GME_CREATE_ICON, 1, 160.0f, 1152, 0},
      {MSG_GME_CREATE_ICON, 3, 0.0f, 1152, 0},
      {MSG_GME_CREATE_SCORE, 0, -160.0f, 1152, 1323},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + " side " + std::to_string(c.side));
    P params;
    params.ints[P::kSide] = c.side;
    params.ints[P::kJustify] = 2;
    params.vectors[P::kPosition] = ZVector4(0.0f, 50.0f, 0.0f, 1.0f);
    params.text = "Hello";
    Send(c.message, params);
    EXPECT_EQ(params.vectors[P::kPosition].x, c.x);
    StandInFloatingGraphic* popUp = LastPopUp(c.popUpType);
    ASSERT_NE(popUp, nullptr);
    ASSERT_TRUE(popUp->configured);
    EXPECT_EQ(popUp->params.vectors[P::kPosition].x, c.x);
    BaseEntity* carried = popUp->attached.Get();
    if (c.carried == 0) {
      EXPECT_EQ(carried, nullptr);
      continue;
    }
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->GetTypeId(), c.carried);
    // The carried entity sits at (-1000, 0, 0) whatever the side, while only the pop-up is moved.
    EXPECT_EQ(carried->GetPosition(), ZVector3(-1000.0f, 0.0f, 0.0f));
    // A text takes font 1 and letter spacing 1, and its alignment is copied from kJustify (2
    // here).
    if (auto* text = dynamic_cast<TextEntity*>(carried)) {
      EXPECT_EQ(text->GetText(), "Hello");
      EXPECT_EQ(text->GetFont(), 1);
      EXPECT_EQ(text->GetAlignment(), 2);
      EXPECT_EQ(text->GetLetterSpacing(), 1.0f);
    }
  }
}

TEST_F(GameModeEventTaskTest, AScoreShowsAtMostSevenNines) {
  struct Case {
    int32_t score;
    // Anything above 9999999 is capped, and -5 is capped too rather than shown as 0 or negative.
    uint32_t shown;
  } cases[] = {{12345678, 9999999}, {9999999, 9999999}, {250, 250}, {0, 0}, {-5, 9999999}};
  for (const Case& c : cases) {
    calls.clear();
    P params;
    params.ints[P::kScore] = c.score;
    // Only the low byte reaches SetDigitCount: 0x105 gives 5.
    params.ints[P::kDigits] = 0x105;
    Send(MSG_GME_CREATE_SCORE, params);
    EXPECT_EQ(LinesStartingWith(calls, "score"),
              (Journal{"score SetScore " + std::to_string(c.shown), "score ForceRedraw",
                       "score SetScale 0.1 0.1 0.1", "score SetDigitCount 5"}))
        << c.score;
  }
}

// The views against the real classes: a score pop-up of the HUD's score
// display carried by the real pop-up.
TEST_F(GameModeEventTaskTest, DrivesTheRealPopUpAndScoreThroughTheirViews) {
  // For this test only, the real pop-up and score classes are put back under their ids, so the
  // task's calls reach the real views.
  ScopedEntityCreator realPopUps(FloatingGraphicEntity::kTypeId, realPopUp);
  ScopedEntityCreator realScores(ScoreEntity::kFloatingTypeId, realScore);
  P params;
  params.ints[P::kSide] = 1;
  params.ints[P::kScore] = 12345678;
  params.ints[P::kDigits] = 5;
  params.vectors[P::kLifetime] = ZVector4(1.0f, 2.0f, 3.0f, 4.0f);
  Send(MSG_GME_CREATE_SCORE, params);
  const auto popUps = world.EntitiesOf(FloatingGraphicEntity::kTypeId);
  ASSERT_EQ(popUps.size(), 1u);
  auto* popUp = dynamic_cast<FloatingGraphicEntity*>(popUps[0]);
  ASSERT_NE(popUp, nullptr);
  auto* score = dynamic_cast<ScoreEntity*>(popUp->GetAttached());
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->GetTypeId(), ScoreEntity::kFloatingTypeId);
  // Target and shown value are both already 9999999, so the three frames below leave the digits as
  // they are rather than counting up.
  EXPECT_EQ(score->GetTarget(), 9999999u);
  EXPECT_EQ(score->GetShown(), 9999999u);
  EXPECT_EQ(score->GetDigitCount(), 5);
  EXPECT_EQ(score->GetScale(), ZVector3(0.1f, 0.1f, 0.1f));
  // Drawn at once, without counting up.
  const EntityRef kept(score);
  world.Run(3, 40);
  ASSERT_TRUE(kept);
  EXPECT_STREQ(score->GetText(), "9999999");
}

TEST_F(GameModeEventTaskTest, ScriptTimersKeepOneTimerPerSlotOfTheSendersSide) {
  GameModeSides sides;
  P& block = sides.sides[1].params;
  block.ints[P::kMessageId] = kTimer3;
  block.ints[P::kInterval] = 200;
  block.ints[P::kRepeat] = 1;
  block.ints[P::kSide] = 1;
  // The third argument is the side, and it becomes the repeating timer's message param (1 here).
  Send(MSG_GME_CREATE_TIMER, block, 1);
  const int32_t first = sides.sides[1].timerHandles[2];
  EXPECT_GE(first, 0);
  Send(MSG_GME_CREATE_TIMER, block, 1);
  const int32_t second = sides.sides[1].timerHandles[2];
  EXPECT_GE(second, 0);
  EXPECT_NE(second, first);
  // A second CREATETIMER on a used slot replaces its timer instead of adding one: the handle
  // changes, one timer stays active, and side 0's slot stays -1.
  EXPECT_EQ(world.timers().GetActiveCount(), 1);
  EXPECT_EQ(sides.sides[0].timerHandles[2], -1);
  // It repeats with the side as param.
  world.Run(10, 40);
  // With an interval of 200 and kRepeat set, this run delivers TIMER3 twice.
  ASSERT_EQ(world.messages.Count(kTimer3), 2);
  EXPECT_EQ(world.messages.Of(kTimer3)[0].param, 1);
  // DELETETIMER removes it; on a free slot it asks to remove -1.
  Send(MSG_GME_DELETE_TIMER, block, 1);
  EXPECT_EQ(world.timers().GetActiveCount(), 0);
  EXPECT_EQ(sides.sides[1].timerHandles[2], -1);
  world.messages.Clear();
  // A delete on a slot already at -1 still sends MSG_REMOVE_TIMER, with -1 as its param.
  Send(MSG_GME_DELETE_TIMER, block, 1);
  ASSERT_EQ(world.messages.Count(MSG_REMOVE_TIMER), 1);
  EXPECT_EQ(world.messages.Of(MSG_REMOVE_TIMER)[0].param, -1);
}

TEST_F(GameModeEventTaskTest, TimerRequestsOutsideTheTenSlotsOrSidesAreIgnored) {
  GameModeSides sides;
  ZuvLogCapture log;
  // 23099 and 23110 sit just outside the ten timer messages, and -1 is far outside; each is
  // refused for both create and delete.
  for (int messageId : {23099, 23110, -1}) {
    P& block = sides.sides[0].params;
    block.ints[P::kMessageId] = messageId;
    block.ints[P::kInterval] = 100;
    Send(MSG_GME_CREATE_TIMER, block);
    Send(MSG_GME_DELETE_TIMER, block);
  }
  EXPECT_NE(
      log.Text().find("*** Script timer message 23110 is not one of TIMER1 to TIMER10 - ignored\n"),
      std::string::npos);
  // A block that belongs to no side (an entity's own).
  P own;
  own.ints[P::kMessageId] = kTimer3;
  own.ints[P::kInterval] = 100;
  // This block lies outside any GameModeSides, so the task finds no side for it and logs instead
  // of starting a timer.
  Send(MSG_GME_CREATE_TIMER, own);
  EXPECT_NE(log.Text().find("*** Script timer asked for without a side - ignored\n"),
            std::string::npos);
  EXPECT_EQ(world.timers().GetActiveCount(), 0);
  // A rejected request sends no MSG_REMOVE_TIMER, even for a delete.
  EXPECT_EQ(world.messages.Count(MSG_REMOVE_TIMER), 0);
  for (int32_t handle : sides.sides[0].timerHandles) EXPECT_EQ(handle, -1);
}

TEST_F(GameModeEventTaskTest, TheBlockScaleMovesTheBaselineAndTheWaterHeight) {
  P params;
  // Only the y of kScale1 counts: 0.5 sets the squash and moves the baseline from 200 to 260.
  params.vectors[P::kScale1] = ZVector4(1.0f, 0.5f, 1.0f, 1.0f);
  Send(MSG_GME_SET_BLOCK_Y_SCALE, params);
  EXPECT_EQ(g_PlayFieldSquash, 0.5f);
  EXPECT_EQ(g_BlockBaseline, 260.0f);
  // Height 100 at scale 0.5 about the baseline 260: 180.
  struct Case {
    // Sides 0 and 2 send code 1326 and side 1 sends 1327; sides 3 and -1 send nothing.
    int side;
    int code;  // 0: nothing sent
  } cases[] = {{0, 1326}, {2, 1326}, {1, 1327}, {3, 0}, {-1, 0}};
  for (const Case& c : cases) {
    world.messages.Clear();
    params.ints[P::kSide] = c.side;
    params.vectors[P::kPosition] = ZVector4(0.0f, 100.0f, 0.0f, 0.0f);
    Send(MSG_GME_CHANGE_WATER_HEIGHT, params);
    if (c.code == 0) {
      EXPECT_EQ(world.messages.Count(MSG_SET_WATER_LEVEL), 0) << c.side;
      continue;
    }
    ASSERT_EQ(world.messages.Count(MSG_SET_WATER_LEVEL), 1) << c.side;
    EXPECT_EQ(world.messages.Of(MSG_SET_WATER_LEVEL)[0].param, c.code);
    EXPECT_EQ(*world.messages.Of(MSG_SET_WATER_LEVEL)[0].Data<float>(), 180.0f);
  }
  // Setting the scale back to 1 returns the baseline to 200.
  params.vectors[P::kScale1].y = 1.0f;
  Send(MSG_GME_SET_BLOCK_Y_SCALE, params);
  EXPECT_EQ(g_BlockBaseline, 200.0f);
}

TEST_F(GameModeEventTaskTest, SwitchesGameValuesAndTheWeaponList) {
  P params;
  world.root().SendMessage(MSG_GME_ACTIVATE_SCORE, 0, nullptr);
  EXPECT_TRUE(g_ScoreActive);
  world.root().SendMessage(MSG_GME_DEACTIVATE_SCORE, 0, nullptr);
  EXPECT_FALSE(g_ScoreActive);
  world.root().SendMessage(MSG_GME_DONT_COLLECT_STARS, 0, nullptr);
  EXPECT_FALSE(StarEntity::IsCollectionEnabled());
  params.vectors[P::kGdFloat].x = 2.5f;
  // Message 23117 copies kGdFloat.x into the tide per block.
  Send(23117, params);
  EXPECT_EQ(LandBlockEntity::GetTidePerBlock(), 2.5f);
  // Game values (those that exist).
  float none = 0.0f;
  // The value is created first because only values that already exist in the store are written.
  world.store.SetValue(GameDataStore::kKindFloat, 2000003, false, &none);
  params.ints[P::kGameData] = 2000003;
  params.vectors[P::kGdFloat].x = 0.25f;
  Send(MSG_GME_SET_GD_FLOAT, params);
  float chance = 0.0f;
  ASSERT_TRUE(world.store.GetFloat(2000003, &chance));
  EXPECT_EQ(chance, 0.25f);
  params.ints[P::kGameData] = 5001108;
  params.ints[P::kGdInt] = 7;
  Send(MSG_GME_SET_GD_INT, params);
  int lives = 0;
  world.store.GetInt(5001108, &lives);
  EXPECT_EQ(lives, 7);
  // RANDOMWEAPONS: the count, held to 0-1000.
  ZuvLogCapture log;
  struct Case {
    int32_t asked;
    size_t made;
  } cases[] = {{5, 5}, {0, 0}, {5000000, 1000}, {-3, 0}};
  for (const Case& c : cases) {
    // The count is held to 0-1000: 5000000 makes 1000 entries and -3 makes none, but only the
    // too-large count is logged.
    params.ints[P::kNumWeapons] = c.asked;
    Send(MSG_GME_RANDOM_WEAPONS, params);
    EXPECT_EQ(world.weapons().GetEntries().size(), c.made) << c.asked;
  }
  EXPECT_NE(log.Text().find("*** RANDOMWEAPONS count 5000000 held to 0-1000\n"), std::string::npos);
}

TEST_F(GameModeEventTaskTest, ABoatMovesToTheScriptsXAndKeepsItsHeight) {
  // Player 1 answers at (50, -200, 3), and the boat must end up at the script's x with this y and
  // z.
  world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(50.0f, -200.0f, 3.0f));
  world.store.SetFloat(4000101, 0.0f);
  P params;
  params.ints[P::kPlayerNum] = 1;
  params.vectors[P::kPosition].x = 120.0f;
  Send(MSG_GME_SET_BOAT_POSITION, params);
  ASSERT_EQ(world.messages.Count(14408), 1);
  EXPECT_EQ(world.messages.Of(14408)[0].param, 1);
  // x comes from POSITION (120), while y and z keep the answered position.
  EXPECT_EQ(*world.messages.Of(14408)[0].Data<ZVector3>(), ZVector3(120.0f, -200.0f, 3.0f));
  float start = 0.0f;
  world.store.GetFloat(4000101, &start);
  // The new x is also written to game value 4000101.
  EXPECT_EQ(start, 120.0f);
  // A player index outside 0-3 moves whatever answers it and stores nothing.
  params.ints[P::kPlayerNum] = 7;
  // A player index of 7 still sends the move, so the count rises to 2.
  Send(MSG_GME_SET_BOAT_POSITION, params);
  EXPECT_EQ(world.messages.Count(14408), 2);
}

}  // namespace

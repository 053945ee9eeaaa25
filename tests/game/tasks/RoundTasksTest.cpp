// A round of the in-game tasks that are not the rules' own, run headless in
// the test world: the Water, Particle, Sealife and Weather tasks, one
// person's Player Task and the Hud Task, as the front end makes them, with
// stand-ins for the character, the boat, its bubbles and the HUD's displays
// (the waters and fish are the real ones). Some 300 frames of 20 ms with
// scripted control messages: the character moves and fires, the HUD shows
// the score and the lives, the water rises with a missile in its half,
// particles come and go, and the end of the game takes the game's tasks
// and every entity away; the Particle and Water tasks stay for the front
// end. The sanitizers see the whole round.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "GameTestWorld.h"
#include "StandInHud.h"
#include "StandInPlayer.h"
#include "app/GameSwitches.h"
#include "entities/ParticleParams.h"
#include "entities/WaterEntity.h"
#include "tasks/HudTask.h"
#include "tasks/ParticleTask.h"
#include "tasks/PlayerTask.h"
#include "tasks/SealifeTask.h"
#include "tasks/WaterTask.h"
#include "tasks/WeatherTask.h"

namespace {

constexpr int kFrames = 320;
constexpr int kFrameMs = 20;

class RoundTasksTest : public GameWorldTest {
 protected:
  void SetUp() override {
    UsePlayerStandIns(standIns);
    UseHudStandIns(standIns);
    SetPlayerValues(world.store, 0, 0, true, 1201);  // a person on slot 0
    world.SetFloat(2000007, 12.0f);  // a missile in its own half raises the water by 12
  }
  void Create(int typeId, void* data = nullptr) {
    world.root().SendMessage(MSG_CREATE_TASK, typeId, data);
  }
  template <class T>
  T* Find(int typeId) {
    GameRoot::TaskIterator it;
    return world.root().FindFirstTask(it, typeId) ? dynamic_cast<T*>(it.task) : nullptr;
  }

  Journal journal;
  StandInScope standIns{&journal};
};

TEST_F(RoundTasksTest, APlayersRoundRunsAndTheEndOfTheGameTakesItAway) {
  // The program's tasks, then the game's, as the front end makes them.
  Create(WaterTask::kTypeId);
  Create(ParticleTask::kTypeId);
  Create(PlayerTask::kTypeId, MessageDataFromInt(0));
  Create(HudTask::kTypeId);
  Create(SealifeTask::kTypeId);
  Create(WeatherTask::kTypeId);
  auto* player = Find<PlayerTask>(PlayerTask::kTypeId);
  auto* hud = Find<HudTask>(HudTask::kTypeId);
  auto* particles = Find<ParticleTask>(ParticleTask::kTypeId);
  ASSERT_TRUE(player && hud && particles && Find<WaterTask>(WaterTask::kTypeId));
  auto* character = dynamic_cast<StandInCharacter*>(player->GetCharacterEntity());
  ASSERT_NE(character, nullptr);
  EntityRef characterRef(character);
  auto* water = WaterEntity::FromGameValue(WaterEntity::kLeftWaterValue);
  ASSERT_NE(water, nullptr);
  EntityRef waterRef(water);
  g_ScoreActive = true;

  ParticleParams burst;
  burst.resourceId = 0x2040097;
  burst.count = 20;
  burst.lifetime = 0.5f;
  float targetBefore = 0.0f;
  // The script: frame -> what happens before it.
  const std::map<int, std::function<void()>> script = {
      {1, [&] { world.root().PostMessage(MSG_START_GAME, 0, nullptr); }},
      {10, [&] { world.root().PostMessage(MSG_INPUT_RIGHT_PRESSED, 0, nullptr); }},
      {60, [&] { world.root().PostMessage(MSG_INPUT_RIGHT_RELEASED, 0, nullptr); }},
      {80, [&] { world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr); }},
      {85, [&] { world.root().PostMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr); }},
      {100, [&] { world.root().PostMessage(MSG_ADD_SCORE, 0, MessageDataFromInt(250)); }},
      {120, [&] { world.root().PostMessage(24016, 0, MessageDataFromInt(2)); }},
      {140,
       [&] {
         targetBefore = water->GetTargetLevel();
         world.root().PostMessage(MSG_MISSILE_IN_WATER, WaterTask::kLeftCode,
                                  MessageDataFromInt(0));
       }},
      {160, [&] { world.root().SendMessage(MSG_SPAWN_PARTICLES, 0, &burst); }},
      {200,
       [&] {
         bool wasOn = true;
         world.root().SendMessage(MSG_REVERSE_CONTROLS_ON, 0, &wasOn);
       }},
      {210, [&] { world.root().PostMessage(MSG_INPUT_UP_PRESSED, 0, nullptr); }},
      {300, [&] { world.root().PostMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr); }},
  };
  int particlesSeen = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    auto step = script.find(frame);
    if (step != script.end()) step->second();
    world.Step(kFrameMs);
    if (frame == 170) particlesSeen = particles->CountInUse();
    if (frame == 299) {
      // Before the end: the character moved and fired, reversed up aims
      // down, and the HUD shows the score and the lives.
      EXPECT_EQ(character->CountCalls("MoveRight"), 50);
      EXPECT_EQ(character->CountCalls("OnFirePressed"), 1);
      EXPECT_EQ(character->CountCalls("OnFireReleased"), 1);
      EXPECT_GT(character->CountCalls("AimDown"), 80);
      EXPECT_EQ(character->CountCalls("AimUp"), 0);
      auto* score = dynamic_cast<StandInScore*>(hud->GetScore(0));
      auto* lives = dynamic_cast<StandInScore*>(hud->GetLivesCounter(0));
      ASSERT_TRUE(score && lives);
      EXPECT_EQ(score->score, 250u);
      EXPECT_EQ(lives->score, 2u);
      EXPECT_FLOAT_EQ(water->GetTargetLevel(), targetBefore + 12.0f);
      EXPECT_NE(player->GetBubble(PlayerTask::kBubbleReversed), nullptr);
      EXPECT_EQ(particles->CountInUse(), 0);  // gone after half a second
    }
  }
  EXPECT_EQ(particlesSeen, 20);

  // The end of the game: the game's tasks went, the program's stay; no
  // entity of the round is left, and what the tasks kept is not touched.
  EXPECT_EQ(Find<PlayerTask>(PlayerTask::kTypeId), nullptr);
  EXPECT_EQ(Find<HudTask>(HudTask::kTypeId), nullptr);
  EXPECT_EQ(Find<SealifeTask>(SealifeTask::kTypeId), nullptr);
  EXPECT_EQ(Find<WeatherTask>(WeatherTask::kTypeId), nullptr);
  EXPECT_EQ(Find<ParticleTask>(ParticleTask::kTypeId), particles);
  EXPECT_NE(Find<WaterTask>(WaterTask::kTypeId), nullptr);
  EXPECT_FALSE(characterRef);
  EXPECT_TRUE(StandInScope::Live<StandInEntity>().empty());
  EXPECT_EQ(PlayerTask::FromSide(0), nullptr);
  for (int id : {MSG_INPUT_LEFT_PRESSED, MSG_HUD_SET_LIVES, MSG_ADD_SCORE}) {
    world.root().SendMessage(id, 0, MessageDataFromInt(1));
  }
  world.Run(5, kFrameMs);
}

}  // namespace

// The Cheats Task with the real Input Task over the stand-in device
// manager: the build code entered key by key (and cancelled by another key
// or by taking too long), the pop-up and the debug text line; the unlocks,
// their pop-ups, bits and saves, the title-screen rule of "unlock all".
#include <filesystem>
#include <memory>
#include <string>

#include "DebugTextCapture.h"
#include "FakeInputDeviceManager.h"
#include "GameFolderScope.h"
#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "entities/BeachBallEntity.h"
#include "tasks/CheatsTask.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/InputTask.h"

namespace {

constexpr int kUp = 200;
constexpr int kDown = 208;

class CheatsTaskTest : public GameWorldTest {
 protected:
  CheatsTaskTest() {
    world.messages.Keep<GameModeEventParams>(MSG_GME_CREATE_POPUP_TEXT);
    for (int id : {CheatsTask::kUnlockedCharacters, CheatsTask::kUnlockedGameModes}) {
      const int32_t none = 0;
      world.store.SetValue(GameDataStore::kKindInt, id, true, &none);
    }
    for (auto [id, text] : {std::pair{3100108, "MODE UNLOCKED"}, std::pair{3100109, "CHARACTER UNLOCKED"}}) {
      const ZString value(text);
      world.store.SetValue(GameDataStore::kKindString, id, false, &value);
    }
    world.root().SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
    world.root().SendMessage(MSG_CREATE_TASK, CheatsTask::kTypeId, nullptr);
    fake = FakeInputDeviceManager::GetLast();
  }

  // Presses and releases as the code lists the changes of its keys, all
  // in the frame after; `breakAt` puts a press of Space before that step.
  void EnterCode(size_t breakAt = std::string::npos) {
    bool pressed[2] = {false, false};
    const std::string code = CheatsTask::kBuildCode;
    for (size_t i = 0; i < code.size(); ++i) {
      if (i == breakAt) fake->PushKey(57, true);
      const int k = code[i] == 'U' ? 0 : 1;
      pressed[k] = !pressed[k];
      fake->PushKey(k == 0 ? kUp : kDown, pressed[k]);
    }
  }
  std::vector<GameModeEventParams> Popups() const {
    std::vector<GameModeEventParams> popups;
    for (const RecordedMessage& m : world.messages.Of(MSG_GME_CREATE_POPUP_TEXT))
      popups.push_back(*m.Data<GameModeEventParams>());
    return popups;
  }
  int Value(int id) {
    int value = 0;
    world.store.GetInt(id, &value);
    return value;
  }
  bool Saved() const { return std::filesystem::exists(folder.PathOf("demo/data/GameSave.dat")); }
  void Unsave() const { std::filesystem::remove(folder.PathOf("demo/data/GameSave.dat")); }

  ScopedFakeInputDeviceManager scope;
  GameFolderScope game;
  TempFolder& folder = game.folder;
  DebugTextCapture text;
  FakeInputDeviceManager* fake = nullptr;
};

TEST_F(CheatsTaskTest, TheCodeTogglesTheBuildStringWithAPopupWhenItGoesOn) {
  ASSERT_NE(fake, nullptr);
  EnterCode();
  world.Step(20);  // the Input Task completes the sequence and posts
  world.Step(20);  // the Cheats Task switches the string on
  EXPECT_TRUE(CheatsTask::IsBuildTextOn());
  const std::vector<GameModeEventParams> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  const GameModeEventParams& popup = popups[0];
  EXPECT_STREQ(popup.text.GetText(), "Build 1.08 (PC Demo)");
  EXPECT_EQ(popup.vectors[GameModeEventParams::kPosition].y, -150.0f);
  EXPECT_EQ(popup.vectors[GameModeEventParams::kScale1].y, 0.6f);
  EXPECT_EQ(popup.vectors[GameModeEventParams::kLifetime].w, 3.6f);
  EXPECT_EQ(popup.ints[GameModeEventParams::kJustify], 2);
  EXPECT_EQ(popup.ints[GameModeEventParams::kSide], 3);
  for (int i : {GameModeEventParams::kInAnimation, GameModeEventParams::kOutAnimation}) {
    EXPECT_GE(popup.ints[i], 1);
    EXPECT_LE(popup.ints[i], 9);
  }
  text.Take();
  world.Step(20);
  EXPECT_NE(text.Take().find("Build 1.08 (PC Demo)\n"), std::string::npos);
  world.Step(20);
  EXPECT_NE(text.Take().find("Build 1.08 (PC Demo)\n"), std::string::npos);

  // Entered again: the line goes, and no pop-up shows.
  world.messages.Clear();
  EnterCode();
  world.Run(2, 20);
  EXPECT_FALSE(CheatsTask::IsBuildTextOn());
  EXPECT_TRUE(Popups().empty());
  text.Take();
  world.Step(20);
  EXPECT_EQ(text.Take().find("Build"), std::string::npos);
}

TEST_F(CheatsTaskTest, AnotherKeyOrMoreThanFiveSecondsCancelsTheCode) {
  ASSERT_NE(fake, nullptr);
  EnterCode(10);
  world.Run(2, 20);
  EXPECT_FALSE(CheatsTask::IsBuildTextOn());
  // The code repeats itself: what followed the Space key began it again
  // and waits for its end; let that time out.
  world.Run(60, 100);

  // Half the code, then more than 5 s of frames, then the rest.
  bool pressed[2] = {false, false};
  const std::string code = CheatsTask::kBuildCode;
  for (size_t i = 0; i < code.size(); ++i) {
    if (i == 14) world.Run(51, 100);
    const int k = code[i] == 'U' ? 0 : 1;
    pressed[k] = !pressed[k];
    fake->PushKey(k == 0 ? kUp : kDown, pressed[k]);
  }
  world.Run(2, 20);
  EXPECT_FALSE(CheatsTask::IsBuildTextOn());
  EXPECT_TRUE(Popups().empty());
}

TEST_F(CheatsTaskTest, AnUnlockSetsItsBitShowsItsTextAndSavesOnce) {
  world.root().SendMessage(MSG_GME_UNLOCK_CHARACTER, 35, nullptr);
  EXPECT_EQ(Value(CheatsTask::kUnlockedCharacters), 1 << 3);
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_STREQ(Popups()[0].text.GetText(), "CHARACTER UNLOCKED");
  EXPECT_EQ(Popups()[0].vectors[GameModeEventParams::kPosition].y, 150.0f);
  EXPECT_EQ(Popups()[0].ints[GameModeEventParams::kSide], 2);
  EXPECT_TRUE(Saved());

  GameModeEventParams block;
  block.ints[GameModeEventParams::kHiddenId] = 5;
  world.root().SendMessage(MSG_GME_UNLOCK_GAME_MODE, 0, &block);
  EXPECT_EQ(Value(CheatsTask::kUnlockedGameModes), 1 << 5);
  ASSERT_EQ(Popups().size(), 2u);
  EXPECT_STREQ(Popups()[1].text.GetText(), "MODE UNLOCKED");
  GameDataStore saved;
  ASSERT_TRUE(saved.Load("demo\\data\\GameSave.dat", true));
  int bits = 0;
  EXPECT_TRUE(saved.GetInt(CheatsTask::kUnlockedGameModes, &bits));
  EXPECT_EQ(bits, 1 << 5);

  // The same bits again: no text, no save.
  Unsave();
  world.root().SendMessage(MSG_GME_UNLOCK_GAME_MODE, 0, &block);
  world.root().SendMessage(MSG_GME_UNLOCK_CHARACTER, 3, nullptr);
  EXPECT_EQ(Popups().size(), 2u);
  EXPECT_FALSE(Saved());
  // A negative number names a bit too, a block-less unlock nothing.
  world.root().SendMessage(MSG_GME_UNLOCK_CHARACTER, -1, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(Value(CheatsTask::kUnlockedCharacters)), (1u << 31) | (1u << 3));
  world.root().SendMessage(MSG_GME_UNLOCK_GAME_MODE, 0, nullptr);
  EXPECT_EQ(Popups().size(), 3u);
}

TEST_F(CheatsTaskTest, AFailedSaveAfterAnUnlockIsLogged) {
  std::filesystem::remove_all(folder.PathOf("demo"));
  ZuvLogCapture log;
  world.root().SendMessage(MSG_GME_UNLOCK_CHARACTER, 1, nullptr);
  EXPECT_EQ(Value(CheatsTask::kUnlockedCharacters), 2);
  EXPECT_NE(log.Text().find("*** Failed to save demo\\data\\GameSave.dat"), std::string::npos) << log.Text();
}

TEST_F(CheatsTaskTest, UnlockAllActsOnlyOnTheTitleScreen) {
  world.answers.Answer(MSG_GET_WATER_LEVEL, -100.0f);
  world.answers.Answer(MSG_GET_FRONT_END_SCREEN, 15096);
  world.root().SendMessage(MSG_UNLOCK_ALL_CHARACTERS, 0, nullptr);
  world.root().SendMessage(MSG_UNLOCK_ALL_GAME_MODES, 0, nullptr);
  EXPECT_EQ(Value(CheatsTask::kUnlockedCharacters), 0);
  EXPECT_EQ(world.CountOf(BeachBallEntity::kTypeId), 0u);
  EXPECT_FALSE(Saved());
  // Nobody answering is not the title either.
  world.answers.Forget(MSG_GET_FRONT_END_SCREEN);
  world.root().SendMessage(MSG_UNLOCK_ALL_CHARACTERS, 0, nullptr);
  EXPECT_EQ(Value(CheatsTask::kUnlockedCharacters), 0);

  world.answers.Answer(MSG_GET_FRONT_END_SCREEN, 15005);
  world.root().SendMessage(MSG_UNLOCK_ALL_CHARACTERS, 0, nullptr);
  EXPECT_EQ(Value(CheatsTask::kUnlockedCharacters), -1);
  ASSERT_EQ(world.CountOf(BeachBallEntity::kTypeId), 1u);
  EXPECT_TRUE(static_cast<BeachBallEntity*>(world.EntitiesOf(BeachBallEntity::kTypeId)[0])->IsFromLeft());
  EXPECT_TRUE(Saved());
  world.root().SendMessage(MSG_UNLOCK_ALL_GAME_MODES, 0, nullptr);
  EXPECT_EQ(Value(CheatsTask::kUnlockedGameModes), -1);
  ASSERT_EQ(world.CountOf(BeachBallEntity::kTypeId), 2u);
  EXPECT_FALSE(static_cast<BeachBallEntity*>(world.EntitiesOf(BeachBallEntity::kTypeId)[1])->IsFromLeft());
  EXPECT_TRUE(Popups().empty());
}

}  // namespace

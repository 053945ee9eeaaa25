// The menus from the first request to a game, in-process and headless: the
// real Front End Task and its real screens, the real Wiper Task over the
// graphical double (its wipes finish after 0.5 s), the players' controls
// posted as the Input Task posts them (a stand-in answers its queries), the
// Audio Task's stand-in, and a game-mode manager over the test's modes.
// The game's start itself is the test's hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "SceneRigs.h"
#include "ZuvLogCapture.h"
#include "frontend/Button.h"
#include "frontend/FrontendTask.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

class FrontendFlowTest : public ScreenTest {
 protected:
  void SetUp() override {
    // Saved as the start-up registers them: the language and the sound
    // option (the music level is the test world's).
    for (const auto& [id, value] : std::vector<std::pair<int, int32_t>>{{99, 1}, {1000201, 1}})
      world.store.SetValue(GameDataStore::kKindInt, id, true, &value);
    ScreenTest::SetUp();
    // The real Wiper Task in the stand-in's place.
    Send(MSG_DELETE_TASK, 0, &wiper);
    AddWipeGraph(world.graphics);
    Send(MSG_CREATE_TASK, WiperTask::kTypeId);
    // Every character and the modes of hidden id 0 unlocked; player 0's
    // character as a game before left it.
    for (const auto& [id, value] : std::vector<std::pair<int, int32_t>>{{7000014, 0x1FF}, {7000015, 1}, {5000021, 1205}})
      SetInt(id, value);
    WriteModes({{"Versus", "Versus", 0}, {"Clearance", "Clear_All", 2, false}, {"StarHunt", "Star_Hunt", 2}});
  }

  // A control pressed and released by the player, as the Input Task posts
  // them, with a frame after each.
  void Press(int pressId, int player = 0) {
    Post(pressId, player);
    Frames(1);
    Post(pressId + 1, player);
    Frames(1);
  }
  // Frames until the screen is built and takes input, then until its
  // widgets have arrived; false after 10 s of game time.
  bool Shown(int screen) {
    for (int frame = 0; frame < 250; ++frame) {
      if (frontend->GetScreen() == screen && frontend->IsBuilt() && !frontend->IsInputBlocked()) {
        Frames(75);
        return true;
      }
      Frames(1);
    }
    return false;
  }
  int SavedInt(int id) {
    GameDataStore saved;
    int32_t value = -99;
    if (saved.Load("demo\\data\\GameSave.dat", true)) saved.GetInt(id, &value);
    return value;
  }
};

TEST_F(FrontendFlowTest, FromTheLanguageListToOneGameOfTheChosenMode) {
  std::vector<std::pair<int, std::string>> starts;
  ScopedStartGameHook hook([&starts](FrontendTask&) {
    ZString* mode = nullptr;
    g_GameDataStore->GetString(8000017, &mode);
    starts.emplace_back(GetGameType(), mode ? mode->GetText() : "?");
  });
  ZuvLogCapture log;
  Send(15096);  // the first request of a start without a save game
  ASSERT_TRUE(Shown(15096));
  Press(MSG_INPUT_FIRE_PRESSED);  // the language shown first: English
  ASSERT_TRUE(Shown(FrontendTask::kTitleScreen));
  EXPECT_EQ(SavedInt(99), 1);
  Press(MSG_INPUT_FIRE_PRESSED);
  ASSERT_TRUE(Shown(15007));
  Press(MSG_INPUT_DOWN_PRESSED);  // the second item of the two-player layout
  Press(MSG_INPUT_FIRE_PRESSED);
  ASSERT_TRUE(Shown(15062));
  EXPECT_EQ(GetGameType(), 2);
  Press(MSG_INPUT_FIRE_PRESSED);  // the first mode of type 2
  ASSERT_TRUE(Shown(FrontendTask::kCharacterScreen));
  EXPECT_TRUE(starts.empty());
  Press(MSG_INPUT_FIRE_PRESSED, 0);  // player 0 chooses the first character
  Frames(250);
  EXPECT_EQ(starts, (std::vector<std::pair<int, std::string>>{{2, "Clearance"}}));
  EXPECT_EQ(BuildsIn(log.Text()), (std::vector<int>{15096, 15005, 15007, 15062, 15013}));
  EXPECT_FALSE(frontend->IsActive());
  EXPECT_EQ(GetInt(5000021), 1201) << "player 0's character";
}

TEST_F(FrontendFlowTest, TheMusicSliderStepsDownAndTheSaveHoldsIt) {
  Send(FrontendTask::kTitleScreen);
  ASSERT_TRUE(Shown(FrontendTask::kTitleScreen));
  Press(MSG_INPUT_FIRE_PRESSED);
  ASSERT_TRUE(Shown(15007));
  Press(MSG_INPUT_UP_PRESSED);  // round the ring to the options
  Press(MSG_INPUT_FIRE_PRESSED);
  ASSERT_TRUE(Shown(15008));
  Press(MSG_INPUT_DOWN_PRESSED);  // the sound options
  Press(MSG_INPUT_FIRE_PRESSED);
  ASSERT_TRUE(Shown(15009));
  Press(MSG_INPUT_DOWN_PRESSED);  // the music slider
  Press(MSG_INPUT_LEFT_PRESSED);
  Frames(5);
  EXPECT_EQ(GetInt(8000010), 4);
  EXPECT_EQ(SavedInt(8000010), 4);
}

}  // namespace

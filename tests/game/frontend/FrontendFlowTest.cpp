// The menus from the first request to a game, in-process and headless, and
// the menus' own flows after a game (the high-score name, the character
// screen of two players by game type): the real Front End Task and its real
// screens and handlers, the real Wiper Task over the
// graphical double (its wipes finish after 0.5 s), the players' controls
// posted as the Input Task posts them (a stand-in answers its queries), the
// Audio Task's stand-in, and a game-mode manager over the test's modes.
// The game's start itself is the test's hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapFiles.h"
#include "ScreenTestSupport.h"
#include "SceneRigs.h"
#include "ZuvLogCapture.h"
#include "frontend/Button.h"
#include "frontend/FrontendTask.h"
#include "frontend/HiScoreButton.h"
#include "frontend/TextEntity.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/HighScoreTable.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

constexpr int kMapScreen = 15060;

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

// The name entry after a score that beats the played table's lowest entry:
// each fire types the focused letter; the eighth letter ends the name and
// moves the focus to "done", whose fire puts the entry in its place, saves
// it, and shows the tables with the new entry highlighted; their OK leads
// to the mode list.
TEST_F(FrontendFlowTest, EightLettersThenDoneEnterTheNameSaveItAndHighlightItInTheTables) {
  AddHighScoreTable(0, "Clearance", {{"AAA", 300}, {"BBB", 200}, {"CCC", 100}});
  AddHighScoreTable(1, "StarHunt", {{"DDD", 50}});
  GameModeEventParams params;
  params.text = "Clearance";
  params.ints[GameModeEventParams::kScore] = 250;
  Send(MSG_GME_SET_HIGHSCORE_TABLE, 0, &params);
  Send(MSG_GME_SET_SCORE, 0, &params);
  ZuvLogCapture log;
  Send(15020);
  ASSERT_TRUE(Shown(15020));
  Button* done = frontend->GetItem(29);
  ASSERT_NE(done, nullptr);
  ASSERT_EQ(frontend->GetFocusWidget(), frontend->GetItem(1)) << "the entry starts on A";
  // A, B, ... G along the top row, then round it to A again.
  for (int letter = 0; letter < 8; ++letter) {
    SCOPED_TRACE(letter);
    EXPECT_NE(frontend->GetFocusWidget(), done);
    Press(MSG_INPUT_FIRE_PRESSED);
    if (letter < 7) {
      EXPECT_EQ(frontend->GetFocusWidget(), frontend->GetItem(1 + letter)) << "a letter keeps the focus";
      Press(MSG_INPUT_RIGHT_PRESSED);
    }
  }
  ASSERT_NE(frontend->GetEntryName(), nullptr);
  EXPECT_STREQ(frontend->GetEntryName()->GetText(), "ABCDEFGA");
  Frames(2);
  EXPECT_EQ(frontend->GetFocusWidget(), done) << "eight letters end the name";
  EXPECT_TRUE(done->IsFocused()) << "the highlight moves with the focus";
  EXPECT_FALSE(frontend->GetItem(1)->IsFocused()) << "the last letter typed is no longer lit";
  EXPECT_FALSE(folder.Exists("demo/data/GameSave.dat")) << "nothing saved before done";

  Press(MSG_INPUT_FIRE_PRESSED);
  ASSERT_TRUE(Shown(15021));
  EXPECT_EQ(frontend->GetHighScorePlace(), 1);
  GameDataStore saved;
  ASSERT_TRUE(saved.Load("demo\\data\\GameSave.dat", true));
  const auto* table = static_cast<HighScoreTable*>(saved.GetValuePtr(FrontendTask::kFirstHighScoreTable));
  ASSERT_NE(table, nullptr);
  const std::vector<std::pair<std::string, int>> places = {
      {table->GetName(0).GetText(), table->GetScore(0)},
      {table->GetName(1).GetText(), table->GetScore(1)},
      {table->GetName(2).GetText(), table->GetScore(2)}};
  EXPECT_EQ(places, (std::vector<std::pair<std::string, int>>{{"AAA", 300}, {"ABCDEFGA", 250}, {"BBB", 200}}));
  // Table 0's rows are slots 3-5, table 1's 7-9: only the new entry is
  // white.
  const std::vector<std::pair<int, std::string>> rows = {{3, "AAA"}, {4, "ABCDEFGA"}, {5, "BBB"}, {7, "DDD"}};
  for (const auto& [slot, name] : rows) {
    SCOPED_TRACE(slot);
    auto* row = dynamic_cast<HiScoreButton*>(frontend->GetItem(slot));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetNameText()->GetText(), name);
    const uint8_t* colour = row->GetNameText()->GetColour();
    const bool white = colour[0] == 255 && colour[1] == 255 && colour[2] == 255;
    EXPECT_EQ(white, slot == 4);
  }

  Press(MSG_INPUT_FIRE_PRESSED);  // OK, focused on arrival
  ASSERT_TRUE(Shown(15062));
  EXPECT_EQ(BuildsIn(log.Text()), (std::vector<int>{15020, 15021, 15062}));
}

// The character screen with two players taking part goes on only after
// both have chosen, by game type: the map behind a wipe (1), the game
// behind a wipe (2), the tournament intro (3).
class CharacterScreenFlowTest : public FrontendFlowTest, public testing::WithParamInterface<int> {};

TEST_P(CharacterScreenFlowTest, TwoPlayersChooseAndTheGameTypeLeadsOn) {
  const int gameType = GetParam();
  int starts = 0;
  ScopedStartGameHook hook([&starts](FrontendTask&) { ++starts; });
  AddMapStartValues(world.store);
  folder.WriteNodes({{1, 320, 240}, {2, 520, 240}});
  folder.WriteRoutes({{1, 2, 0, "a", "mode12", "c", "d", 12, {{420, 240}}}});
  SetInt(8000006, gameType);
  // Players 0 and 1 take part on sides 1 and 2; player 2 is a person
  // sitting out, player 3 the computer.
  for (const auto& [id, value] : std::vector<std::pair<int, int32_t>>{
           {1000009, 1}, {1000010, 1}, {1000011, 1}, {1000012, 0},
           {1000005, 1}, {1000006, 2}, {1000007, 0}, {1000008, 1},
           {5000021, 1205}, {5000022, 1205}, {5000023, 1205}, {5000024, 1205}})
    SetInt(id, value);
  ZuvLogCapture log;
  Send(FrontendTask::kCharacterScreen);
  ASSERT_TRUE(Shown(FrontendTask::kCharacterScreen));
  Press(MSG_INPUT_RIGHT_PRESSED, 1);
  Press(MSG_INPUT_FIRE_PRESSED, 1);
  Press(MSG_INPUT_FIRE_PRESSED, 2);  // sitting out: no choice
  Frames(100);
  EXPECT_EQ(frontend->GetScreen(), FrontendTask::kCharacterScreen) << "player 0 still to choose";
  EXPECT_TRUE(frontend->IsBuilt());
  EXPECT_EQ(world.messages.Count(WiperTask::kMsgCoverWithWord), 0);

  world.messages.Clear();
  Press(MSG_INPUT_FIRE_PRESSED, 0);
  EXPECT_EQ(GetInt(5000021), 1201);
  EXPECT_EQ(GetInt(5000022), 1202);
  std::vector<int> wipes;  // those the last choice asked for
  for (const RecordedMessage& m : world.messages.Of(WiperTask::kMsgCoverWithWord)) wipes.push_back(m.param);
  Frames(200);
  const std::vector<int> builds = BuildsIn(log.Text());
  switch (gameType) {
    case 1:
      EXPECT_EQ(wipes, std::vector<int>{kMapScreen});
      EXPECT_EQ(builds, (std::vector<int>{FrontendTask::kCharacterScreen, kMapScreen}));
      EXPECT_EQ(starts, 0);
      break;
    case 2:
      EXPECT_EQ(wipes, std::vector<int>{MSG_FE_LEAVE_FOR_GAME});
      EXPECT_EQ(builds, std::vector<int>{FrontendTask::kCharacterScreen});
      EXPECT_EQ(starts, 1);
      EXPECT_FALSE(frontend->IsActive());
      break;
    default:
      EXPECT_TRUE(wipes.empty());
      EXPECT_EQ(builds, (std::vector<int>{FrontendTask::kCharacterScreen, 15081}));
      EXPECT_EQ(world.messages.Count(MSG_CREATE_TASK), 1) << "the intro's task, which leads on to the game";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(GameTypes, CharacterScreenFlowTest, testing::Values(1, 2, 3));

}  // namespace

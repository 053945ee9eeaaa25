// The front end's game set-up with stand-ins for the game's tasks: the
// game values of the choices (game type, mode, characters), leaving the
// menus, the start of a game by game type (its tasks in the factory's
// order, its values, level name, music and closing message), the sides of a
// match (also with the real Player Task), the debug starts, quitting,
// restarting and leaving a game, and the ends of a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "StandInGameTasks.h"
#include "StandInPlayer.h"
#include "ZuvLogCapture.h"
#include "entities/BackdropTheme.h"
#include "entities/GameOverEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "tasks/WeaponList.h"
#include "tasks/WiperTask.h"

namespace {

// The closing message of a start; every case of the per-type test, type 0 included, expects it
// exactly once after the first frame.
constexpr int kGameMessage = 15066;
// Preset into ids before a case so an expected kKeep proves the front end left that id alone,
// which a written 0 could not show.
constexpr int kKeep = -99;  // a value the case does not write

class GameStartTest : public ScreenTest {
 protected:
  void SetUp() override {
    // The base set-up runs first so that world, the store and the message recorder exist before
    // the values below are written into them.
    ScreenTest::SetUp();
    // Keeps each MSG_SET_WATER_LEVEL payload as a float, which the per-type test reads back
    // through Data<float> to compare the levels.
    world.messages.Keep<float>(MSG_SET_WATER_LEVEL);
    // The level path and mode name stored here are what types 1 and 2 post; type 3 posts a
    // different level, so it does not read 8000012.
    SetString(8000012, "demo\\Levels\\Quest.gzl");
    SetString(8000017, "Default");
    // Types 1 and 2 expect -170 on 1326, matching this stored value, while type 3 expects -140 on
    // both sides, so it does not use 2000001.
    const float level = -170.0f;
    world.store.SetValue(GameDataStore::kKindFloat, 2000001, false, &level);
    OpenInput();
  }
  // The ids of the messages seen, of those in `ids` only, in order.
  std::vector<int> IdsAmong(std::initializer_list<int> ids) const {
    // Each occurrence is kept, so a repeated id shows up as often as it was sent; the after-game
    // test expects 21003 four times.
    std::vector<int> seen;
    for (int id : world.messages.Ids())
      if (std::find(ids.begin(), ids.end(), id) != ids.end()) seen.push_back(id);
    return seen;
  }
  std::vector<int> CreatedTypes() const {
    std::vector<int> types;
    for (const RecordedMessage& message : world.messages.Of(MSG_CREATE_TASK)) types.push_back(message.param);
    return types;
  }
  // Folds count and content into one string: "posted 0 times" for type 0, "(none)" for a single
  // post without data, else the level name carried.
  std::string LevelPosted() const {
    const std::vector<RecordedMessage> posted = world.messages.Of(MSG_RESTART_LEVEL);
    if (posted.size() != 1) return "posted " + std::to_string(posted.size()) + " times";
    return posted[0].data ? static_cast<const char*>(posted[0].data) : "(none)";
  }
  // Returns "?" when the store holds no string under the id, so a missing name fails the
  // comparison instead of crashing.
  std::string TextOf(int id) {
    ZString* text = nullptr;
    return world.store.GetString(id, &text) ? text->GetText() : "?";
  }
  // The game's tasks go, as at the end of a game.
  void EndTheGame() {
    Send(MSG_GAME_TASKS_GO_AWAY);
    Frames(2);
  }

  // Records each task it makes as "type index" strings in creation order; cases call Clear so each
  // sees only its own start.
  StandInGameTasks tasks;
};

TEST_F(GameStartTest, EachGameTypeStartsItsTasksWithItsValues) {
  // waterMode is the value expected in 5000003 and waterLevels the (id, level) pairs posted; for
  // type 0 nothing is made, 5000003 keeps kKeep and no level is posted.
  const struct {
    int gameType;
    std::vector<std::string> made;
    std::vector<int> created;  // with the real StartGame Task (1018)
    int waterMode;
    std::vector<std::pair<int, float>> waterLevels;
    std::string level;
  } cases[] = {
      {1,
       {"1004 0", "1108 0", "1009 1", "1011 0", "1657 0"},
       {1004, 1108, 1009, 1011, 1018, 1657},
       1,
       {{1326, -170.0f}},
       "demo\\Levels\\Quest.gzl"},
      {2,
       {"1004 0", "1108 0", "1009 1", "1011 0", "1657 0"},
       {1004, 1108, 1009, 1011, 1018, 1657},
       1,
       {{1326, -170.0f}},
       "demo\\Levels\\Quest.gzl"},
      {3,
       {"1004 0", "1108 0", "1010 0", "1009 0", "1009 1", "1011 0", "1011 1", "1657 0"},
       {1004, 1108, 1010, 1009, 1009, 1011, 1011, 1018, 1657},
       2,
       {{1326, -140.0f}, {1327, -140.0f}},
       "demo\\Levels\\VS.gzl"},
      {0, {}, {}, kKeep, {}, "posted 0 times"},
  };
  // Each case presets state the start should change (5000003, section 9 auto-unload, a filled
  // weapon list), so the checks show the start touched it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gameType);
    SetInt(8000006, c.gameType);
    // Players 0 and 1 take part as 1 and 2, players 2 and 3 sit out; type 3 therefore makes 1009
    // and 1011 for indexes 0 and 1.
    for (int player = 0; player < 4; ++player) SetInt(1000005 + player, player < 2 ? player + 1 : 0);
    SetInt(5000003, kKeep);
    world.graphics.SetSectionAutoUnload(9, true);
    world.weapons().FillRandom(5);
    tasks.Clear();
    world.messages.Clear();
    input.Clear();
    world.audio.ClearCalls();
    // Music requests are not cleared between cases, so the count is marked here and only the later
    // requests are compared.
    const size_t musicBefore = music.Requests().size();
    ZuvLogCapture log;
    frontend->StartGameFromFrontEnd();
    EXPECT_NE(log.Text().find("Front End Task : starting game of type " + std::to_string(c.gameType) + "\n"),
              std::string::npos);
    EXPECT_EQ(tasks.Made(), c.made);
    EXPECT_EQ(CreatedTypes(), c.created);
    // Input blocked and the controller check off first; type 1 turns it on
    // again at the end.
    std::vector<Request> inputs = {{MSG_INPUT_CONTROLLER_CHECK_OFF, 0},
                                   {MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 1},
                                   {MSG_INPUT_CONTROLLER_CHECK_OFF, 0}};
    if (c.gameType == 1) inputs.push_back({MSG_INPUT_CONTROLLER_CHECK_ON, 0});
    EXPECT_EQ(input.Requests(), inputs);
    EXPECT_TRUE(frontend->IsInputBlocked());
    // Five random weapons were added above, so an empty list shows the start cleared it.
    EXPECT_TRUE(world.weapons().GetEntries().empty());
    EXPECT_EQ(frontend->GetStartParam(), -1);
    // 5000003 carries the water mode: 1 for types 1 and 2, 2 for type 3, and left at kKeep by type
    // 0; the other values are the same for every type.
    for (const auto& [id, value] :
         std::vector<std::pair<int, int>>{{8000011, 0}, {5001103, 4}, {5001108, 3}, {5001109, 0}, {5001110, 0},
                                          {5000008, 1}, {1000013, 0}, {5000003, c.waterMode}})
      EXPECT_EQ(GetInt(id), value) << id;
    // The four limits 4000100-4000103 are written the same for every type, type 0 included.
    float limits[4] = {};
    for (int i = 0; i < 4; ++i) world.store.GetFloat(4000100 + i, &limits[i]);
    EXPECT_EQ(std::vector<float>(limits, limits + 4), (std::vector<float>{-160.0f, 160.0f, -200.0f, 200.0f}));
    std::vector<std::pair<int, float>> levels;
    for (const RecordedMessage& message : world.messages.Of(MSG_SET_WATER_LEVEL))
      levels.emplace_back(message.param, *message.Data<float>());
    EXPECT_EQ(levels, c.waterLevels);
    EXPECT_EQ(frontend->IsFrontendBankLoaded(), false);
    EXPECT_EQ(world.audio.CallsOf("LoadBank").size(), 1u) << "the generic bank";
    // The start turns auto-unload of section 9 off for types 1-3 and leaves it on for type 0.
    EXPECT_EQ(world.graphics.IsSectionAutoUnload(9), c.gameType == 0);
    // The music: two stops, a random track of 1-4, and the game's start.
    std::vector<int> musicIds;
    std::vector<Request> musicRequests(music.Requests().begin() + static_cast<long>(musicBefore),
                                       music.Requests().end());
    for (const Request& request : musicRequests) musicIds.push_back(request.first);
    std::vector<int> expectedMusic = {MSG_MUSIC_STOP_2, MSG_MUSIC_STOP_2, MSG_PLAY_MUSIC};
    if (c.gameType != 0) expectedMusic.push_back(MSG_MUSIC_GAME_START);
    EXPECT_EQ(musicIds, expectedMusic);
    // Guards the index below; the third request is MSG_PLAY_MUSIC, whose second field is the
    // random track, checked to lie in 1-4.
    ASSERT_GE(musicRequests.size(), 3u);
    EXPECT_GE(musicRequests[2].second, 1);
    EXPECT_LE(musicRequests[2].second, 4);

    // The level and the closing message appear only after one frame, when the StartGame Task runs.
    Frames(1);
    EXPECT_EQ(LevelPosted(), c.level);
    EXPECT_EQ(world.messages.Count(kGameMessage), 1);
    // Ends the game so the next case starts without this case's tasks or claimed sides.
    EndTheGame();
  }
}

TEST_F(GameStartTest, WithoutMusicTheStartGameTaskStartsTheGameAtOnce) {
  // With music off, no track is asked for: the first frame posts MSG_MUSIC_READY, the second
  // MSG_START_GAME, which also unblocks input, unlike the per-type test where input stays blocked.
  game.app.m_MusicOn = 0;
  SetInt(8000006, 2);
  frontend->StartGameFromFrontEnd();
  EXPECT_TRUE(frontend->IsInputBlocked());
  EXPECT_EQ(world.messages.Count(MSG_PLAY_MUSIC), 0);
  Frames(1);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_READY), 1);
  Frames(1);
  EXPECT_EQ(world.messages.Count(MSG_START_GAME), 1);
  EXPECT_FALSE(frontend->IsInputBlocked()) << "the StartGame Task unblocks the front end";
  EndTheGame();
}

TEST_F(GameStartTest, TheTeamsOfAMatchTakeTheirSidesInTurn) {
  // Team 1 fills even sides 0 and 2 and team 2 odd sides 1 and 3 in player order; extras and other
  // team values get none. For {1,1,1,2}: player 0 side 0, player 1 side 2, player 2 none, player 3
  // side 1, made as "1011 0", "1011 2", "1011 1".
  const struct {
    std::vector<int> teams;     // 1000005-1000008
    std::vector<std::string> players;
    std::vector<int> playerOfSide;  // 1000013-1000016 (kKeep: untouched; side 0 starts at 0)
  } cases[] = {
      {{1, 2, 0, 0}, {"1011 0", "1011 1"}, {0, 1, kKeep, kKeep}},
      {{2, 1, 0, 0}, {"1011 1", "1011 0"}, {1, 0, kKeep, kKeep}},
      {{1, 1, 2, 2}, {"1011 0", "1011 2", "1011 1", "1011 3"}, {0, 2, 1, 3}},
      {{1, 1, 1, 2}, {"1011 0", "1011 2", "1011 1"}, {0, 3, 1, kKeep}},
      {{2, 2, 2, 2}, {"1011 1", "1011 3"}, {0, 0, kKeep, 1}},
      {{0, 3, 0, 1}, {"1011 0"}, {3, kKeep, kKeep, kKeep}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.teams));
    SetInt(8000006, 3);
    for (int i = 0; i < 4; ++i) {
      SetInt(1000005 + i, c.teams[static_cast<size_t>(i)]);
      SetInt(1000013 + i, kKeep);
    }
    tasks.Clear();
    frontend->StartGameFromFrontEnd();
    std::vector<std::string> players;
    for (const std::string& made : tasks.Made())
      if (made.rfind("1011 ", 0) == 0) players.push_back(made);
    EXPECT_EQ(players, c.players);
    for (int side = 0; side < 4; ++side)
      EXPECT_EQ(GetInt(1000013 + side), c.playerOfSide[static_cast<size_t>(side)]) << "side " << side;
    EndTheGame();
    for (int side = 0; side < 4; ++side) EXPECT_EQ(GetInt(8000001 + side), 0) << "free again";
  }
}

TEST_F(GameStartTest, TheRealPlayerTasksTakeTheirSidesOfAMatch) {
  StandInScope standIns;
  UsePlayerStandIns(standIns);
  ScopedTaskCreator realPlayer(PlayerTask::kTypeId, tasks.Previous(PlayerTask::kTypeId));
  // Every slot is a person (1000009-1000012) with characters 1201-1204, so each real task can take
  // its side.
  for (int slot = 0; slot < 4; ++slot) {
    SetInt(1000009 + slot, 1);
    SetInt(5000021 + slot, 1201 + slot);
  }
  SetInt(8000006, 3);
  // With teams {1,2,1,2}, player i takes side i, so 1000013+side holds side itself.
  const int teams[4] = {1, 2, 1, 2};
  for (int i = 0; i < 4; ++i) SetInt(1000005 + i, teams[i]);
  frontend->StartGameFromFrontEnd();
  for (int side = 0; side < 4; ++side) {
    SCOPED_TRACE(side);
    EXPECT_NE(GetInt(8000001 + side), 0) << "the task names itself";
    EXPECT_NE(PlayerTask::FromSide(side), nullptr);
    EXPECT_EQ(GetInt(1000013 + side), side == 0 ? 0 : side == 1 ? 1 : side == 2 ? 2 : 3);
  }
  EndTheGame();
  for (int side = 0; side < 4; ++side) EXPECT_EQ(GetInt(8000001 + side), 0);
}

TEST_F(GameStartTest, ChoosingAGameWritesItsPlayersAndShowsItsNextScreen) {
  const struct {
    int message;
    int gameType;
    std::vector<int> takePart;  // 1000005-1000008
    std::vector<int> persons;   // 1000009-1000012
    int screen;
    // The CPU game alone writes 1208 into 5000022, the same value NextComputerOpponent gives from
    // 1201; the plain type-3 game writes no player value at all.
    int secondCharacter;        // 5000022 (1201 before)
  } cases[] = {
      {MSG_FE_NEW_TYPE1_GAME, 1, {1, kKeep, kKeep, kKeep}, {1, 0, 0, 0}, 15013, 1201},
      {MSG_FE_NEW_TYPE2_GAME, 2, {1, 2, 0, 0}, {1, 0, 0, 0}, 15062, 1201},
      {MSG_FE_NEW_TYPE3_GAME, 3, {kKeep, kKeep, kKeep, kKeep}, {kKeep, kKeep, kKeep, kKeep}, 15062, 1201},
      {MSG_FE_NEW_TYPE3_CPU_GAME, 3, {1, 2, 0, 0}, {1, 0, kKeep, kKeep}, 15062, 1208},
      {MSG_FE_NEW_TYPE3_PAIR_GAME, 3, {1, 2, 0, 0}, {1, 1, kKeep, kKeep}, 15062, 1201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    for (int i = 0; i < 4; ++i) {
      SetInt(1000005 + i, kKeep);
      SetInt(1000009 + i, kKeep);
    }
    SetInt(5000022, 1201);
    // Back screen and theme are reset first so the checks show the message wrote them.
    frontend->SetBackScreen(0);
    ScrambleTheme();
    Send(c.message);
    EXPECT_EQ(GetInt(8000006), c.gameType);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(GetInt(1000005 + i), c.takePart[static_cast<size_t>(i)]) << "player " << i;
      EXPECT_EQ(GetInt(1000009 + i), c.persons[static_cast<size_t>(i)]) << "player " << i;
    }
    EXPECT_EQ(frontend->GetScreen(), c.screen);
    EXPECT_TRUE(frontend->IsActive());
    EXPECT_EQ(GetThemeValue(kThemeWaterGradient), FrontendTask::kFrontendWater) << "the common path";
    EXPECT_EQ(GetInt(5000022), c.secondCharacter);
    if (c.message == MSG_FE_NEW_TYPE3_CPU_GAME || c.message == MSG_FE_NEW_TYPE3_PAIR_GAME) {
      EXPECT_EQ(frontend->GetBackScreen(), 15007);
    }
  }
}

TEST_F(GameStartTest, TheComputerOpponentsComeInTurnAndARestartBeginsAgain) {
  // From 1201 the next opponent is 1208, written back to 5000022; the list has one entry, so a
  // repeat and a restart (true) give 1208 again.
  SetInt(5000022, 1201);
  EXPECT_EQ(frontend->NextComputerOpponent(false), 1208);
  EXPECT_EQ(GetInt(5000022), 1208);
  EXPECT_EQ(frontend->NextComputerOpponent(false), 1208) << "the one-entry list wraps";
  EXPECT_EQ(frontend->NextComputerOpponent(true), 1208);
}

TEST_F(GameStartTest, AChosenModeIsNamedAndLeadsToTheCharactersOrTheTeams) {
  // Mode 2 lies beyond these two entries, so the name stays "Default", yet 10000001 still records
  // 2.
  WriteModes({{"Clear", "Clear", 2}, {"Race", "Race", 0}});
  const struct {
    int gameType;
    bool fourPlayers;
    int mode;
    std::string name;
    int screen;
  } cases[] = {
      {2, false, 0, "Clear", 15013}, {2, true, 1, "Race", 15013}, {3, false, 1, "Race", 15013},
      {3, true, 0, "Clear", 15051},  {3, false, 2, "Default", 15013},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetString(8000017, "Default");
    SetInt(8000006, c.gameType);
    game.app.m_FourPlayers = c.fourPlayers ? 1 : 0;
    Send(MSG_FE_MODE_CHOSEN, c.mode);
    EXPECT_EQ(GetInt(10000001), c.mode);
    EXPECT_EQ(TextOf(8000017), c.name);
    EXPECT_EQ(frontend->GetScreen(), c.screen);
  }
}

TEST_F(GameStartTest, OnceEveryPlayerHasChosenTheGameTypeLeadsOn) {
  const struct {
    int gameType;
    std::vector<Request> wipes;
    int screen;  // after the choice
  } cases[] = {
      {1, {{WiperTask::kMsgCoverWithWord, 15060}}, 15013},
      {2, {{WiperTask::kMsgCoverWithWord, MSG_FE_LEAVE_FOR_GAME}}, 15013},
      {3, {}, 15081},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gameType);
    SetInt(8000006, c.gameType);
    Send(15013);
    // Two players must confirm: the first choice only clears that player's focus, and the second
    // leads on.
    frontend->SetPlayersToConfirm(2);
    Button* receiver = MakeWidget(Button::kTypeId);
    frontend->SetPlayerFocus(1, receiver);
    const size_t wipesBefore = wiper.Requests().size();
    Send(MSG_FE_CHARACTER_CHOSEN, 1);
    EXPECT_EQ(frontend->GetPlayerFocus(1), nullptr);
    EXPECT_EQ(wiper.Requests().size(), wipesBefore) << "one player still to choose";
    EXPECT_EQ(frontend->GetScreen(), 15013);
    Send(MSG_FE_CHARACTER_CHOSEN, 0);
    const std::vector<Request> wipes(wiper.Requests().begin() + static_cast<long>(wipesBefore),
                                     wiper.Requests().end());
    EXPECT_EQ(wipes, c.wipes);
    EXPECT_EQ(frontend->GetScreen(), c.screen);
    EXPECT_EQ(frontend->IsActive(), c.gameType != 1) << "type 1 clears the screen";
    // Releases the widget, uncovers and clears the pending start so the next case begins from a
    // settled front end.
    receiver->Release();
    Send(WiperTask::kMsgUncover);
    Frames(10);
    frontend->SetStartGamePending(false);
  }
}

TEST_F(GameStartTest, LeavingForTheGameStartsItOnceTheMenusHaveGone) {
  for (int message : {MSG_FE_LEAVE_TO_GAME, MSG_FE_LEAVE_TO_GAME_2, MSG_FE_LEAVE_FOR_GAME}) {
    SCOPED_TRACE(message);
    int starts = 0;
    ScopedStartGameHook hook([&starts](FrontendTask&) { ++starts; });
    // A single button with a leave delay of 200 keeps the start waiting after the menus are torn
    // down.
    AddScreen(15007, [this](FrontendTask& fe) {
      Button* widget = MakeWidget(Button::kTypeId);
      widget->SetDelays(0, 200);
      fe.SetItem(1, widget);
      fe.SetButtonCount(1);
      fe.SetFocusWidget(widget);
      fe.EnsureBackground();
    });
    Send(15007);
    Frames(2);
    ASSERT_NE(frontend->GetBackground(), nullptr);
    Send(message);
    EXPECT_FALSE(frontend->IsActive());
    EXPECT_EQ(frontend->GetFocusWidget(), nullptr);
    EXPECT_EQ(frontend->GetItem(1), nullptr);
    EXPECT_EQ(frontend->GetBackground(), nullptr);
    EXPECT_EQ(frontend->GetLeftTree(), nullptr);
    EXPECT_EQ(frontend->GetRightTree(), nullptr);
    // Every widget and tree is gone at once, but the start only fires once the button's leave
    // delay has passed, within the following 100 frames.
    EXPECT_TRUE(frontend->IsStartGamePending());
    Frames(2);
    EXPECT_EQ(starts, 0) << "the widget waits its leave delay";
    Frames(100);
    EXPECT_EQ(starts, 1);
  }
}

TEST_F(GameStartTest, TheDebugStartsMakeTheirGamesWithoutWidgets) {
  // The debug starts remove this background although they build no widgets.
  frontend->EnsureBackground();
  Send(15034);
  Frames(1);
  EXPECT_EQ(tasks.Made(),
            (std::vector<std::string>{"1004 0", "1108 0", "1009 0", "1009 1", "1010 0", "1011 0", "1011 1"}));
  EXPECT_EQ(GetInt(5000003), 2);
  EXPECT_EQ(world.messages.Of(MSG_WATER_SET_SIDES).at(0).param, 2);
  EXPECT_EQ(world.messages.Count(MSG_SET_WATER_LEVEL), 2);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_GAME_START), 1);
  EXPECT_EQ(frontend->GetBackground(), nullptr);
  EXPECT_FALSE(frontend->IsActive()) << "the pause key reaches the front end";
  Frames(1);
  EXPECT_EQ(LevelPosted(), "(none)");
  EndTheGame();

  tasks.Clear();
  world.messages.Clear();
  // Debug 15035 makes one player and 1004 yet still sets two water sides and two levels.
  Send(15035);
  Frames(1);
  EXPECT_EQ(tasks.Made(), (std::vector<std::string>{"1011 0", "1004 0"}));
  EXPECT_EQ(world.messages.Of(MSG_WATER_SET_SIDES).at(0).param, 2);
  EXPECT_EQ(world.messages.Count(MSG_SET_WATER_LEVEL), 2);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_GAME_START), 1);
  EndTheGame();

  tasks.Clear();
  // 15036 makes no tasks; 15033 leads to the high-score entry screen 15020.
  Send(15036);
  Frames(2);
  EXPECT_TRUE(tasks.Made().empty());
  Send(15033);
  Frames(2);
  EXPECT_EQ(frontend->GetScreen(), 15020) << "the high-score entry";
}

// --- During and after a game ---

TEST_F(GameStartTest, QuittingRestartingAndLeavingAGameSendTheirMessagesInOrder) {
  // The clean-up of the game (21013) sends its own music stop first.
  const std::initializer_list<int> watched = {MSG_FE_BLOCK_INPUT,     MSG_END_OF_GAME_CLEANUP,    MSG_FE_SHOW_TITLE,
                                              MSG_PLAY_MUSIC,         MSG_FE_END_GAME_TO_MAP,     MSG_MUSIC_GAME_RESUME,
                                              MSG_GME_UNPAUSE_LAND_LEFT, MSG_GME_UNPAUSE_LAND_RIGHT,
                                              MSG_GME_RESTART_ROUND,  15060};
  // ids is the expected order among the watched messages; the restart keeps the screen id equal to
  // MSG_RESET_ROUND_STATE.
  const struct {
    const char* what;
    int message;
    std::vector<int> ids;
    int musicStops;
    int screen;
  } cases[] = {
      {"quit", MSG_FE_QUIT_GAME, {MSG_FE_BLOCK_INPUT, MSG_END_OF_GAME_CLEANUP, MSG_FE_SHOW_TITLE}, 2, 15005},
      {"to the map", MSG_FE_QUIT_TO_MAP, {MSG_PLAY_MUSIC, MSG_FE_END_GAME_TO_MAP, MSG_END_OF_GAME_CLEANUP, 15060}, 1,
       15060},
      {"restart the round",
       MSG_RESET_ROUND_STATE,
       {MSG_MUSIC_GAME_RESUME, MSG_GME_UNPAUSE_LAND_LEFT, MSG_GME_UNPAUSE_LAND_RIGHT, MSG_GME_RESTART_ROUND},
       0,
       MSG_RESET_ROUND_STATE},
  };
  // The screens that follow show nothing here.
  for (int screen : {FrontendTask::kPauseScreen, FrontendTask::kTitleScreen, 15060}) AddScreen(screen, {});
  // Each case pauses first and clears the records, then unblocks input and clears the screen
  // afterwards so the next case starts unpaused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Send(MSG_FE_PAUSE);
    Frames(1);
    ASSERT_EQ(GetInt(kGameValuePaused), 1);
    world.messages.Clear();
    world.audio.ClearCalls();
    Send(c.message);
    Frames(2);
    EXPECT_EQ(IdsAmong(watched), c.ids);
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_STOP), c.musicStops);
    EXPECT_EQ(GetInt(kGameValuePaused), 0);
    // Quitting resumes no sounds; going to the map or restarting resumes them once.
    EXPECT_EQ(world.audio.CallsOf("ResumeAllSounds").size(), c.message == MSG_FE_QUIT_GAME ? 0u : 1u);
    EXPECT_EQ(frontend->GetScreen(), c.screen);
    if (c.message != MSG_FE_QUIT_GAME) {
      // Only the map screen (15060) leaves the front end active.
      EXPECT_EQ(frontend->IsActive(), c.screen == 15060);
    }
    Send(MSG_FE_UNBLOCK_INPUT);
    Send(MSG_FE_CLEAR);
    Frames(1);
  }
}

TEST_F(GameStartTest, TheEndsOfAGameCleanUpFirstAndThenShowTheirScreen) {
  const struct {
    int message;
    int screen;
    // atOnce: the map screen shows during the message itself; the others show only after a frame,
    // always after MSG_END_OF_GAME_CLEANUP.
    bool atOnce;
  } cases[] = {
      {MSG_FE_END_GAME_TO_MAP, 15060, true},
      {MSG_FE_END_GAME_TO_RESULT, 15018, false},
      {MSG_FE_END_GAME_TO_TITLE, 15005, false},
      {MSG_FE_END_GAME_TO_ROUTE_DONE, 15105, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Screen 0 and an inactive front end, so a screen change can only come from the message.
    frontend->ShowScreen(0);
    frontend->SetActive(false);
    world.messages.Clear();
    Send(c.message);
    EXPECT_EQ(frontend->GetScreen(), c.atOnce ? c.screen : 0);
    Frames(1);
    EXPECT_EQ(frontend->GetScreen(), c.screen);
    EXPECT_EQ(IdsAmong({MSG_END_OF_GAME_CLEANUP, c.screen}), (std::vector<int>{MSG_END_OF_GAME_CLEANUP, c.screen}));
  }
}

TEST_F(GameStartTest, TheGameOverDisplayLeadsToTheScreenOfTheGameType) {
  const struct {
    int gameType;
    int screen;
  } cases[] = {{1, 15060}, {2, 15020}, {3, 15005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gameType);
    SetInt(8000006, c.gameType);
    frontend->ShowScreen(0);
    frontend->SetActive(false);
    ASSERT_NE(world.Create<GameOverEntity>(GameOverEntity::kTypeId), nullptr);
    // Runs the display's whole time in frames plus two more, so the entity has finished and the
    // front end has handled its end.
    Frames(GameOverEntity::kShowMs / kFrameMs + 2);
    EXPECT_EQ(frontend->GetScreen(), c.screen);
    EXPECT_TRUE(frontend->IsActive());
  }
}

TEST_F(GameStartTest, AfterTheAttractGameTheMenusComeBackToTheGameTypeScreen) {
  ZuvLogCapture log;
  Send(MSG_FE_AFTER_GAME);
  EXPECT_NE(log.Text().find("FrontendTask PostGameCleanupMsgs called \n"), std::string::npos);
  // 21002 once, then 21003 once for each player 0-3, then tasks go away, entities are purged and
  // music stops, in that order.
  EXPECT_EQ(IdsAmong({21002, 21003, MSG_GAME_TASKS_GO_AWAY, MSG_PURGE_GAME_ENTITIES, MSG_MUSIC_STOP}),
            (std::vector<int>{21002, 21003, 21003, 21003, 21003, MSG_GAME_TASKS_GO_AWAY, MSG_PURGE_GAME_ENTITIES,
                              MSG_MUSIC_STOP}));
  std::vector<int> players;
  for (const RecordedMessage& message : world.messages.Of(21003)) players.push_back(message.param);
  EXPECT_EQ(players, (std::vector<int>{0, 1, 2, 3}));
  // The menus return on 15007 with a background and an active front end.
  EXPECT_NE(frontend->GetBackground(), nullptr);
  EXPECT_EQ(frontend->GetScreen(), 15007);
  EXPECT_TRUE(frontend->IsActive());
}

}  // namespace

// Rounds played headless with the real in-game tasks, frame by frame at
// 20 ms, over stand-in entities.
//
// The round's rules alone: the Game Logic, Game Mode Event and Land Tasks
// with a game mode of one script (a LOADLEVEL of a test level, a score
// pop-up, a script timer, the land speed, and a win condition on the red
// combo counter): the wall fills and scrolls, a stand-in missile's hit
// starts a chain of red blocks, the counter reaches the win condition and,
// after the round's 4000 ms, the wipe request with its completion goes out;
// the end of the game then takes the tasks away with blocks and pickups
// still alive.
//
// A whole game: every in-game task together, made as the front end starts
// a game (the Game Logic Task first, so its collision pass opens each frame
// before the Player Tasks' updates), with the program's own Game Mode Event,
// Particle and Water Tasks already there: the character moves and fires, the
// HUD shows the score and the lives, the water follows the game's events,
// and the end of the game purges every entity of the round.
//
// The demo data set: the Default mode of the run folder, selected through
// the mode index as the game selects it, with the real tuning tables,
// builds its wall from its level list and the wall scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "DemoTextData.h"
#include "LandTestRig.h"
#include "StandInHud.h"
#include "StandInPlayer.h"
#include "StandInRoundEntities.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "app/GameServices.h"
#include "app/GameSwitches.h"
#include "entities/ParticleParams.h"
#include "entities/WaterEntity.h"
#include "tasks/GameLogicTask.h"
#include "tasks/GameModeEventTask.h"
#include "tasks/GameModeManager.h"
#include "tasks/HudTask.h"
#include "tasks/LandTask.h"
#include "tasks/LevelFile.h"
#include "tasks/ParticleTask.h"
#include "tasks/PlayerTask.h"
#include "tasks/SeaMonsterTask.h"
#include "tasks/SealifeTask.h"
#include "tasks/StartGameTask.h"
#include "tasks/TimerTask.h"
#include "tasks/WaterTask.h"
#include "tasks/WeatherTask.h"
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

// A one-player game: the level, the score switched on, a quick land, two
// lives for the player and the sea moved to -170 in Start; Play wins once
// three red blocks have popped.
const char kGameScript[] =
    "GAMEMODE Game\n"
    "REDCOMBOCOUNTER R\n"
    "TEXTBUFFER LVLS round.gzl ENDBUFFER\n"
    "LOOP Start DO\n"
    "  SETPARAMETER BUFFERNAME LVLS SETPARAMETER NUMLINES 12 SENDMESSAGE LOADLEVEL\n"
    "  SENDMESSAGE ACTIVATESCORE\n"
    "  SETPARAMETER INTERVAL 1000 SENDMESSAGE SETLANDSPEED\n"
    "  SETPARAMETER LIVES 2 SENDMESSAGE SETLIVES\n"
    "  SETPARAMETER POSITION 0 -170 0 0 SENDMESSAGE CHANGEWATERHEIGHT\n"
    "  GOTOLOOP Play\n"
    "ENDLOOP\n"
    "LOOP Play DO\n"
    "  IF R ISGREATERTHANOREQUALTO 3 THEN SENDMESSAGE WINCONDITION GOTOLOOP Over ENDIF\n"
    "ENDLOOP\n"
    "LOOP Over DO ADD 1 TO Z ENDLOOP\n"
    "ENDFILE\n";

// The lines of a log capture that tell of a failure ("***").
std::vector<std::string> FailureLines(const ZuvLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.find("***") != std::string::npos) lines.push_back(line);
  return lines;
}

class HeadlessRoundTest : public ::testing::Test {
 protected:
  HeadlessRoundTest() : m_previousManager(g_GameModeManager) {
    UseRoundStandIns(rig.standIns);
    UsePlayerStandIns(rig.standIns);
    UseHudStandIns(rig.standIns);
    ZwinSetDriveRoot('C', rig.folder.Path().c_str());
    g_GameModeManager = &manager;
  }
  ~HeadlessRoundTest() override {
    manager.Clear();
    g_GameModeManager = m_previousManager;
    ZwinSetDriveRoot('C', nullptr);
  }

  void Create(int typeId, void* data = nullptr) {
    world.root().SendMessage(MSG_CREATE_TASK, typeId, data);
  }
  template <class T>
  T* FindTask() {
    for (size_t i = 0; i < world.root().GetChildCount(); ++i) {
      if (auto* task = dynamic_cast<T*>(world.root().GetChild(i))) return task;
    }
    return nullptr;
  }
  // Where the task of the class is among the root's tasks (their update
  // order), or -1.
  template <class T>
  int TaskOrder() {
    for (size_t i = 0; i < world.root().GetChildCount(); ++i) {
      if (dynamic_cast<T*>(world.root().GetChild(i))) return static_cast<int>(i);
    }
    return -1;
  }

  // The test level: rows of one colour (yellow, red, green), a star in the
  // green row; LOADLEVEL repeats it to twelve rows. Written as
  // "demo\levels\round.gzl" in the rig's folder, the world's storage.
  void WriteRoundLevel() {
    rig.WriteLevel("round.gzl", GzlFile::FromRows({std::vector<int>(8, 1), std::vector<int>(8, 2),
                                                   {3, 3, 3, 10, 3, 3, 3, 3}}));
  }
  // Writes the script as "demo\modes\<file>", parses it and makes its mode
  // the next one (game value 8000017).
  void LoadScript(const std::string& file, const char* script, const char* mode) {
    rig.folder.Write("demo/modes/" + file, script);
    ASSERT_EQ(manager.LoadModeFile(ZString(("demo\\modes\\" + file).c_str())), S_OK)
        << rig.folder.Read("ParseErrorLog.txt");
    world.SetText(GameLogicTask::kGameValueNextMode, mode);
  }

  // A red missile of player 0 strikes the middle of the first all-red row of
  // side 0's wall; the block struck, or null when the wall has no such row.
  BaseEntity* StrikeRedRow() {
    LandTask* land = rig.FindLand();
    if (!land) return nullptr;
    const std::vector<std::vector<int>> kinds = rig.Kinds(0);
    for (size_t row = 0; row < kinds.size(); ++row) {
      if (kinds[row] != std::vector<int>(kinds[row].size(), 2)) continue;
      BaseEntity* struck = land->GetBlock(0, static_cast<int>(row), 3);
      StandInMissile* missile = struck ? rig.Missile(1316, 2, 0, struck->GetPosition()) : nullptr;
      if (!missile) return nullptr;
      world.root().SendMessage(MSG_BLOCK_HIT, missile->GetHandle(), struck);
      return struck;
    }
    return nullptr;
  }

  // The program's own tasks, there before any game: the application's Game
  // Mode Event Task, the Particle Task and the Water Task (the sea of the
  // front end).
  void CreateProgramTasks() {
    Create(GameModeEventTask::kTypeId);
    Create(ParticleTask::kTypeId);
    Create(WaterTask::kTypeId);
  }

  // The game's tasks as the front end makes them when a game of the type
  // starts: type 1, one player on one sea, the level named by game value
  // 8000012; type 3, a match on two halves of the sea with a Player Task for
  // each side the players' teams take (game values 1000005 + player: 1 the
  // left side, 2 the right), on "demo\Levels\VS.gzl". The Game Logic Task
  // comes first (it makes the Land Task in the next frame); 14510 selects
  // the game mode of game value 8000017 and starts its programs.
  void StartGameAsFrontEnd(int gameType) {
    world.SetInt(GameLogicTask::kGameValueGameType, gameType);
    world.SetInt(GameLogicTask::kGameValueSides, gameType == 3 ? 2 : 1);
    Create(GameLogicTask::kTypeId);
    if (gameType == 3) {
      world.root().SendMessage(MSG_WATER_SET_SIDES, 2, nullptr);
      float level = -140.0f;
      world.root().SendMessage(MSG_SET_WATER_LEVEL, WaterTask::kLeftCode, &level);
      world.root().SendMessage(MSG_SET_WATER_LEVEL, WaterTask::kRightCode, &level);
      Create(WeatherTask::kTypeId);
      Create(SeaMonsterTask::kTypeId);
      Create(SealifeTask::kTypeId);
      Create(SealifeTask::kTypeId, MessageDataFromInt(1));
      for (int player = 0; player < 4; ++player) {
        int team = 0;
        world.store.GetInt(1000005 + player, &team);
        if (team != 1 && team != 2) continue;
        const int side = team - 1;
        world.SetInt(PlayerTask::kControlSlotValue + side, player);
        Create(PlayerTask::kTypeId, MessageDataFromInt(side));
      }
      m_levelName = "demo\\Levels\\VS.gzl";
    } else {
      world.root().SendMessage(MSG_WATER_SET_SIDES, 1, nullptr);
      float level = 0.0f;
      world.store.GetFloat(2000001, &level);
      world.root().SendMessage(MSG_SET_WATER_LEVEL, WaterTask::kLeftCode, &level);
      Create(WeatherTask::kTypeId);
      Create(SealifeTask::kTypeId, MessageDataFromInt(1));
      Create(PlayerTask::kTypeId, MessageDataFromInt(0));
      ZString* name = nullptr;
      m_levelName = world.store.GetString(8000012, &name) ? name->GetText() : "";
    }
    Create(StartGameTask::kTypeId);
    world.root().SendMessage(MSG_MUSIC_GAME_START, 0, nullptr);
    world.root().PostMessage(MSG_RESTART_LEVEL, 0, m_levelName.data());
    Create(HudTask::kTypeId);
  }

  GameTestWorld world{GameTestWorld::kNoCollisionPass};
  LandTestRig rig{world};
  GameModeManager manager;

 private:
  GameModeManager* m_previousManager;
  std::string m_levelName;
};

TEST_F(HeadlessRoundTest, ARoundIsPlayedFromItsScriptToTheWipe) {
  WriteRoundLevel();
  LoadScript("round.txt", kScript, "Round");
  world.SetInt(LandTask::kSidesValue, 2);
  world.SetInt(GameLogicTask::kGameValueGameType, 1);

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
  BaseEntity* struck = StrikeRedRow();
  ASSERT_NE(struck, nullptr);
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

TEST_F(HeadlessRoundTest, AWholeGameOfEveryInGameTaskIsPlayedAndPurged) {
  WriteRoundLevel();
  LoadScript("game.txt", kGameScript, "Game");
  world.SetText(8000012, "demo\\levels\\round.gzl");
  SetPlayerValues(world.store, 0, 0, true, 1201);  // a person on slot 0
  world.SetInt(1000005, 1);                              // player 0 plays
  // The sea: its default level, its limits, and a missile's rise and a
  // star's drop.
  world.SetFloat(2000001, -150.0f);
  world.SetFloat(2000005, -220.0f);
  world.SetFloat(2000006, 100.0f);
  world.SetFloat(2000007, 12.0f);
  world.SetFloat(2000002, 5.0f);

  // The small fish's swimming clip, which the star's fish plays.
  world.graphics.AddClip(0x109005B, "Fish_Move", 1.0f);

  ZuvLogCapture log;
  CreateProgramTasks();
  StartGameAsFrontEnd(1);
  auto* logic = FindTask<GameLogicTask>();
  auto* player = FindTask<PlayerTask>();
  auto* hud = FindTask<HudTask>();
  auto* particles = FindTask<ParticleTask>();
  ASSERT_TRUE(logic && player && hud && particles && FindTask<WaterTask>());
  ASSERT_TRUE(FindTask<SealifeTask>() && FindTask<WeatherTask>() && FindTask<StartGameTask>());
  // The collision pass opens the frame before any player moves.
  EXPECT_LT(TaskOrder<GameLogicTask>(), TaskOrder<PlayerTask>());
  auto* character = dynamic_cast<StandInCharacter*>(player->GetCharacterEntity());
  ASSERT_NE(character, nullptr);
  EntityRef characterRef(character);
  // The game's sea (the end of the game makes the front end's again).
  EntityRef water(WaterEntity::FromGameValue(WaterEntity::kLeftWaterValue));
  ASSERT_TRUE(water);

  // The game, frame by frame: what happens before the frame. The missile's
  // fall into its own half and the star are posted as those entities post
  // them.
  std::vector<float> waterTargets;
  auto noteWater = [&] {
    auto* sea = dynamic_cast<WaterEntity*>(water.Get());
    waterTargets.push_back(sea ? WaterTask::TargetOf(*sea) : NAN);
  };
  BaseEntity* struck = nullptr;
  const std::map<int, std::function<void()>> script = {
      {1, [&] { world.root().PostMessage(MSG_MUSIC_READY, 0, nullptr); }},
      {5, noteWater},
      {10, [&] { world.root().PostMessage(MSG_INPUT_RIGHT_PRESSED, 0, nullptr); }},
      {60, [&] { world.root().PostMessage(MSG_INPUT_RIGHT_RELEASED, 0, nullptr); }},
      {80, [&] { world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr); }},
      {85, [&] { world.root().PostMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr); }},
      {90,
       [&] {
         world.root().PostMessage(MSG_MISSILE_IN_WATER, WaterTask::kLeftCode,
                                  MessageDataFromInt(0));
       }},
      {95,
       [&] {
         noteWater();
         world.root().PostMessage(MSG_LOWER_WATER, WaterTask::kLeftCode, nullptr);
         world.root().PostMessage(MSG_STAR_COLLECTED, 0, nullptr);
       }},
      {100,
       [&] {
         noteWater();
         world.root().PostMessage(MSG_START_WEATHER, 0, nullptr);
       }},
      {110, [&] { struck = StrikeRedRow(); }},
  };
  int particlesSeen = 0;
  int frame = 0;
  for (; frame < 500 && world.messages.Count(MSG_WIPE_THEN_SEND) == 0; ++frame) {
    auto step = script.find(frame);
    if (step != script.end()) step->second();
    world.Step(kFrameMs);
    particlesSeen = std::max(particlesSeen, particles->CountInUse());
    if (frame == 2) {
      // The mode started with 14510: the level, the score, the lives.
      LandTask* land = rig.FindLand();
      ASSERT_NE(land, nullptr);
      EXPECT_EQ(land->GetHeight(), 12);
      EXPECT_TRUE(g_ScoreActive);
      auto* lives = dynamic_cast<StandInScore*>(hud->GetLivesCounter(0));
      ASSERT_NE(lives, nullptr);
      EXPECT_EQ(lives->score, 2u);
    }
  }
  ASSERT_NE(struck, nullptr);
  ASSERT_EQ(world.messages.Count(MSG_WIPE_THEN_SEND), 1) << "no wipe after " << frame << " frames";
  EXPECT_EQ(world.messages.Of(MSG_WIPE_THEN_SEND)[0].param, 26056);
  noteWater();

  // The character moved for the 50 frames right was held, fired, and won.
  EXPECT_EQ(character->CountCalls("MoveRight"), 50);
  EXPECT_EQ(character->CountCalls("OnFirePressed"), 1);
  EXPECT_EQ(character->CountCalls("OnFireReleased"), 1);
  EXPECT_EQ(character->CountCalls("Win"), 1);
  // The HUD shows the points of every popped block and the script's lives.
  int points = 0;
  for (const RecordedMessage& added : world.messages.Of(MSG_ADD_SCORE)) points += added.DataInt();
  EXPECT_GE(world.messages.Count(MSG_ADD_SCORE), 3);
  auto* score = dynamic_cast<StandInScore*>(hud->GetScore(0));
  auto* lives = dynamic_cast<StandInScore*>(hud->GetLivesCounter(0));
  ASSERT_TRUE(score && lives);
  EXPECT_GT(points, 0);
  EXPECT_EQ(score->score, static_cast<uint32_t>(points));
  EXPECT_EQ(lives->score, 2u);
  // Particles: each popped block's score picture (the scores' sprites
  // 0x2040097 and 0x20400B1), and the weather's and the fish's.
  int scorePictures = 0;
  for (const RecordedMessage& spawn : world.messages.Of(MSG_SPAWN_PARTICLES)) {
    const uint32_t resource = spawn.Data<ParticleParams>()->resourceId;
    scorePictures += resource == 0x2040097 || resource == 0x20400B1 ? 1 : 0;
  }
  EXPECT_EQ(scorePictures, world.messages.Count(MSG_ADD_SCORE));
  EXPECT_GT(particlesSeen, 0);
  // The sea: the script's -170, 12 up for the missile, 5 down for the
  // star, then the win's default level (-150 scaled: (v - 200) x 0.95 +
  // 200).
  const std::vector<float> expectedTargets = {-170.0f, -158.0f, -163.0f, -132.5f};
  EXPECT_EQ(waterTargets, expectedTargets);
  // The star brought a fish into the sea; the weather runs.
  EXPECT_GE(world.CountOf(1113), 1u);
  EXPECT_TRUE(FindTask<WeatherTask>()->IsActive());
  EXPECT_TRUE(FailureLines(log).empty()) << log.Text();

  // The front end's result screen ends the game: the game's tasks go, the
  // program's stay, and of the round's entities only the sea is left.
  world.root().SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
  world.Run(3, kFrameMs);
  EXPECT_EQ(FindTask<GameLogicTask>(), nullptr);
  EXPECT_EQ(FindTask<LandTask>(), nullptr);
  EXPECT_EQ(FindTask<PlayerTask>(), nullptr);
  EXPECT_EQ(FindTask<HudTask>(), nullptr);
  EXPECT_EQ(FindTask<SealifeTask>(), nullptr);
  EXPECT_EQ(FindTask<WeatherTask>(), nullptr);
  EXPECT_EQ(FindTask<StartGameTask>(), nullptr);
  EXPECT_EQ(FindTask<ParticleTask>(), particles);
  EXPECT_NE(FindTask<GameModeEventTask>(), nullptr);
  EXPECT_NE(FindTask<WaterTask>(), nullptr);
  EXPECT_FALSE(characterRef);
  EXPECT_TRUE(StandInScope::Live<StandInEntity>().empty());
  for (BaseEntity* entity : world.root().GetEntities())
    EXPECT_EQ(entity->GetTypeId(), WaterEntity::kTypeId);
  EXPECT_NE(WaterEntity::FromGameValue(WaterEntity::kLeftWaterValue), nullptr);
  EXPECT_EQ(PlayerTask::FromSide(0), nullptr);
  // Messages to what the game's tasks held reach nothing that is gone.
  for (int id : {MSG_INPUT_LEFT_PRESSED, MSG_HUD_SET_LIVES, MSG_ADD_SCORE, MSG_STAR_COLLECTED,
                 MSG_START_WEATHER, MSG_BLOCK_HIT}) {
    world.root().SendMessage(id, 0, MessageDataFromInt(1));
  }
  // With nothing spawning them any more, the last particles run out (none
  // lives a second).
  world.Run(1000 / kFrameMs, kFrameMs);
  EXPECT_EQ(particles->CountInUse(), 0);
}

TEST_F(HeadlessRoundTest, TheDemoDataDefaultModeBuildsItsWallAndScrolls) {
  // The run folder's text data, the game's storage while it lives; the game's
  // tuning tables and mode index as start-up makes them.
  DemoTextFolder data;
  ASSERT_TRUE(world.store.ImportTweakText("tweakme.txt"));
  ASSERT_TRUE(world.store.ImportTweakText("aitweaks.txt"));
  manager.BuildIndex(GameModeManager::kIndexPath, GameModeManager::kModesFolder);
  ASSERT_GT(manager.GetModeCount(), 0);
  // A match of the default mode between two people, as the title's versus
  // game starts it.
  world.SetText(GameLogicTask::kGameValueNextMode, "Default");
  SetPlayerValues(world.store, 0, 0, true, 1201);
  SetPlayerValues(world.store, 1, 1, true, 1208);
  world.SetInt(1000005, 1);
  world.SetInt(1000006, 2);

  ZuvLogCapture log;
  CreateProgramTasks();
  StartGameAsFrontEnd(3);
  world.root().PostMessage(MSG_MUSIC_READY, 0, nullptr);
  world.Run(2, kFrameMs);
  EXPECT_NE(PlayerTask::FromSide(0), nullptr);
  EXPECT_NE(PlayerTask::FromSide(1), nullptr);

  // The mode's LOADLEVEL read its list (VS.gzl and test01.gzl, twelve rows
  // of twelve each) and took one of them whole; five of its rows stand on
  // each side.
  LandTask* land = rig.FindLand();
  ASSERT_NE(land, nullptr);
  ASSERT_TRUE(land->IsLevelLoaded());
  EXPECT_EQ(land->GetWidth(), 12);
  EXPECT_EQ(land->GetHeight(), 12);
  auto isWallOf = [&](const char* file) {
    const std::string bytes = data.Read(std::string("demo/levels/") + file);
    LevelFile level;
    std::string reason;
    EXPECT_TRUE(level.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &reason))
        << file << ": " << reason;
    if (level.Cells().size() != land->GetLevelRows().size()) return false;
    for (size_t i = 0; i < level.Cells().size(); ++i)
      if (level.Cells()[i].kind != land->GetLevelRows()[i].kind) return false;
    return true;
  };
  EXPECT_TRUE(isWallOf("test01.gzl") || isWallOf("VS.gzl"));
  auto filledRows = [&](int side) {
    int filled = 0;
    for (const std::vector<int>& row : rig.Kinds(side))
      filled += std::any_of(row.begin(), row.end(), [](int kind) { return kind != 0; }) ? 1 : 0;
    return filled;
  };
  EXPECT_EQ(filledRows(0), LandTask::kStartingRows);
  EXPECT_EQ(filledRows(1), LandTask::kStartingRows);

  // The mode sets no land speed: the land's own first row comes 10 s after
  // the game's start, after the rumble's lead, and the wall moves down.
  BaseEntity* top = nullptr;
  for (int column = 0; column < land->GetWidth() && !top; ++column)
    top = land->GetBlock(0, 0, column);
  ASSERT_NE(top, nullptr);
  EntityRef topRef(top);
  const float topY = LandBlockOf(top)->GetHomePosition().y;
  int frames = 0;
  while (world.messages.Count(MSG_LAND_ADD_ROW) == 0 && frames < 600) {
    world.Step(kFrameMs);
    ++frames;
  }
  ASSERT_EQ(world.messages.Count(MSG_LAND_ADD_ROW), 1) << "no row after " << frames << " frames";
  EXPECT_GE(frames * kFrameMs, LandTask::kStartSpeedMs);
  ASSERT_TRUE(topRef);
  EXPECT_EQ(LandBlockOf(top)->GetHomePosition().y, topY - LandTask::kRowHeight);
  EXPECT_EQ(filledRows(0), LandTask::kStartingRows + 1);
  EXPECT_EQ(filledRows(1), LandTask::kStartingRows + 1);
  EXPECT_TRUE(FailureLines(log).empty()) << log.Text();
  EXPECT_EQ(rig.StaleEntries(), 0);

  world.root().SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
  world.Run(3, kFrameMs);
  EXPECT_EQ(FindTask<LandTask>(), nullptr);
  EXPECT_EQ(FindTask<PlayerTask>(), nullptr);
  EXPECT_TRUE(StandInScope::Live<StandInEntity>().empty());
}

}  // namespace

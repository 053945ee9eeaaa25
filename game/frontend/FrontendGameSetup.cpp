// The Front End Task's game set-up: the game values written when a game is
// chosen, leaving the menus, the start of a game's tasks by game type, the
// debug starts, the missions and the computer opponents.
#include <iterator>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/GameServices.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendGameValues.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameLogicTask.h"
#include "tasks/GameModeManager.h"
#include "tasks/HudTask.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "tasks/SeaMonsterTask.h"
#include "tasks/SealifeTask.h"
#include "tasks/StartGameTask.h"
#include "tasks/WaterTask.h"
#include "tasks/WeaponList.h"
#include "tasks/WeatherTask.h"
#include "tasks/WiperTask.h"
#include "win/kernel.h"

using namespace frontend_values;

namespace {

// Screen ids, used here as message ids for RequestScreen and PostMessage.
constexpr int kModeListScreen = 15062;
constexpr int kTeamScreen = 15051;
constexpr int kMapScreen = 15060;
constexpr int kTournamentIntroScreen = 15081;
constexpr int kHighScoreEntryScreen = 15020;
constexpr int kGameTypeScreen = 15007;
// Posted at the end of every game start; no task acts on it.
constexpr int kMsgGameSetUp = 15066;
// The match's level name (the Game Logic Task takes the level from its
// mode script).
constexpr char kMatchLevel[] = "demo\\Levels\\VS.gzl";
// The water level of both halves of a match.
constexpr float kMatchWaterLevel = -140.0f;
// The play field's left and right limits of the two halves.
constexpr float kPlayFieldLimitValues[4] = {-160.0f, 160.0f, -200.0f, 200.0f};
// The game values every game start sets (5001103, 5001108-5001110).
constexpr int32_t kStartValueSettings[] = {4, 3, 0, 0};
// The computer opponents' characters, ended by the end marker.
constexpr int kComputerOpponents[] = {1208, FrontendTask::kOpponentsEnd};
// Binding groups the missions switch off before player 0's goes on.
constexpr int kMissionDisabledGroups[] = {FrontendTask::kMenuBindings, 1, 2, 3};

// Asks for a new task of typeId and passes data through unchanged, for example
// MessageDataFromInt(1) for the second Sealife or Player Task.
void CreateTask(MessageReceiver& sender, int typeId, void* data = nullptr) {
  sender.SendMessage(MSG_CREATE_TASK, typeId, data);
}

// The level is passed by the address of this function's parameter, so the pointer is valid only
// until this call returns.
void SetWaterLevel(MessageReceiver& sender, int sideCode, float level) {
  sender.SendMessage(MSG_SET_WATER_LEVEL, sideCode, &level);
}

// Reads the stored default level, and falls back to the Water Task's front-end level when the
// value is missing or there is no store.
float DefaultWaterLevel() { return ReadFloat(kDefaultWaterLevel, WaterTask::kFrontEndLevel); }

// The debug starts: 15033 goes to the high-score entry, 15034 starts a
// two-player match on the default level, 15035 a reduced one (one player,
// the Game Logic Task), 15036 nothing. The front end is inactive during the
// game, so that the pause key reaches it.
void BuildHighScoreTest(FrontendTask& frontend) {
  frontend.PostMessage(kHighScoreEntryScreen, 0, nullptr);
}

// Both halves get the same default level in water mode 2. The tasks are created before the music
// start and the posted restart, and the front end goes inactive last.
void BuildDebugMatch(FrontendTask& frontend) {
  frontend.RemoveBackgroundSet();
  WriteInt(kWaterMode, 2);
  frontend.SendMessage(MSG_WATER_SET_SIDES, 2, nullptr);
  const float level = DefaultWaterLevel();
  SetWaterLevel(frontend, WaterTask::kLeftCode, level);
  SetWaterLevel(frontend, WaterTask::kRightCode, level);
  CreateTask(frontend, GameLogicTask::kTypeId);
  CreateTask(frontend, WeatherTask::kTypeId);
  CreateTask(frontend, SealifeTask::kTypeId, nullptr);
  CreateTask(frontend, SealifeTask::kTypeId, MessageDataFromInt(1));
  CreateTask(frontend, SeaMonsterTask::kTypeId);
  CreateTask(frontend, PlayerTask::kTypeId, MessageDataFromInt(0));
  CreateTask(frontend, PlayerTask::kTypeId, MessageDataFromInt(1));
  frontend.SendMessage(MSG_MUSIC_GAME_START, 0, nullptr);
  frontend.PostMessage(MSG_RESTART_LEVEL, 0, nullptr);
  frontend.SetActive(false);
}

// Unlike the debug match, this leaves the stored water mode as it is, creates only player 0 and
// the Game Logic Task, and posts no restart.
void BuildReducedDebugGame(FrontendTask& frontend) {
  frontend.RemoveBackgroundSet();
  frontend.SendMessage(MSG_WATER_SET_SIDES, 2, nullptr);
  const float level = DefaultWaterLevel();
  SetWaterLevel(frontend, WaterTask::kLeftCode, level);
  SetWaterLevel(frontend, WaterTask::kRightCode, level);
  CreateTask(frontend, PlayerTask::kTypeId, MessageDataFromInt(0));
  CreateTask(frontend, GameLogicTask::kTypeId);
  frontend.SendMessage(MSG_MUSIC_GAME_START, 0, nullptr);
  frontend.SetActive(false);
}

// Each registration ties a debug screen id to its builder, so requesting that id runs the builder.
const ScreenRegistration c_highScoreTest(15033, &BuildHighScoreTest);
const ScreenRegistration c_debugMatch(15034, &BuildDebugMatch);
const ScreenRegistration c_reducedDebugGame(15035, &BuildReducedDebugGame);

}  // namespace

// Returns true when the message is one of the set-up messages handled here, and false so that the
// caller can try other handlers.
bool FrontendTask::HandleGameSetupMessage(const Message& message) {
  const int param = message.param;
  switch (message.id) {
    case MSG_FE_NEW_TYPE1_GAME:
      // Type 1: player 0 is the only person, in team 1. The other players' take-part values are
      // not written here.
      WriteInt(kGameType, 1);
      WriteInt(kPlayerIsPerson, 1);
      for (int player = 1; player < 4; ++player) WriteInt(kPlayerIsPerson + player, 0);
      WriteInt(kPlayerTakesPart, 1);
      RequestScreen(kCharacterScreen);
      return true;
    case MSG_FE_NEW_TYPE2_GAME:
      // Type 2: player 0 in team 1 plays player 1 in team 2, and players 2 and 3 sit out. Only
      // player 0 is marked as a person.
      WriteInt(kGameType, 2);
      WriteInt(kPlayerIsPerson, 1);
      for (int player = 1; player < 4; ++player) WriteInt(kPlayerIsPerson + player, 0);
      WriteInt(kPlayerTakesPart, 1);
      WriteInt(kPlayerTakesPart + 1, 2);
      WriteInt(kPlayerTakesPart + 2, 0);
      WriteInt(kPlayerTakesPart + 3, 0);
      RequestScreen(kModeListScreen);
      return true;
    case MSG_FE_NEW_TYPE3_GAME:
      // Type 3 on its own keeps every stored player value and goes straight to the mode list.
      WriteInt(kGameType, 3);
      RequestScreen(kModeListScreen);
      return true;
    case MSG_FE_NEW_TYPE3_CPU_GAME:
    case MSG_FE_NEW_TYPE3_PAIR_GAME: {
      // The pair game sets the versus value to 1 (player 1 is a person). The CPU game sets it to 0
      // and restarts the opponent cycle, which writes the first opponent's character.
      const bool pair = message.id == MSG_FE_NEW_TYPE3_PAIR_GAME;
      WriteInt(kGameType, 3);
      WriteInt(kPlayerTakesPart, 1);
      WriteInt(kPlayerTakesPart + 1, 2);
      WriteInt(kPlayerTakesPart + 2, 0);
      WriteInt(kPlayerTakesPart + 3, 0);
      WriteInt(kPlayerIsPerson, 1);
      WriteInt(kVersusComputer, pair ? 1 : 0);
      if (!pair) NextComputerOpponent(true);
      RequestScreen(kModeListScreen);
      // Only these two starts set Back from the mode list to lead to the game type screen.
      m_backScreen = kGameTypeScreen;
      return true;
    }
    case MSG_FE_MODE_CHOSEN: {
      WriteInt(kChosenIndex, param);
      // The chosen index is stored even when it is out of range. The mode name is stored only when
      // the index is valid and both the manager and the store exist.
      if (g_GameModeManager && param >= 0 && param < g_GameModeManager->GetModeCount() && g_GameDataStore) {
        const ZString name = g_GameModeManager->GetModeName(param);
        g_GameDataStore->SetValue(GameDataStore::kKindString, kModeName, false, &name);
      }
      const bool fourPlayers = g_GameApp && g_GameApp->m_FourPlayers;
      // Goes to the team screen only when the application runs four players and the game type is
      // not 2; otherwise it goes straight to character choice.
      RequestScreen(GetGameType() != 2 && fourPlayers ? kTeamScreen : kCharacterScreen);
      return true;
    }
    case MSG_FE_CHARACTER_CHOSEN:
      CharacterChosen(param);
      return true;
    case MSG_FE_LEAVE_TO_GAME:
    case MSG_FE_LEAVE_TO_GAME_2:
    case MSG_FE_LEAVE_FOR_GAME:
      LeaveForGame();
      return true;
    case MSG_FE_START_MISSION:
      StartMission(param);
      return true;
    case MSG_FE_MODE_PAGE_UP:
    case MSG_FE_MODE_PAGE_DOWN:
      // Page down adds one and page up takes one away, and the page never goes below 0.
      m_modePage += message.id == MSG_FE_MODE_PAGE_DOWN ? 1 : -1;
      if (m_modePage < 0) m_modePage = 0;
      RequestScreen(kModeListScreen);
      return true;
    case MSG_FE_MISSION_PAGE_UP:
    case MSG_FE_MISSION_PAGE_DOWN:
      // The mission list moves five entries per page, and screen 15087 is requested again to show
      // the new page.
      m_missionOffset += message.id == MSG_FE_MISSION_PAGE_DOWN ? 5 : -5;
      RequestScreen(15087);
      return true;
    case MSG_FE_START_NEXT_GAME:
      StartGameFromFrontEnd();
      return true;
    default:
      return false;
  }
}

// Each confirmation lowers the count and clears that player's focus, and only the last one moves
// on. Type 1 clears the screen and passes the map screen id to the wiper's cover message. Type 2
// passes the leave-for-game message instead. Any other type shows the tournament intro.
void FrontendTask::CharacterChosen(int player) {
  --m_playersToConfirm;
  SetPlayerFocus(player, nullptr);
  if (m_playersToConfirm != 0) return;
  switch (GetGameType()) {
    case 1:
      ClearScreen();
      SendMessage(WiperTask::kMsgCoverWithWord, kMapScreen, nullptr);
      break;
    case 2:
      SendMessage(WiperTask::kMsgCoverWithWord, MSG_FE_LEAVE_FOR_GAME, nullptr);
      break;
    default:
      RequestScreen(kTournamentIntroScreen);
      break;
  }
}

// Takes down the screen, backgrounds, trees and focus and sets the front end inactive. No game
// task is created here; only the pending-start flag is set.
void FrontendTask::LeaveForGame() {
  ClearScreen();
  RemoveBackgroundSet();
  RemoveTrees();
  m_focus.Reset();
  m_active = false;
  m_startGamePending = true;
}

void FrontendTask::StartMission(int index) {
  // An index outside 0 to count-1 is logged and ignored before anything is taken down.
  if (index < 0 || index >= m_missions.Count()) {
    g_GlobalApp_LogContext.Info().PrintF("*** Front End Task : no mission %d (%d missions)\n", index,
                                         m_missions.Count());
    return;
  }
  ClearScreen();
  RemoveBackgroundSet();
  RemoveBackgroundButton();
  RemoveTrees();
  // A mission is stored as game type 1, with its number as the chosen index and its level, weapon
  // and mode files taken from the mission list.
  WriteInt(kGameType, 1);
  WriteInt(kChosenIndex, m_missions.GetValue(index));
  if (g_GameDataStore) {
    g_GameDataStore->SetValue(GameDataStore::kKindString, kLevelFile, false, m_missions.GetLevelFile(index));
    g_GameDataStore->SetValue(GameDataStore::kKindString, kWeaponFile, false, m_missions.GetWeaponFile(index));
    g_GameDataStore->SetValue(GameDataStore::kKindString, kModeName, false, m_missions.GetModeName(index));
  }
  m_startGamePending = true;
  WriteInt(kPlayerIsPerson, 1);
  for (int player = 1; player < 4; ++player) WriteInt(kPlayerIsPerson + player, 0);
  WriteInt(kPlayerTakesPart, 1);
  // Both binding messages are posted in this order, so the disables are queued ahead of the
  // enable.
  for (int group : kMissionDisabledGroups) PostMessage(MSG_INPUT_DISABLE_BINDINGS, group, nullptr);
  PostMessage(MSG_INPUT_ENABLE_BINDINGS, 0, nullptr);
}

// Cycles through the opponent list and never returns the end marker. With the list {1208, end}: a
// restart sets the index to 0 and picks 1208; the index becomes 1, which holds the marker, so it
// wraps to 0. A negative or past-the-last index also starts again at 0.
int FrontendTask::NextComputerOpponent(bool restart) {
  constexpr int kCount = static_cast<int>(std::size(kComputerOpponents));
  if (restart || m_opponentIndex < 0 || m_opponentIndex >= kCount - 1) m_opponentIndex = 0;
  const int character = kComputerOpponents[m_opponentIndex];
  ++m_opponentIndex;
  if (kComputerOpponents[m_opponentIndex] == kOpponentsEnd) m_opponentIndex = 0;
  WriteInt(kGameValueOpponentCharacter, character);
  return character;
}

// Blocks input, clears the weapons and per-game values, loads the generic bank and starts the
// music, then builds the tasks for the stored game type. The HUD is added for types 1 to 3 only.
void FrontendTask::StartGameTasks() {
  const int gameType = GetGameType();
  SendMessage(MSG_FE_BLOCK_INPUT, 0, nullptr);
  SendMessage(MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 1, nullptr);
  SendMessage(MSG_INPUT_CONTROLLER_CHECK_OFF, 0, nullptr);
  if (g_WeaponList) g_WeaponList->Clear();
  SendMessage(MSG_MUSIC_STOP_2, 0, nullptr);
  m_startParam = -1;
  WriteInt(kWaterSettled, 0);
  // kStartValues and kStartValueSettings pair up by index, with four entries each.
  for (size_t i = 0; i < std::size(kStartValues); ++i) WriteInt(kStartValues[i], kStartValueSettings[i]);
  WriteInt(kGameStarting, 1);
  WriteInt(kPlayerOfSide, 0);
  m_playerName.MakeEmpty();
  m_score = 0;
  LoadGenericBank();
  SendMessage(MSG_MUSIC_STOP_2, 0, nullptr);
  if (MusicOn()) {
    // The track parameter is 1 + rand % 4, so it is 1 to 4.
    SendMessage(MSG_PLAY_MUSIC, 1 + zwin_rand() % 4, nullptr);
  } else {
    PostMessage(MSG_MUSIC_READY, 0, nullptr);
  }
  for (int i = 0; i < 4; ++i) {
    const float limit = kPlayFieldLimitValues[i];
    // The limits go to kPlayFieldLimits + 0 to 3 as floats, not through WriteInt, which writes
    // ints.
    if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindFloat, kPlayFieldLimits + i, false, &limit);
  }
  StartGameOfType(gameType);
  if (gameType >= 1 && gameType <= 3) CreateTask(*this, HudTask::kTypeId);
  PostMessage(kMsgGameSetUp, 0, nullptr);
}

// Types 1 and 2 share one water field at the default level. Type 3 splits the water into two
// halves at the fixed match level. Any other type creates nothing.
void FrontendTask::StartGameOfType(int gameType) {
  if (gameType == 1 || gameType == 2) {
    WriteInt(kWaterMode, 1);
    CreateTask(*this, GameLogicTask::kTypeId);
    SendMessage(MSG_WATER_SET_SIDES, 1, nullptr);
    SetWaterLevel(*this, WaterTask::kLeftCode, DefaultWaterLevel());
    CreateTask(*this, WeatherTask::kTypeId);
    CreateTask(*this, SealifeTask::kTypeId, MessageDataFromInt(1));
    CreateTask(*this, PlayerTask::kTypeId, MessageDataFromInt(0));
    CreateTask(*this, StartGameTask::kTypeId);
    SendMessage(MSG_MUSIC_GAME_START, 0, nullptr);
    if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetSectionAutoUnload(9, false);
    ZString* level = nullptr;
    // The level name comes from the stored level file, or is empty when there is none.
    if (g_GameDataStore && g_GameDataStore->GetString(kLevelFile, &level)) {
      m_levelName = *level;
    } else {
      m_levelName.MakeEmpty();
    }
    // The name is kept in m_levelName so that the text pointer handed to the posted message stays
    // valid after this function returns.
    PostMessage(MSG_RESTART_LEVEL, 0, const_cast<char*>(m_levelName.GetText()));
    // Only type 1 turns the controller check back on.
    if (gameType == 1) SendMessage(MSG_INPUT_CONTROLLER_CHECK_ON, 0, nullptr);
    return;
  }
  if (gameType != 3) return;
  WriteInt(kWaterMode, 2);
  CreateTask(*this, GameLogicTask::kTypeId);
  SendMessage(MSG_WATER_SET_SIDES, 2, nullptr);
  SetWaterLevel(*this, WaterTask::kLeftCode, kMatchWaterLevel);
  SetWaterLevel(*this, WaterTask::kRightCode, kMatchWaterLevel);
  CreateTask(*this, WeatherTask::kTypeId);
  CreateTask(*this, SeaMonsterTask::kTypeId);
  CreateTask(*this, SealifeTask::kTypeId, nullptr);
  CreateTask(*this, SealifeTask::kTypeId, MessageDataFromInt(1));
  // The match players are created side by side before the Start Game Task.
  StartMatchSides();
  CreateTask(*this, StartGameTask::kTypeId);
  SendMessage(MSG_MUSIC_GAME_START, 0, nullptr);
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetSectionAutoUnload(9, false);
  m_levelName = kMatchLevel;
  PostMessage(MSG_RESTART_LEVEL, 0, const_cast<char*>(m_levelName.GetText()));
}

void FrontendTask::StartMatchSides() {
  // Team 1 plays side 0, then side 2; team 2 side 1, then side 3. A side
  // is free while its Player Task value is 0; the new task names itself
  // there, so the team's next player gets the second side.
  for (int player = 0; player < 4; ++player) {
    const int team = ReadInt(kPlayerTakesPart + player, 0);
    // Players whose team is not 1 or 2 get no task, and a player whose team already has both sides
    // taken gets none either.
    if (team != 1 && team != 2) continue;
    const int first = team - 1;
    int side = -1;
    if (ReadInt(kPlayerTask + first, 0) == 0) {
      side = first;
    } else if (ReadInt(kPlayerTask + first + 2, 0) == 0) {
      side = first + 2;
    }
    if (side < 0) continue;
    // Example: player 2 in team 2, with side 1 taken, gets side 3, so kPlayerOfSide + 3 holds 2.
    WriteInt(kPlayerOfSide + side, player);
    CreateTask(*this, PlayerTask::kTypeId, MessageDataFromInt(side));
  }
}

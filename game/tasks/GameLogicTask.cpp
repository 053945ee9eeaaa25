/*
 * Runs one game's round logic for both sides of the field. The constructor resets the stored round
 * values, applies the backdrop, makes a divider when the stored side count is above one, and loads
 * the players' sound banks. Each Update steps the collision manager and the sides' programs, then
 * may open the divider or spawn a bubble. HandleMessage gives every message to m_sides first and
 * handles the rest itself: round ends go through EndRound, which picks a result screen or a
 * restart by the stored game type. Collecting all title letters on a side starts that side's havoc
 * mode.
 */
#include "tasks/GameLogicTask.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ZString.h"
#include "ZVector3.h"
#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BackdropTheme.h"
#include "entities/BubbleEntity.h"
#include "entities/CollisionManager.h"
#include "entities/GameMath.h"
#include "entities/GameOverEntity.h"
#include "entities/IDivider.h"
#include "entities/IHavocMode.h"
#include "entities/LandBlockEntity.h"
#include "entities/PlayField.h"
#include "entities/StarEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameModeManager.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "tasks/WeaponList.h"

namespace {

// Registers the task's factory: the int argument is ignored, and each call makes a new
// GameLogicTask under the given root.
const TaskRegistration c_registration(GameLogicTask::kTypeId, [](GameRoot* root, int) -> Task* {
  return new GameLogicTask(root);
});

// Type ids passed to MSG_CREATE_TASK, CreateEntity and MSG_KILL_ENTITIES_OF_TYPE.
constexpr int kLandTaskType = 1115;
constexpr int kDividerType = 1111;
constexpr int kBubbleType = 1104;
constexpr int kHavocModeType = 1662;
constexpr int kPopUpType = 1152;
constexpr int kPopUpTextType = 1666;
constexpr int kPopUpScoreType = 1323;

// Result messages whose meaning belongs to their receivers.
constexpr int kMsgBackdropApplied = 26004;
constexpr int kMsgWeaponListLoaded = 26017;
constexpr int kMsgLeftPanelDim = 26019;
constexpr int kMsgRightPanelDim = 26020;
constexpr int kMsgPanelsDim = 26027;
constexpr int kMsgPanelsFadeClear = 15074;
constexpr int kMsgTitleLetterCollected = 16023;
constexpr int kMsgUncoverScreen = 23023;
// The front end's result screens.
constexpr int kMsgResultWin = 26056;
constexpr int kMsgResultMatchDecided = 26059;
constexpr int kMsgResultOther = 26060;
constexpr int kMsgResultGameOver = 26061;

// The key queried through MSG_INPUT_GET_KEY_STATE when stepping backdrops; while it is held the
// step goes backwards.
constexpr int kKeyLeftShift = 42;
constexpr int kGameValueTitleLetterMode = 7000001;
constexpr int kGameValueAllBanks = 1000201;
constexpr int kGameValueRoundOver = 1000205;
// Per-slot ids are the base plus the slot, so slot 2 reads 1000007 and 5000023.
constexpr int kGameValueSlotPlaying = 1000005;  // + the player slot
constexpr int kGameValueCharacter = 5000021;    // + the player slot
constexpr int kGameValueWaterDefault = 2000005;
constexpr int kGameValueWaterLowest = 2000009;
constexpr int kTextRoundResult = 3000058;
constexpr int kTextRoundNumber = 3100130;

// The chance, per Update, of spawning one bubble, tested against RandomUnit().
constexpr float kBubbleChance = 0.01f;
constexpr float kBubbleY = -260.0f;
constexpr float kBubbleScale = 0.3f;

// The theme resources' graphical settings: render bin, and whether depth
// writes and tests are switched off.
struct ThemeSetting {
  int number;
  int bin;
  bool noDepth;
};
// For each entry, ApplyBackdrop looks up theme value `number`, sets its render bin and, when
// noDepth is set, turns off its depth writes and tests.
constexpr ThemeSetting kThemeSettings[] = {
    {1, 12, false}, {2, 7, true}, {3, 5, true}, {4, 9, false}, {5, 5, true}, {6, 9, false},
};

// The value starts as the fallback, so the fallback comes back when there is no store; GetInt's
// result is not checked.
int ReadInt(int id, int fallback) {
  int value = fallback;
  if (g_GameDataStore) g_GameDataStore->GetInt(id, &value);
  return value;
}

// Writes nothing when there is no store.
void WriteInt(int id, int value) {
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, id, false, &value);
}

// The bank code of a character type: "Grub" (1201) and "Gote" (1208); any
// other type keeps the code the slots before it gave.
std::string BankCode(int characterType, const std::string& previous) {
  // A type that is neither keeps the earlier slot's code: slots of types 1201 then 0 give "Grub"
  // both times, and the empty string until a known type is seen.
  if (characterType == 1201) return "Grub";
  if (characterType == 1208) return "Gote";
  return previous;
}

ZVector4 Vec(float x, float y, float z, float w) { return ZVector4(x, y, z, w); }

}  // namespace

// The stored side count defaults to 1, so a divider exists only for two or more sides; the land
// task is posted, not sent, so it is made after this constructor has returned.
GameLogicTask::GameLogicTask(MessageReceiver* parent) : Task(parent) {
  m_collision = new CollisionManager();
  ApplyBackdrop();
  WriteInt(kGameValueTitleLetterMode, 0);
  m_sideCount = ReadInt(kGameValueSides, 1);
  if (m_sideCount > 1) m_divider = CreateEntity(kDividerType);
  PostMessage(MSG_CREATE_TASK, kLandTaskType, nullptr);
  PostMessage(MSG_LAND_RESET, 0, nullptr);
  SetName("Game Logic Task");
  ResetTitleLetters(0);
  ResetTitleLetters(1);
  WriteInt(kGameValueRoundWins0, 0);
  WriteInt(kGameValueRoundWins1, 0);
  LoadSoundBanks();
}

// The backdrop instance is deleted only when one was made (m_backdrop is -1 otherwise).
GameLogicTask::~GameLogicTask() {
  if (m_backdrop >= 0 && g_GraphicalResourceManager)
    g_GraphicalResourceManager->DeleteInstance(m_backdrop);
  UnloadSoundBanks();
  delete m_collision;
}

// `side & 1` folds any side to 0 or 1; a letter outside 0 to kTitleLetters - 1 answers false.
bool GameLogicTask::HasTitleLetter(int side, int letter) const {
  if (letter < 0 || letter >= kTitleLetters) return false;
  return m_titleLetters[side & 1][letter] != 0;
}

IDivider* GameLogicTask::Divider() const { return DividerOf(m_divider.Get()); }

int GameLogicTask::GameType() const { return ReadInt(kGameValueGameType, 0); }

// After MSG_GAME_TASKS_GO_AWAY clears m_active, the task does nothing more each frame.
void GameLogicTask::Update(int dt) {
  if (!m_active) return;
  if (m_collision) m_collision->Update(dt);
  if (m_sides.RunFrame()) m_scriptsRan = true;
  // m_scriptsRan stays true once RunFrame has reported true, until RestartRound clears it; only
  // then may the divider open at random. With no store the chance stays 0.
  if (BaseEntity* divider = m_divider.Get(); divider && m_scriptsRan) {
    float chance = 0.0f;
    if (g_GameDataStore) g_GameDataStore->GetFloat(kGameValueDividerChance, &chance);
    if (RandomUnit() < chance) {
      if (IDivider* control = Divider()) control->Open();
    }
  }
  if (RandomUnit() < kBubbleChance) {
    // The cast leaves out any entity of that type that is not a BubbleEntity; the bubble appears
    // at a random x across the play field at a fixed height and scale.
    if (auto* bubble = dynamic_cast<BubbleEntity*>(CreateEntity(kBubbleType))) {
      bubble->Spawn(RandomBetween(kPlayFieldLeft, kPlayFieldRight), kBubbleY, 0.0f, kBubbleScale);
    }
  }
  Task::Update(dt);
}

void GameLogicTask::HandleMessage(Message* message) {
  // Fire presses and releases are dropped while paused, before m_sides can see them.
  if (IsGamePaused() &&
      (message->id == MSG_INPUT_FIRE_PRESSED || message->id == MSG_INPUT_FIRE_RELEASED)) {
    return;
  }
  // OfferMessage answering false swallows the message; HandleProgramMessage answering true means
  // the sides' programs handled it.
  if (!m_sides.OfferMessage(*message)) return;
  if (m_sides.HandleProgramMessage(*message)) return;

  // The data is read as event parameters for every message, but only cases that carry them use
  // `params`, and each checks it for null.
  const auto* params = static_cast<const GameModeEventParams*>(message->data);
  switch (message->id) {
    case MSG_GAME_TASKS_GO_AWAY:
      g_GlobalApp_LogContext.Info() << "Game Logic Task posting to go away \n";
      // The delete is posted rather than done now; removing the timers and clearing m_active keeps
      // the task idle until then.
      PostMessage(MSG_DELETE_TASK, 0, this);
      RemoveScriptTimers();
      m_active = false;
      break;
    case MSG_ENTITY_REMOVED:
      // Drops the reference when the removed entity is the divider, so later divider messages find
      // none.
      if (message->data && message->data == m_divider.Get()) m_divider.Reset();
      break;
    case MSG_START_LEVEL_FILE:
      // Timers go first so no old script timer fires into the new level; the mode is chosen before
      // the land loads the file named in the data.
      RemoveScriptTimers();
      SendBlockScaleReset();
      SelectNextGameMode();
      SendMessage(MSG_LAND_LOAD_FILE, 0, message->data);
      break;
    case MSG_LOAD_WEAPON_LIST_FILE:
      if (g_WeaponList && message->data)
        g_WeaponList->LoadFile(static_cast<const char*>(message->data));
      // Sent even when no list was loaded or no name was given.
      SendMessage(kMsgWeaponListLoaded, 0, nullptr);
      break;
    case MSG_RESTART_LEVEL:
      SendBlockScaleReset();
      RemoveScriptTimers();
      SelectNextGameMode();
      break;
    case MSG_RESET_ROUND_STATE:
      ResetTitleLetters(0);
      ResetTitleLetters(1);
      break;
    case MSG_DEBUG_NEXT_BACKDROP: {
      uint8_t shift = 0;
      SendMessage(MSG_INPUT_GET_KEY_STATE, kKeyLeftShift, &shift);
      // Adding kBackdropCount - 1 steps back one without a negative remainder: with 8 backdrops,
      // index 0 goes to 7.
      g_BackdropIndex = (g_BackdropIndex + (shift ? kBackdropCount - 1 : 1)) % kBackdropCount;
      ApplyBackdrop();
      break;
    }
    case MSG_GME_WIN_CONDITION:
      SendMessage(MSG_KILL_ENTITIES_OF_TYPE, kPopUpType, nullptr);
      SendMessage(MSG_KILL_ENTITIES_OF_TYPE, kPopUpTextType, nullptr);
      SendMessage(MSG_GME_CLEAR_PROJECTILES, 0, nullptr);
      // Side 1 winning dims the left panel, side 0 the right; any other side or no parameters dims
      // neither.
      if (params && params->ints[GameModeEventParams::kSide] == 1)
        SendMessage(kMsgLeftPanelDim, 0, nullptr);
      if (params && params->ints[GameModeEventParams::kSide] == 0)
        SendMessage(kMsgRightPanelDim, 0, nullptr);
      EndRound(*message, true);
      break;
    case MSG_GME_GAME_OVER:
      EndRound(*message, false);
      break;
    case MSG_GME_OPEN_DIVIDER:
      if (IDivider* divider = Divider()) {
        divider->Open();
      } else {
        g_GlobalApp_LogContext.Info() << "Attempting to open the divider - it does not exist!\n";
      }
      break;
    case MSG_GME_CLOSE_DIVIDER:
      if (IDivider* divider = Divider()) {
        divider->Close();
      } else {
        g_GlobalApp_LogContext.Info() << "Attempting to close the divider - it does not exist!\n";
      }
      break;
    case MSG_GME_RESTART_ROUND:
      RestartRound();
      break;
    case MSG_GME_LOSE_CONDITION:
      SendMessage(MSG_GME_CLEAR_PROJECTILES, 0, nullptr);
      SendMessage(MSG_FE_BLOCK_INPUT, 0, nullptr);
      // Game type 1 restarts the round after the delay; a tournament shows the game-over entity at
      // once; every other type goes to the other result screen.
      if (GameType() == 1) {
        AddTimer(kRoundEndDelayMs, MSG_WIPE_WORD_THEN_SEND, 0, MSG_GME_RESTART_ROUND);
      } else if (GameType() == kGameTypeTournament) {
        RemoveScriptTimers();
        ShowGameOver();
      } else {
        AddTimer(kRoundEndDelayMs, MSG_WIPE_THEN_SEND, 0, kMsgResultOther);
      }
      break;
    case MSG_GME_LOAD_WEAPON_LIST:
      if (g_WeaponList && params) {
        // The name in the parameters is taken relative to the demo levels folder.
        ZString path("demo\\levels\\");
        path += params->text;
        g_WeaponList->LoadFile(path.GetText());
      }
      break;
    case MSG_GME_SET_NEXT_GAME_MODE:
      if (g_GameDataStore && params) {
        g_GameDataStore->SetValue(GameDataStore::kKindString, kGameValueNextMode, false,
                                  &params->text);
      }
      break;
    case MSG_GME_SET_BACKDROP: {
      if (!params) break;
      const int index = params->ints[GameModeEventParams::kBackdrop];
      // An index out of range is logged and the current backdrop kept, so only valid indices are
      // stored here.
      if (index < 0 || index >= kBackdropCount) {
        g_GlobalApp_LogContext.Info()
            << "*** Backdrop " << index << " does not exist - backdrop not changed\n";
        break;
      }
      g_BackdropIndex = index;
      ApplyBackdrop();
      break;
    }
    case MSG_GME_START_BRIEFING:
      SendMessage(kMsgPanelsDim, 0, nullptr);
      break;
    case MSG_GME_END_BRIEFING:
      SendMessage(kMsgPanelsFadeClear, 0, nullptr);
      break;
    case MSG_COLLECT_TITLE_LETTER:
      // The param's low bit picks the side; the data carries the letter index.
      CollectTitleLetter(message->param & 1, MessageDataToInt(message->data));
      break;
    case MSG_HAVOC_MODE_START:
    case MSG_HAVOC_MODE_END: {
      // The divider stays locked while either side is in the bonus mode.
      const bool start = message->id == MSG_HAVOC_MODE_START;
      IDivider* divider = Divider();
      if (divider && !IsInHavocMode(1 - (message->param & 1))) divider->Lock(start);
      if (!start) m_havocMode[message->param & 1].Reset();
      break;
    }
    case MSG_GET_HAVOC_MODE_SIDES:
      if (message->data) {
        *static_cast<int32_t*>(message->data) =
            (IsInHavocMode(0) ? 1 : 0) + (IsInHavocMode(1) ? 2 : 0);
      }
      break;
    case MSG_GET_DIVIDER_STATUS:
      if (IDivider* divider = Divider(); divider && message->data) {
        divider->GetStatus(static_cast<DividerStatus*>(message->data));
      }
      break;
    case MSG_START_HAVOC_MODE:
      StartHavocMode(message->param & 1);
      break;
    default:
      break;
  }
}

// The old instance is deleted and m_backdrop set to -1 first, so a failed create leaves no
// instance. Every theme value is set before the settings loop, which reads them back through
// GetThemeValue. kMsgBackdropApplied is sent even without a graphics manager; position and scale
// are set only on a new instance.
void GameLogicTask::ApplyBackdrop() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (m_backdrop >= 0 && graphics) graphics->DeleteInstance(m_backdrop);
  m_backdrop = -1;
  for (int number = 1; number <= kThemeValueCount; ++number) {
    SetThemeValue(number, BackdropThemeValue(g_BackdropIndex, number));
  }
  if (graphics) {
    for (const ThemeSetting& setting : kThemeSettings) {
      const uint32_t resource = GetThemeValue(setting.number);
      graphics->SetBin(resource, setting.bin);
      if (setting.noDepth) {
        graphics->SetDepthWrite(resource, false);
        graphics->SetDepthCheck(resource, false);
      }
    }
    graphics->CreateInstance(BackdropResource(g_BackdropIndex), &m_backdrop);
  }
  SendMessage(kMsgBackdropApplied, 0, nullptr);
  if (graphics && m_backdrop >= 0) {
    const ZVector3 position(0.0f, 0.0f, -70.0f);
    const ZVector3 scale(4.75f, 2.4f, 1.0f);
    graphics->SetAllItems(m_backdrop, &position, nullptr, &scale, nullptr);
  }
}

// A handle of -1 means no timer; each removed one is set to -1, so a second call removes nothing
// twice.
void GameLogicTask::RemoveScriptTimers() {
  for (GameModeSideContext& side : m_sides.sides) {
    for (int32_t& handle : side.timerHandles) {
      if (handle < 0) continue;
      RemoveTimer(handle);
      handle = -1;
    }
  }
}

void GameLogicTask::SendBlockScaleReset() {
  GameModeEventParams params;
  // Only the y of the first scale is set to 1; every other field keeps its default.
  params.vectors[GameModeEventParams::kScale1].y = 1.0f;
  SendMessage(MSG_GME_SET_BLOCK_Y_SCALE, 0, &params);
}

void GameLogicTask::SelectNextGameMode() {
  if (g_GameModeManager) {
    ZString* name = nullptr;
    // With no stored next-mode name, an empty name is passed to SelectMode.
    const bool named = g_GameDataStore && g_GameDataStore->GetString(kGameValueNextMode, &name);
    g_GameModeManager->SelectMode(named ? ZString(*name) : ZString(), false);
  }
  float lowest = 0.0f;
  // The lowest water level is reset to the default only when the default is stored.
  if (g_GameDataStore && g_GameDataStore->GetFloat(kGameValueWaterDefault, &lowest)) {
    g_GameDataStore->SetValue(GameDataStore::kKindFloat, kGameValueWaterLowest, false, &lowest);
  }
  StarEntity::SetCollectionEnabled(true);
  LandBlockEntity::SetTidePerBlock(0.0f);
  // The side programs restart after the new mode is chosen and the star and tide settings reset.
  m_sides.RestartPrograms();
}

void GameLogicTask::EndRound(const Message& message, bool fromWinCondition) {
  const auto* params = static_cast<const GameModeEventParams*>(message.data);
  // The winner defaults to side 0 without parameters and is used only to place the result text.
  const int winner = params ? params->ints[GameModeEventParams::kSide] : 0;
  // Input is blocked, havoc modes killed and the divider locked for every game type before the
  // branches.
  SendMessage(MSG_FE_BLOCK_INPUT, 0, nullptr);
  KillHavocModes();
  if (IDivider* divider = Divider()) divider->Lock(true);

  const int gameType = GameType();
  if (gameType == 1) {
    // In game type 1 the script timers are left running; the result screen depends on whether a
    // win or a game over ended the round.
    WriteInt(kGameValueRoundOver, 1);
    AddTimer(kRoundEndDelayMs, MSG_WIPE_THEN_SEND, 0,
             fromWinCondition ? kMsgResultWin : kMsgResultGameOver);
    return;
  }
  if (gameType == kGameTypeTournament) {
    RemoveScriptTimers();
    ShowGameOver();
    return;
  }
  // Every type other than 1, the tournament and 3 goes straight to the other result screen.
  if (gameType != 3) {
    RemoveScriptTimers();
    AddTimer(kRoundEndDelayMs, MSG_WIPE_THEN_SEND, 0, kMsgResultOther);
    return;
  }

  // A match of several rounds.
  SendRoundText(kTextRoundResult, nullptr, true, winner);
  const int rounds = ReadInt(kGameValueRounds, 0);
  // The round's tally follows the message param, not the parameters' side: nonzero counts a win
  // for side 1.
  const int winsId = message.param != 0 ? kGameValueRoundWins1 : kGameValueRoundWins0;
  WriteInt(winsId, ReadInt(winsId, 0) + 1);
  const int w0 = ReadInt(kGameValueRoundWins0, 0);
  const int w1 = ReadInt(kGameValueRoundWins1, 0);
  SendMessage(MSG_HUD_SET_WINS, 0, MessageDataFromInt(w0));
  SendMessage(MSG_HUD_SET_WINS, 1, MessageDataFromInt(w1));
  // This equals rounds - max(w0, w1), in 64 bits so the sum cannot overflow. With 3 rounds, 2-0
  // gives 1 < 2 and the match is decided; 1-1 gives 2, not below 1, so another round follows.
  const int64_t left = static_cast<int64_t>(std::min(w0, w1)) + rounds - w0 - w1;
  if (left < std::max(w0, w1)) {
    const int matchId = w0 > w1 ? kGameValueMatchWins0 : kGameValueMatchWins1;
    WriteInt(matchId, ReadInt(matchId, 0) + 1);
    AddTimer(kRoundEndDelayMs, MSG_WIPE_THEN_SEND, 0, kMsgResultMatchDecided);
  } else {
    AddTimer(kRoundEndDelayMs, MSG_WIPE_WORD_THEN_SEND, 0, MSG_GME_RESTART_ROUND);
  }
}

void GameLogicTask::ShowGameOver() {
  // At most one game-over entity: later calls do nothing while m_gameOver refers to one.
  if (!m_gameOver) m_gameOver = EntityRef(CreateEntity(GameOverEntity::kTypeId));
}

void GameLogicTask::RestartRound() {
  g_GlobalApp_LogContext.Info() << "MSG_GME_RESTART_ROUND handled in Gamelogic\n";
  // Clearing m_scriptsRan keeps the random divider opening off until the programs run again.
  m_scriptsRan = false;
  RemoveScriptTimers();
  SendMessage(MSG_KILL_ENTITIES_OF_TYPE, kPopUpType, nullptr);
  SendMessage(MSG_KILL_ENTITIES_OF_TYPE, kPopUpScoreType, nullptr);
  SendMessage(MSG_KILL_ENTITIES_OF_TYPE, kPopUpTextType, nullptr);
  SendMessage(MSG_GME_CLEAR_PROJECTILES, 0, nullptr);
  SendMessage(MSG_FE_BLOCK_INPUT, 0, nullptr);
  SendMessage(kMsgBackdropApplied, 0, nullptr);
  SendMessage(MSG_RESTART_LEVEL, 0, nullptr);
  SendMessage(kMsgUncoverScreen, 0, nullptr);
  if (IDivider* divider = Divider()) divider->Lock(false);
  // The shown round is the wins so far plus one: at 1-0 the text gets " 2".
  if (GameType() == 3) {
    char number[16];
    std::snprintf(number, sizeof number, " %d",
                  ReadInt(kGameValueRoundWins0, 0) + ReadInt(kGameValueRoundWins1, 0) + 1);
    SendRoundText(kTextRoundNumber, number, false, 2);
  }
  SendMessage(MSG_END_OF_ROUND, 0, nullptr);
}

// The text comes from the store, with the suffix appended; roundResult picks between the result
// style and the round-number style.
void GameLogicTask::SendRoundText(int textId, const char* suffix, bool roundResult, int side) {
  GameModeEventParams params;
  ZString* text = nullptr;
  if (g_GameDataStore && g_GameDataStore->GetString(textId, &text)) params.text = *text;
  if (suffix) params.text += suffix;
  using P = GameModeEventParams;
  if (roundResult) {
    // Over the winner's half: it swells to 1.25 times its size, at which
    // the longest language's (the Polish) leaves 40 units of the half
    // clear at each side, and settles at its size.
    params.vectors[P::kPosition] = Vec(0, 0, 0, 0);
    params.vectors[P::kScale1] = Vec(0, 0.6f, 0.6f, 0.6f);
    params.vectors[P::kScale2] = Vec(1.25f, 1.25f, 1.25f, 1.25f);
    for (int i = P::kScale3; i <= P::kScale5; ++i) params.vectors[i] = Vec(1, 1, 1, 1);
    params.vectors[P::kVelocity] = Vec(0, 0.01f, 0, 0);
    params.vectors[P::kColour1] = Vec(100, 50, 40, 1);
    params.vectors[P::kColour1 + 1] = Vec(0, 10, 20, 1);
    params.vectors[P::kColour1 + 2] = Vec(10, 50, 60, 1);
    for (int i = 3; i < 6; ++i) params.vectors[P::kColour1 + i] = Vec(0, 0, 0, 1);
    params.vectors[P::kLifetime] = Vec(0.4f, 0.8f, 3.2f, 3.6f);
  } else {
    params.vectors[P::kPosition] = Vec(0, 0, 0, 1);
    for (int i = P::kScale1; i <= P::kScale5; ++i) params.vectors[i] = Vec(2, 2, 2, 2);
    params.vectors[P::kScale2] = Vec(3, 3, 3, 3);
    params.vectors[P::kColour1] = Vec(1, 1, 1, 1);
    params.vectors[P::kColour1 + 1] = Vec(0.823f, 0.937f, 1, 1);
    params.vectors[P::kColour1 + 2] = Vec(0.823f, 0.937f, 1, 1);
    params.vectors[P::kColour1 + 3] = Vec(1, 1, 1, 1);
    for (int i = 4; i < 6; ++i) params.vectors[P::kColour1 + i] = Vec(0, 0.109f, 0.204f, 1);
    params.vectors[P::kLifetime] = Vec(0.5f, 1, 1.5f, 2.5f);
  }
  // Each animation is picked at random from 1 to 9.
  params.ints[P::kInAnimation] = zwin_rand() % 9 + 1;
  params.ints[P::kOutAnimation] = zwin_rand() % 9 + 1;
  params.ints[P::kJustify] = 2;
  params.ints[P::kSide] = side;
  SendMessage(MSG_GME_CREATE_TEXT, side, &params);
}

void GameLogicTask::CollectTitleLetter(int side, int letter) {
  if (letter < 0 || letter >= kTitleLetters) return;
  // Letters are not collected in game type 1 or while this side is in havoc mode; a letter already
  // held is ignored, so its message and HUD update happen once.
  if (GameType() == 1 || IsInHavocMode(side)) return;
  // `side` indexes the array unmasked: callers pass 0 or 1.
  uint8_t* letters = m_titleLetters[side];
  if (letters[letter]) return;
  PostMessage(kMsgTitleLetterCollected, 0, nullptr);
  letters[letter] = 1;
  SendMessage(MSG_HUD_SHOW_TITLE_LETTER, side, MessageDataFromInt(letter));
  // Returns at the first letter still missing; only a full set goes on to reset the letters, start
  // havoc mode and post the word score.
  for (int i = 0; i < kTitleLetters; ++i) {
    if (!letters[i]) return;
  }
  ResetTitleLetters(side);
  StartHavocMode(side);
  PostMessage(MSG_ADD_SCORE, side, MessageDataFromInt(ReadInt(kGameValueWordScore, 0)));
}

void GameLogicTask::ResetTitleLetters(int side) {
  for (uint8_t& letter : m_titleLetters[side & 1]) letter = 0;
  SendMessage(MSG_HUD_RESET_TITLE_LETTERS, side & 1, nullptr);
}

void GameLogicTask::StartHavocMode(int side) {
  BaseEntity* controller = CreateEntity(kHavocModeType);
  m_havocMode[side & 1] = controller;
  if (IHavocMode* control = HavocModeOf(controller)) control->Start(side & 1);
}

void GameLogicTask::KillHavocModes() {
  for (EntityRef& controller : m_havocMode) {
    // Each running controller is killed when the root exists; both references are always reset.
    if (BaseEntity* entity = controller.Get(); entity && g_GameRoot) g_GameRoot->KillEntity(entity);
    controller.Reset();
  }
}

void GameLogicTask::LoadSoundBanks() {
  IAudioResources* audio = g_AudioResourceManager;
  // Slots not playing are skipped without clearing the code; with no sound or no audio manager
  // nothing is loaded. The "All" bank is loaded only when the all-banks value is exactly 1.
  const bool noSound = g_GameApp && g_GameApp->m_NoSound;
  const bool allBanks = ReadInt(kGameValueAllBanks, 0) == 1;
  std::string code;
  for (int slot = 0; slot < 4; ++slot) {
    if (ReadInt(kGameValueSlotPlaying + slot, 0) == 0) continue;
    code = BankCode(ReadInt(kGameValueCharacter + slot, 0), code);
    if (code.empty() || noSound || !audio) continue;
    audio->LoadBank(("audio\\" + code + "Some.aud").c_str());
    if (allBanks) audio->LoadBank(("audio\\" + code + "All.aud").c_str());
  }
}

void GameLogicTask::UnloadSoundBanks() {
  IAudioResources* audio = g_AudioResourceManager;
  if (!audio) return;
  std::string code;
  // Every slot is visited whether or not it was playing, and both banks are unloaded for each code
  // found, loaded or not.
  for (int slot = 0; slot < 4; ++slot) {
    code = BankCode(ReadInt(kGameValueCharacter + slot, 0), code);
    if (code.empty()) continue;
    audio->UnloadBank(("audio\\" + code + "Some.aud").c_str());
    audio->UnloadBank(("audio\\" + code + "All.aud").c_str());
  }
}

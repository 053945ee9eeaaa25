/*
 * Carries out the game-mode scripts' requests on the game. Three messages flip global switches and
 * need no data. The rest read a GameModeEventParams block to create pop-up texts, icons and
 * scores, to start and stop a side's script timers, and to pass values to the play field, the
 * water, the game data store, the weapon list and the player's boat. Update does nothing, so all
 * the work happens inside HandleMessage.
 */
#include "tasks/GameModeEventTask.h"

#include "ZVector3.h"
#include "ZuvLog.h"
#include "app/GameSwitches.h"
#include "entities/BaseEntity.h"
#include "entities/GameMath.h"
#include "entities/IFloatingGraphic.h"
#include "entities/IScoreDisplay.h"
#include "entities/LandBlockEntity.h"
#include "entities/PlayField.h"
#include "entities/StarEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameModeSides.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "tasks/WeaponList.h"

namespace {

// Registers the factory for this type id; the integer argument is ignored.
const TaskRegistration c_registration(GameModeEventTask::kTypeId, [](GameRoot* root, int) -> Task* {
  return new GameModeEventTask(root);
});

using P = GameModeEventParams;

constexpr int kPopUpType = 1152;
constexpr int kCheatPopUpType = 1159;
constexpr int kPopUpTextType = 1666;
constexpr int kCheatTextType = 1124;
constexpr int kPopUpScoreType = 1323;

// SETTIDEPERBLOCK, and the Player Task's "move the boat to this position".
constexpr int kMsgSetTidePerBlock = 23117;
constexpr int kMsgSetPlayerPosition = 14408;
// The Water Task's side codes.
constexpr int kLeftWater = 1326;
constexpr int kRightWater = 1327;
constexpr int kGameValueBoatStartX = 4000100;  // + the player index

constexpr float kSideShift = 160.0f;
// Texts and scores are first placed at x -1000, off the visible screen, before the pop-up is
// configured with them.
constexpr float kOffScreenX = -1000.0f;
constexpr int32_t kScoreMaximum = 9999999;
constexpr float kPopUpScoreScale = 0.1f;

// Texts, icons and scores move to the sender's half.
void ShiftToSide(P& params) {
  // Side 0 moves 160 units left and side 1 moves 160 units right; any other side value leaves the
  // position unchanged.
  const int side = params.ints[P::kSide];
  if (side == 0) params.vectors[P::kPosition].x -= kSideShift;
  if (side == 1) params.vectors[P::kPosition].x += kSideShift;
}

// The slot of a TIMERn message id, or -1 (with a log line).
int TimerSlot(const P& params) {
  // Ids from kFirstScriptTimer upwards map to slots 0 to kTimers-1; for example, kFirstScriptTimer
  // + 3 gives slot 3.
  const int slot = params.ints[P::kMessageId] - GameModeEventTask::kFirstScriptTimer;
  if (slot >= 0 && slot < GameModeSideContext::kTimers) return slot;
  g_GlobalApp_LogContext.Info() << "*** Script timer message " << params.ints[P::kMessageId]
                                << " is not one of TIMER1 to TIMER10 - ignored\n";
  return -1;
}

// The side whose script sent the block, or null (with a log line).
GameModeSideContext* TimerOwner(const P& params) {
  GameModeSideContext* side = GameModeSides::FindOwner(&params);
  if (!side)
    g_GlobalApp_LogContext.Info() << "*** Script timer asked for without a side - ignored\n";
  return side;
}

}  // namespace

GameModeEventTask::GameModeEventTask(MessageReceiver* parent) : Task(parent) {
  SetName("Game Mode Event Task");
}

void GameModeEventTask::Update(int) {}

void GameModeEventTask::HandleMessage(Message* message) {
  switch (message->id) {
    case MSG_GME_DEACTIVATE_SCORE:
      g_ScoreActive = false;
      return;
    case MSG_GME_ACTIVATE_SCORE:
      g_ScoreActive = true;
      return;
    case MSG_GME_DONT_COLLECT_STARS:
      StarEntity::SetCollectionEnabled(false);
      return;
    default:
      break;
  }
  // The block of the messages below; other messages carry other data,
  // which is never read as a block.
  if (!message->data) return;
  auto* params = static_cast<P*>(message->data);
  switch (message->id) {
    case MSG_GME_CREATE_TEXT:
      CreateText(*params, kPopUpTextType, kPopUpType);
      break;
    case MSG_GME_CREATE_POPUP_TEXT:
      CreateText(*params, kCheatTextType, kCheatPopUpType);
      break;
    case MSG_GME_CREATE_ICON:
      ShiftToSide(*params);
      CreatePopUp(*params, kPopUpType, nullptr);
      break;
    case MSG_GME_CREATE_SCORE:
      CreateScore(*params);
      break;
    case MSG_GME_CREATE_TIMER:
      CreateTimer(*params);
      break;
    case MSG_GME_DELETE_TIMER:
      DeleteTimer(*params);
      break;
    case MSG_GME_SET_BLOCK_Y_SCALE: {
      const float scale = params->vectors[P::kScale1].y;
      g_PlayFieldSquash = scale;
      // The baseline moves with the squash: scale 1 gives 200 and scale 0.5 gives 260.
      g_BlockBaseline = 320.0f - 120.0f * scale;
      break;
    }
    case MSG_GME_CHANGE_WATER_HEIGHT: {
      const int side = params->ints[P::kSide];
      // Sides 0 and 2 set the left water and side 1 the right; any other side is dropped.
      if (side < 0 || side > 2) break;
      const int code = side == 1 ? kRightWater : kLeftWater;
      // The script's height is squashed about the baseline like the blocks. With squash 1
      // (baseline 200), y 150 stays 150. With squash 0.5 (baseline 260), it becomes 260 + (150 -
      // 260) * 0.5 = 205.
      float level =
          g_BlockBaseline + (params->vectors[P::kPosition].y - g_BlockBaseline) * g_PlayFieldSquash;
      SendMessage(MSG_SET_WATER_LEVEL, code, &level);
      break;
    }
    case MSG_GME_SET_GD_FLOAT:
      if (g_GameDataStore)
        g_GameDataStore->SetFloat(params->ints[P::kGameData], params->vectors[P::kGdFloat].x);
      break;
    case MSG_GME_SET_GD_INT:
      if (g_GameDataStore)
        g_GameDataStore->SetInt(params->ints[P::kGameData], params->ints[P::kGdInt]);
      break;
    case kMsgSetTidePerBlock:
      LandBlockEntity::SetTidePerBlock(params->vectors[P::kGdFloat].x);
      break;
    case MSG_GME_SET_BOAT_POSITION:
      SetBoatPosition(*params);
      break;
    case MSG_GME_RANDOM_WEAPONS: {
      int count = params->ints[P::kNumWeapons];
      if (count < 0 || count > kMaxRandomWeapons) {
        g_GlobalApp_LogContext.Info()
            << "*** RANDOMWEAPONS count " << count << " held to 0-" << kMaxRandomWeapons << "\n";
        // Out-of-range counts are clamped: -3 becomes 0, and anything above the maximum becomes
        // kMaxRandomWeapons.
        count = count < 0 ? 0 : kMaxRandomWeapons;
      }
      if (g_WeaponList) g_WeaponList->FillRandom(count);
      break;
    }
    default:
      break;
  }
}

void GameModeEventTask::CreateText(P& params, int textType, int popUpType) {
  ShiftToSide(params);
  // If CreateEntity gives null or an entity that is not a text, nothing more is created, not even
  // the pop-up.
  auto* text = dynamic_cast<TextEntity*>(CreateEntity(textType));
  if (!text) return;
  text->SetPosition(kOffScreenX, 0.0f, 0.0f);
  // The font is the position's w, truncated to an integer.
  text->SetText(params.text.GetText(), TruncToInt(params.vectors[P::kPosition].w), 1.0f);
  text->SetAlignment(params.ints[P::kJustify]);
  CreatePopUp(params, popUpType, text);
}

void GameModeEventTask::CreateScore(P& params) {
  ShiftToSide(params);
  BaseEntity* entity = CreateEntity(kPopUpScoreType);
  IScoreDisplay* score = ScoreDisplayOf(entity);
  if (!score) return;
  entity->SetPosition(kOffScreenX, 0.0f, 0.0f);
  int32_t value = params.ints[P::kScore];
  // Negative values and values above seven digits both show as 9999999.
  if (value < 0 || value > kScoreMaximum) value = kScoreMaximum;
  score->SetScore(static_cast<uint32_t>(value));
  score->ForceRedraw();
  score->SetScale(ZVector3(kPopUpScoreScale, kPopUpScoreScale, kPopUpScoreScale));
  // Only the low byte of DIGITS is kept.
  score->SetDigitCount(static_cast<uint8_t>(params.ints[P::kDigits] & 0xFF));
  CreatePopUp(params, kPopUpType, entity);
}

void GameModeEventTask::CreatePopUp(const P& params, int popUpType, BaseEntity* attached) {
  // If no floating graphic results, the attached text or score stays as created, at its off-screen
  // position.
  if (IFloatingGraphic* popUp = FloatingGraphicOf(CreateEntity(popUpType))) {
    popUp->Configure(params, attached);
  }
}

void GameModeEventTask::CreateTimer(P& params) {
  const int slot = TimerSlot(params);
  if (slot < 0) return;
  GameModeSideContext* side = TimerOwner(params);
  if (!side) return;
  int32_t& handle = side->timerHandles[slot];
  // A slot holds one timer, so starting it again removes the running one first; -1 marks an empty
  // slot.
  if (handle >= 0) RemoveTimer(handle);
  // Any REPEAT value other than 1 is passed as 0.
  handle = AddTimer(params.ints[P::kInterval], params.ints[P::kMessageId],
                    params.ints[P::kRepeat] == 1 ? 1 : 0, params.ints[P::kSide]);
}

void GameModeEventTask::DeleteTimer(P& params) {
  const int slot = TimerSlot(params);
  if (slot < 0) return;
  GameModeSideContext* side = TimerOwner(params);
  if (!side) return;
  RemoveTimer(side->timerHandles[slot]);
  // Marking the slot empty keeps a later CREATE_TIMER from removing the same handle again.
  side->timerHandles[slot] = -1;
}

void GameModeEventTask::SetBoatPosition(const P& params) {
  const int player = params.ints[P::kPlayerNum];
  const float x = params.vectors[P::kPosition].x;
  ZVector3 position(0.0f, 0.0f, 0.0f);
  // The boat's current position is fetched first, so only x changes and y and z are kept.
  SendMessage(MSG_GET_PLAYER_POSITION, player, &position);
  position.x = x;
  SendMessage(kMsgSetPlayerPosition, player, &position);
  // Only players 0-3 record the x, in game value 4000100 + player; for example, player 2 writes
  // 4000102.
  if (player >= 0 && player <= 3 && g_GameDataStore)
    g_GameDataStore->SetFloat(kGameValueBoatStartX + player, x);
}

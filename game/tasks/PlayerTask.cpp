/*
 * Drives one player. The constructor reads the control slot, human flag and character type from
 * the game data store and registers the task in the store under its side. It then creates the
 * computer-player state through the installed hook, spawns the character and boat, and builds the
 * optional debug displays. HandleMessage passes every broadcast through layers: effect messages
 * when both entities exist; then, once the player takes part, the AI handler, the game-wide
 * handler, and the per-player handler for messages whose param is this side. Input messages only
 * set direction and fire flags, and Update turns them into at most one character action per frame.
 */
#include "tasks/PlayerTask.h"

#include <algorithm>
#include <cmath>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/GameSwitches.h"
#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/FloatGaugeEntity.h"
#include "entities/ILandBlock.h"
#include "entities/IPlayerBoat.h"
#include "entities/IPlayerCharacter.h"
#include "entities/IThinkBubble.h"
#include "tasks/FrontendMessageIds.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameObjectValue.h"
#include "tasks/GameRoot.h"
#include "tasks/InputTask.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "weapons/ComputerPlayerShared.h"

// Counts every PlayerTask built. Each task takes the next value as its task id, and this count is
// never lowered.
int32_t PlayerTask::c_builtCount = 0;
// Used by tasks built after SetComputerPlayerHook. Tasks already built keep the hook they copied.
const ComputerPlayerHook* PlayerTask::c_aiHook = nullptr;

namespace {
const TaskRegistration c_registration(PlayerTask::kTypeId, [](GameRoot*, int index) -> Task* {
  return new PlayerTask(index);
});

constexpr float kPi = 3.14159265358979f;

// Messages of the Player Task that have no name elsewhere.
constexpr int kMsgClearInputAndReset = 26017;  // directions cleared, ResetForRound
constexpr int kMsgBlockInput = 21002;          // input blocked until the round runs again
constexpr int kMsgDeletePlayer = 21003;        // the end of the game, once per player
constexpr int kMsgSetBoatPosition = 14408;
constexpr int kMsgComboVoice = 21007;
constexpr int kMsgPhoneRing = 21016;
constexpr int kMsgSetLives = 24016;
constexpr int kMsgLandSideLeftChanged = 14900;
constexpr int kMsgLandSideRightChanged = 14901;
constexpr int kLandBlockType = 1116;
constexpr int kFishFoodType = 1102;
constexpr int kBoatSunkState = 9;

ZTextStream& Log() { return g_GlobalApp_LogContext.Info(); }

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

// Answers yes/no queries as one byte through the message data; null data is ignored.
void WriteFlag(void* data, bool value) {
  if (data) *static_cast<uint8_t*>(data) = value ? 1 : 0;
}

// The fallback stays unless the store exists and GetInt writes a value.
int ReadInt(int id, int fallback) {
  int value = fallback;
  if (g_GameDataStore) g_GameDataStore->GetInt(id, &value);
  return value;
}

// The colour of a crate weapon: the red, green, purple, orange and yellow
// bazooka, shotgun and grenade types, else 0.
int CrateWeaponColour(int type) {
  // Each base starts a run of five types. For example, 1634 is base 1632 plus 2 and gives 4, while
  // 1630 falls in no run and gives 0.
  for (int base : {1625, 1632, 1639}) {
    switch (type - base) {
      case 0:
        return 2;
      case 1:
        return 3;
      case 2:
        return 4;
      case 3:
        return 5;
      case 4:
        return 1;
      default:
        break;
    }
  }
  return 0;
}

// A side param of 0 or 2 is the left half, 1 or 3 the right.
bool IsHalf(int param, int half) { return param >= 0 && (param & 1) == half; }

// Deletes only a real instance and always resets the handle to -1, so a second call does nothing.
void DeleteInstance(int32_t* instance) {
  if (*instance != -1 && Graphics()) Graphics()->DeleteInstance(*instance);
  *instance = -1;
}

// Kills the entity if the reference still resolves, and always clears the reference.
void Kill(EntityRef& ref) {
  if (BaseEntity* entity = ref.Get()) KillEntity(entity);
  ref.Reset();
}

// Deleter for the empty state, so m_aiState can start null without a hook.
void NoState(ComputerPlayerState*) {}
}  // namespace

// m_aiState starts empty with a no-op deleter and is replaced only when a hook creates a state.
PlayerTask::PlayerTask(int playerIndex)
    : m_side(playerIndex), m_taskId(c_builtCount++), m_aiState(nullptr, &NoState) {
  SetName("Player Task");
  SetTypeId(kTypeId);
  // Sides outside 0-3 skip the control-slot read and are never registered in the store.
  const bool validIndex = playerIndex >= 0 && playerIndex < 4;

  // Who plays, with which controls and which character.
  if (validIndex) m_inputId = ReadInt(kControlSlotValue + playerIndex, kDefaultControlSlot);
  // The flags are read at ids offset by the slot: a slot from the store
  // outside 0-63 reads none.
  const bool slotInRange = m_inputId >= 0 && m_inputId < 64;
  // Two sides given the same slot read the same human flag and character type. A side that is not
  // human becomes a computer player.
  m_humanControlled = slotInRange && ReadInt(kHumanFlagValue + m_inputId, 0) == 1 ? 1 : 0;
  m_computerPlayerActive = m_humanControlled ? 0 : 1;
  if (slotInRange) m_characterType = ReadInt(kCharacterTypeValue + m_inputId, 0);
  if (m_humanControlled) {
    // A human player claims its controller here, and again every frame in Update.
    if (InputTask* input = InputTask::GetInstance()) input->MarkControllerInUse(m_inputId);
  } else if (c_aiHook) {
    // The hook's create may return null. The task then stays computer-controlled with no AI state,
    // and every AI call below does nothing.
    if (ComputerPlayerState* state = c_aiHook->create(*this)) {
      m_aiHook = c_aiHook;
      m_aiState = {state, c_aiHook->destroy};
    }
  }

  // Registers this task as the player object for its side. FromSide reads this entry, and the
  // destructor clears it only if it still points here.
  if (g_GameDataStore && validIndex) {
    SetGameObjectValue(*g_GameDataStore, kFirstGameValue + playerIndex, this,
                       kGameObjectPlayerTask);
  }

  // Decision gauges are built before the character, only for computer players and only when their
  // display flag is on.
  if (g_AiDisplayFlags[kGaugeDisplay] && !m_humanControlled) CreateDecisionGauges();
  SpawnCharacter();
  // Fire, movement and damage are enabled after spawning, whether or not a character was made.
  m_fireEnabled = true;
  m_moveEnabled = true;
  m_vulnerable = true;

  CreateDebugDisplays();
  if (IGraphicalResources* graphics = Graphics()) {
    // The debug dot and line resources have depth writes and depth tests turned off, so they draw
    // over the scene.
    for (uint32_t resource : {kDebugDotResource, kDebugLineResource}) {
      graphics->SetDepthWrite(resource, false);
      graphics->SetDepthCheck(resource, false);
    }
  }
  // The analysis marks for this player's half are cleared before the AI tuning is loaded.
  g_AiAnalysisMarks.ClearHalf(GetHalf());
  LoadAITuning();
}

PlayerTask::~PlayerTask() {
  DeleteDecisionGauges();
  // The side's store entry is cleared only when it still refers to this task, so a newer task for
  // the same side keeps its registration.
  if (g_GameDataStore && m_side >= 0 && m_side < 4 && FromSide(m_side) == this) {
    SetGameObjectValue(*g_GameDataStore, kFirstGameValue + m_side, nullptr, kGameObjectPlayerTask);
  }
  ForgetGameObject(this, kGameObjectPlayerTask);
  DeleteDebugDisplays();
  // The state goes through the hook that made it (its deleter).
  m_aiState.reset();
}

// Returns the previous hook so a caller can put it back. Only tasks built afterwards are affected.
const ComputerPlayerHook* PlayerTask::SetComputerPlayerHook(const ComputerPlayerHook* hook) {
  const ComputerPlayerHook* previous = c_aiHook;
  c_aiHook = hook;
  return previous;
}

PlayerTask* PlayerTask::FromSide(int side) {
  // Only sides 0-3 have entries; other sides and a missing store give null.
  if (!g_GameDataStore || side < 0 || side > 3) return nullptr;
  return GetGameObjectValue<PlayerTask>(*g_GameDataStore, kFirstGameValue + side,
                                        kGameObjectPlayerTask);
}

IPlayerCharacter* PlayerTask::GetCharacterView() const {
  return PlayerCharacterOf(m_character.Get());
}

IPlayerBoat* PlayerTask::GetBoatView() const { return PlayerBoatOf(m_boat.Get()); }

CharacterEntity* PlayerTask::GetCharacter() const {
  return dynamic_cast<CharacterEntity*>(m_character.Get());
}

BoatEntity* PlayerTask::GetBoat() const { return dynamic_cast<BoatEntity*>(m_boat.Get()); }

// Null for an unknown kind and for a bubble whose entity is no longer alive, so ShowBubble can
// make a new bubble once the old one has gone.
BaseEntity* PlayerTask::GetBubble(int kind) const {
  if (kind < 0 || kind >= kBubbles) return nullptr;
  BaseEntity* bubble = m_bubbles[kind].Get();
  return bubble && bubble->IsAlive() ? bubble : nullptr;
}

BaseEntity* PlayerTask::GetDecisionGauge(int index) const {
  return index >= 0 && index < kAIDecisionCount ? m_gauges[index].Get() : nullptr;
}

// --- Spawning and the debug displays ---

void PlayerTask::SpawnCharacter() {
  // A player already taking part keeps its character.
  if (m_takingPart) return;
  BaseEntity* made = nullptr;
  // A player index outside 0-3 would place the boat at no start.
  const bool validIndex = m_side >= 0 && m_side < 4;
  // Only types from kFirstCharacterType to kLastCharacterType are built; otherwise made stays null
  // and the error below is logged.
  if (validIndex && m_characterType >= kFirstCharacterType &&
      m_characterType <= kLastCharacterType) {
    made = CreateEntityWith<IPlayerCharacter>(m_characterType);
  }
  IPlayerCharacter* character = PlayerCharacterOf(made);
  // A failed spawn leaves m_takingPart false, so HandleMessage stops after the effect layer, and
  // Update returns early because there is no character.
  if (!character) {
    g_GlobalApp_LogContext.Error().PrintF(
        "*** Player %d has no character (character type %d) - not taking part\n", m_side,
        m_characterType);
    return;
  }
  m_character = EntityRef(made);
  character->SetSide(m_side);
  // The boat comes from the character. A character without a boat leaves m_boat empty, and Update
  // then does nothing.
  m_boat = EntityRef(character->GetBoatEntity());
  if (IPlayerBoat* boat = GetBoatView()) boat->SetSide(m_side);
  if (g_GameDataStore) {
    // The active-player count in the store is refreshed each time a character is spawned.
    const int32_t active = CountActivePlayers();
    g_GameDataStore->SetValue(GameDataStore::kKindInt, kActivePlayersValue, false, &active);
  }
  m_input.left = 0;
  m_input.right = 0;
  m_takingPart = true;
  // The character is told whether it is AI-driven before the AI state is reset for it.
  character->SetComputerPlayer(!m_humanControlled);
  ResetAI();
}

void PlayerTask::CreateDebugDisplays() {
  IGraphicalResources* graphics = Graphics();
  if (!graphics) return;
  if (g_GameApp && g_GameApp->m_ShowDirections) {
    // Z rotations for up, down, left and right, in the same order as the held flags in
    // UpdateArrows.
    const float turns[4] = {kPi / 2.0f, -kPi / 2.0f, 0.0f, kPi};
    for (int arrow = 0; arrow < 4; ++arrow) {
      // A failed arrow keeps -1 and is skipped by UpdateArrows and DeleteInstance.
      if (!graphics->CreateInstance(kArrowResource, &m_arrows[arrow])) {
        m_arrows[arrow] = -1;
        continue;
      }
      graphics->SetFrame(m_arrows[arrow], 1);
      graphics->SetRotation(m_arrows[arrow], ZVector3(0.0f, 0.0f, turns[arrow]));
      graphics->SetVisible(m_arrows[arrow], false);
    }
  }
  // The marker instance and marker entity exist only for computer players with the marker display
  // flag on.
  if (g_AiDisplayFlags[kMarkerDisplay] && !m_humanControlled) {
    if (graphics->CreateInstance(kArrowResource, &m_markerInstance)) {
      graphics->SetFrame(m_markerInstance, 1);
      graphics->SetVisible(m_markerInstance, false);
    } else {
      m_markerInstance = -1;
    }
    if (BaseEntity* marker = CreateEntity(kMarkerType)) {
      marker->SetVisible(false);
      m_markerEntity = EntityRef(marker);
    }
  }
}

void PlayerTask::DeleteDebugDisplays() {
  // Each handle is deleted and reset to -1, so this also works after a setup that built only some
  // displays.
  for (int32_t& arrow : m_arrows) DeleteInstance(&arrow);
  DeleteInstance(&m_markerInstance);
  Kill(m_markerEntity);
}

void PlayerTask::CreateDecisionGauges() {
  for (int i = 0; i < kAIDecisionCount; ++i) {
    // Gauges that already exist are kept, so a second call only fills the gaps.
    if (m_gauges[i]) continue;
    auto* gauge = CreateEntityOf<FloatGaugeEntity>(kGaugeType);
    if (!gauge) continue;
    gauge->SetLabel(ZString(AIDecisionName(i)));
    // The scores a computer player starts with: Activate Utility 1.0.
    gauge->SetValue(i % kAIDecisionKinds == kAIDecisionKinds - 1 ? 1.0f : 0.0f);
    m_gauges[i] = EntityRef(gauge);
  }
}

void PlayerTask::DeleteDecisionGauges() {
  for (EntityRef& gauge : m_gauges) Kill(gauge);
}

void PlayerTask::UpdateArrows() {
  IGraphicalResources* graphics = Graphics();
  BaseEntity* character = m_character.Get();
  if (!graphics || !character) return;
  // The flags are listed up, down, left, right to match the arrow order and rotations from
  // CreateDebugDisplays.
  const uint8_t held[4] = {m_input.up, m_input.down, m_input.left, m_input.right};
  const ZVector3 offsets[4] = {
      ZVector3(0.0f, kArrowDistance, 0.0f), ZVector3(0.0f, -kArrowDistance, 0.0f),
      ZVector3(-kArrowDistance, 0.0f, 0.0f), ZVector3(kArrowDistance, 0.0f, 0.0f)};
  for (int arrow = 0; arrow < 4; ++arrow) {
    if (m_arrows[arrow] == -1) continue;
    graphics->SetVisible(m_arrows[arrow], held[arrow] != 0);
    // Arrows follow the character every frame, offset by kArrowDistance in their direction; hidden
    // arrows are moved too.
    graphics->SetPosition(m_arrows[arrow], character->GetPosition() + offsets[arrow]);
  }
}

// --- The computer player ---

void PlayerTask::UpdateAI(int dt) {
  // Every AI call goes through the hook copied at construction and needs a state that hook
  // created.
  if (m_aiHook && m_aiState) m_aiHook->update(*this, *m_aiState, dt);
}

void PlayerTask::HandleAIMessage(Message* message) {
  if (m_aiHook && m_aiState) m_aiHook->handleMessage(*this, *m_aiState, message);
}

void PlayerTask::ResetAI() {
  if (m_aiHook && m_aiState) m_aiHook->reset(*this, *m_aiState);
}

void PlayerTask::LoadAITuning() {
  // The tuning is global, so each load overwrites it from the store.
  if (g_GameDataStore) g_AITuning.Load(*g_GameDataStore);
}

// --- Bubbles ---

void PlayerTask::ShowBubble(int kind, uint32_t icon) {
  // At most one live bubble per kind: a request while one is showing does nothing.
  if (GetBubble(kind)) return;
  BaseEntity* made = CreateEntityWith<IThinkBubble>(kBubbleType);
  // If the created entity is not a think bubble, no reference is stored.
  if (IThinkBubble* bubble = ThinkBubbleOf(made)) {
    bubble->Show(m_side, icon, kBubbleResource);
    m_bubbles[kind] = EntityRef(made);
  }
}

void PlayerTask::KillBubble(int kind) { Kill(m_bubbles[kind]); }

// Pop leaves the reference in place; GetBubble stops returning it once the entity is no longer
// alive.
void PlayerTask::PopBubble(int kind) {
  if (IThinkBubble* bubble = ThinkBubbleOf(m_bubbles[kind].Get())) bubble->Pop();
}

// --- Messages ---

void PlayerTask::ClearDirections() {
  m_input.left = 0;
  m_input.right = 0;
  m_input.up = 0;
  m_input.down = 0;
}

void PlayerTask::SwapDirections() {
  // A key held across the switch keeps its meaning after the switch: a right key held while
  // reversed had set left, and after the swap it has set right.
  std::swap(m_input.left, m_input.right);
  std::swap(m_input.up, m_input.down);
}

void PlayerTask::EndEffects() {
  // Sent on round reset and on a win, with this side as param, so HandleEffectMessage ends each of
  // this player's timed effects.
  for (int id :
       {MSG_REVERSE_CONTROLS_OFF, MSG_SPEED_UP_OFF, MSG_DAMAGE_FACTOR_OFF, MSG_UNFREEZE_SIDE}) {
    if (g_GameRoot) g_GameRoot->SendMessage(id, m_side, nullptr);
  }
  if (IPlayerBoat* boat = GetBoatView()) {
    Log() << "resetting havoc letters from playertask\n";
    boat->ClearTitleLetters();
  }
}

void PlayerTask::HandleMessage(Message* message) {
  const int id = message->id;
  // Runs before the layered handlers, even for a player that is not taking part.
  if (id == MSG_RESET_ROUND_STATE || id == MSG_GME_WIN_CONDITION) EndEffects();
  if (id == MSG_ENTITY_REMOVED && message->data) {
    // References to the removed entity are dropped before any handler below uses them.
    if (m_character.Get() == message->data) m_character.Reset();
    if (m_boat.Get() == message->data) m_boat.Reset();
  }
  if (id == MSG_GAME_TASKS_GO_AWAY) {
    Log() << "Player Task posting to go away \n";
    // Posted rather than sent, so the delete request is handled on a later queue delivery and not
    // inside the broadcast that is walking the tasks.
    PostMessage(MSG_DELETE_TASK, 0, this);
  }
  // Effect messages need both entities but not m_takingPart.
  if (m_character && m_boat) HandleEffectMessage(message);
  if (!m_takingPart) return;
  if (!m_humanControlled) HandleAIMessage(message);
  HandleGameMessage(message);
  // Per-player messages name the side in param; for example, param 2 reaches only the task whose
  // m_side is 2.
  if (message->param == m_side) HandlePlayerMessage(message);
}

void PlayerTask::HandleEffectMessage(Message* message) {
  IPlayerCharacter* character = GetCharacterView();
  const int param = message->param;
  switch (message->id) {
    case MSG_GME_LOAD_WEAPON_LIST:
      if (character) character->DropWeapon();
      break;
    case MSG_FREEZE_SIDE:
      // A freeze param names a half, not a side, so it reaches every player whose GetHalf matches.
      if (!IsHalf(param, GetHalf())) break;
      ShowBubble(kBubbleTimeStop, kTimeStopIcon);
      m_fireEnabled = false;
      m_moveEnabled = false;
      if (character) character->ResetPaddleSound();
      if (g_GameRoot) g_GameRoot->SendMessage(MSG_SHOW_PLAYER, m_side, nullptr);
      break;
    case MSG_UNFREEZE_SIDE:
      if (!IsHalf(param, GetHalf())) break;
      KillBubble(kBubbleTimeStop);
      m_fireEnabled = true;
      m_moveEnabled = true;
      if (character) character->EnablePaddleSound();
      break;
    case MSG_FREEZE_ENDING:
      if (IsHalf(param, GetHalf())) PopBubble(kBubbleTimeStop);
      break;
    case MSG_IS_FROZEN:
      // Answers whether a time-stop bubble is still alive for this half.
      if (IsHalf(param, GetHalf())) WriteFlag(message->data, GetBubble(kBubbleTimeStop) != nullptr);
      break;
    case MSG_SPEED_UP_OFF:
      if (param != m_side) break;
      if (character) character->SetSpeedBoost(false);
      KillBubble(kBubbleSpeedUp);
      break;
    case MSG_DAMAGE_FACTOR_OFF:
      if (param != m_side) break;
      m_damageFactor = 1.0f;
      KillBubble(kBubbleDoubleDamage);
      break;
    case MSG_REVERSE_CONTROLS_OFF:
      if (param != m_side) break;
      m_reversedControls = 0;
      m_reverseAdapted = 0;
      m_reverseTime = 0;
      KillBubble(kBubbleReversed);
      // The held directions are swapped only here. The per-player handler later sees the same
      // message and clears the reversal state again without swapping.
      SwapDirections();
      break;
    default:
      break;
  }
}

void PlayerTask::HandleGameMessage(Message* message) {
  IPlayerCharacter* character = GetCharacterView();
  const int param = message->param;
  switch (message->id) {
    case MSG_FIRING_ON:
      m_fireEnabled = true;
      m_moveEnabled = true;
      if (character) character->SetFiringAllowed(true);
      break;
    case MSG_FIRING_OFF:
      m_fireEnabled = false;
      m_moveEnabled = false;
      if (character) character->SetFiringAllowed(false);
      ClearDirections();
      m_input.fire = 0;
      break;
    case MSG_JUST_FIRING_OFF:
      m_fireEnabled = false;
      m_input.fire = 0;
      if (character) character->SetFiringAllowed(false);
      break;
    case MSG_MOVING_ON:
      m_moveEnabled = true;
      break;
    case MSG_GME_WIN_CONDITION:
      if (!character) break;
      // A param other than 0 or 1 makes every player win; otherwise the player on that half wins
      // and the others lose.
      if ((param != 0 && param != 1) || param == GetHalf()) {
        character->Win();
      } else {
        character->Lose();
      }
      break;
    case MSG_GME_LOSE_CONDITION:
      // A param other than 0 or 1 is ignored; otherwise the named half loses and the other half
      // wins.
      if (!character || (param != 0 && param != 1)) break;
      if (param == GetHalf()) {
        character->Lose();
      } else {
        character->Win();
      }
      break;
    case MSG_GME_SET_LIVES:
      if (const auto* params = static_cast<const GameModeEventParams*>(message->data)) {
        const int32_t lives = params->ints[GameModeEventParams::kLives];
        if (IPlayerBoat* boat = GetBoatView()) boat->SetLives(lives);
        if (g_GameDataStore) {
          // The lives value is written to the data store as well.
          g_GameDataStore->SetValue(GameDataStore::kKindInt, 5001108, false, &lives);
        }
      }
      break;
    case MSG_GME_EMPTY_SPECIAL_WEAPONS:
      if (character) character->EmptySpecialWeapons();
      break;
    case MSG_END_OF_ROUND:
      // The round runs again and input is unblocked, besides the character's round reset.
      m_roundRunning = true;
      m_inputBlocked = false;
      if (character) character->ResetForRound();
      break;
    case kMsgClearInputAndReset:
      ClearDirections();
      m_input.fire = 0;
      if (character) character->ResetForRound();
      break;
    case MSG_START_GAME:
      m_roundRunning = true;
      m_inputBlocked = false;
      break;
    case kMsgBlockInput:
      m_inputBlocked = true;
      break;
    case MSG_FE_RELOAD_TEXT_DATA:
      if (character) character->RefreshCollisionSize();
      if (IPlayerBoat* boat = GetBoatView()) boat->RefreshCollisionSize();
      LoadAITuning();
      break;
    case MSG_INPUT_RIGHT_PRESSED:
    case MSG_INPUT_RIGHT_RELEASED:
    case MSG_INPUT_LEFT_PRESSED:
    case MSG_INPUT_LEFT_RELEASED:
    case MSG_INPUT_UP_PRESSED:
    case MSG_INPUT_UP_RELEASED:
    case MSG_INPUT_DOWN_PRESSED:
    case MSG_INPUT_DOWN_RELEASED:
    case MSG_INPUT_FIRE_PRESSED:
    case MSG_INPUT_FIRE_RELEASED:
    case MSG_INPUT_SWAP_PRESSED:
      // Input messages carry the controller slot in param, so only the task reading that slot
      // reacts.
      if (param == m_inputId) HandleControl(message->id);
      break;
    default:
      // Any other game message may still make the AI's analysis of the land out of date.
      MarkAnalysisOutOfDate(message);
      break;
  }
}

void PlayerTask::HandleControl(int id) {
  // Controls are ignored while input is blocked, the boat is held by the monster or the game is
  // paused; flags already set stay set.
  if (m_inputBlocked || m_heldByMonster || IsGamePaused()) return;
  // m_reverseAdapted cancels the swap while a reversal is on.
  const bool reversed = m_reversedControls && !m_reverseAdapted;
  // The flag a direction control sets or clears, and the flag its opposite
  // clears, with the reversal applied.
  auto press = [](uint8_t& set, uint8_t& clear) {
    set = 1;
    clear = 0;
  };
  // While reversed, these references name the opposite flags: a right press sets m_input.left and
  // clears m_input.right.
  uint8_t& right = reversed ? m_input.left : m_input.right;
  uint8_t& left = reversed ? m_input.right : m_input.left;
  uint8_t& up = reversed ? m_input.down : m_input.up;
  uint8_t& down = reversed ? m_input.up : m_input.down;
  IPlayerCharacter* character = GetCharacterView();
  switch (id) {
    case MSG_INPUT_RIGHT_PRESSED:
      press(right, left);
      break;
    case MSG_INPUT_RIGHT_RELEASED:
      right = 0;
      break;
    case MSG_INPUT_LEFT_PRESSED:
      press(left, right);
      break;
    case MSG_INPUT_LEFT_RELEASED:
      left = 0;
      break;
    case MSG_INPUT_UP_PRESSED:
      press(up, down);
      break;
    case MSG_INPUT_UP_RELEASED:
      up = 0;
      break;
    case MSG_INPUT_DOWN_PRESSED:
      press(down, up);
      break;
    case MSG_INPUT_DOWN_RELEASED:
      down = 0;
      break;
    case MSG_INPUT_FIRE_PRESSED:
      if (m_fireEnabled) {
        if (character) character->OnFirePressed();
        m_input.fire = 1;
      }
      break;
    case MSG_INPUT_FIRE_RELEASED:
      if (m_fireEnabled) {
        if (character) character->OnFireReleased();
        m_input.fire = 0;
      }
      break;
    case MSG_INPUT_SWAP_PRESSED:
      if (character) character->SwapWeapon();
      break;
    default:
      break;
  }
  // While movement is off, every direction is dropped after the press is recorded; fire still
  // works if it is enabled.
  if (!m_moveEnabled) ClearDirections();
}

void PlayerTask::MarkAnalysisOutOfDate(Message* message) {
  AiAnalysisMarks& marks = g_AiAnalysisMarks;
  switch (message->id) {
    case MSG_LAND_ADD_ROW:
    case MSG_START_LEVEL_FILE:
    case MSG_STOP_GAME:
      marks.ClearHalf(0);
      marks.ClearHalf(1);
      break;
    case kMsgLandSideLeftChanged:
      marks.ClearHalf(0);
      break;
    case kMsgLandSideRightChanged:
      marks.ClearHalf(1);
      break;
    case MSG_LAND_DESTROY_AREA:
      if (const auto* area = static_cast<const float*>(message->data)) {
        // {x, y, radius}: the halves the area reaches.
        if (area[0] + area[2] > 0.0f) marks.ClearHalf(1);
        if (area[0] - area[2] < 0.0f) marks.ClearHalf(0);
      }
      break;
    case MSG_ENTITY_REMOVED:
      // Only removed land blocks go on to the block handling.
      if (message->param != kLandBlockType) break;
      [[fallthrough]];
    case MSG_BLOCK_REMOVED:
      if (const ILandBlock* block = LandBlockOf(static_cast<BaseEntity*>(message->data))) {
        // The block's drawn side: 1 left, 2 right, 3 both halves.
        if (block->GetState() != 2) marks.ClearHalf(0);
        // State 1 clears only the left half, state 2 only the right, and any other state both.
        if (block->GetState() != 1) marks.ClearHalf(1);
      }
      break;
    case MSG_GME_DETONATE_BLOCK:
    case MSG_GME_SPAWN_IN_BLOCK:
    case MSG_GME_CLEAR_BLOCKS:
      if (const auto* params = static_cast<const GameModeEventParams*>(message->data)) {
        const int side = params->ints[GameModeEventParams::kSide];
        // Side 1 clears the right half, sides 0 and 2 the left, and any other value clears
        // nothing.
        if (side == 1) marks.ClearHalf(1);
        if (side == 0 || side == 2) marks.ClearHalf(0);
      }
      break;
    case MSG_DIVIDER_CLOSING:
    case MSG_DIVIDER_OPENING:
      // Divider changes only make the paths across the divider out of date.
      marks.ClearDividerPaths();
      break;
    default:
      break;
  }
}

void PlayerTask::HandlePlayerMessage(Message* message) {
  IPlayerCharacter* character = GetCharacterView();
  IPlayerBoat* boat = GetBoatView();
  BaseEntity* boatEntity = m_boat.Get();
  void* data = message->data;
  switch (message->id) {
    case MSG_GET_PLAYER_POSITION:
      // Queries answer through data. Null data or a missing boat leaves the caller's value
      // unchanged, which is how GetPlayerPosition keeps its fallback.
      if (boatEntity && data) *static_cast<ZVector3*>(data) = boatEntity->GetPosition();
      break;
    case MSG_BOAT_HIT_PANIC:
      if (!m_vulnerable) break;
      // The damage is read from data as an int, or 0 when data is null, and the whole message is
      // ignored while the shield is on.
      if (boat) boat->ApplyDamage(data ? *static_cast<const int*>(data) : 0, m_side);
      if (character) character->OnPanic();
      break;
    case kMsgSetBoatPosition:
      if (boatEntity && data) boatEntity->SetPosition(*static_cast<const ZVector3*>(data));
      break;
    case kMsgDeletePlayer:
      // The score is stored through a send, so it happens before this handler returns.
      if (g_GameRoot) g_GameRoot->SendMessage(MSG_HUD_STORE_SCORE, m_side, nullptr);
      Log() << "Player Task posting to go away in Delete Player\n";
      break;
    case MSG_HIDE_PLAYER:
    case MSG_SHOW_PLAYER: {
      const bool visible = message->id == MSG_SHOW_PLAYER;
      if (BaseEntity* entity = m_character.Get()) entity->SetVisible(visible);
      if (boatEntity) boatEntity->SetVisible(visible);
      break;
    }
    case MSG_VOICE_LAUGH:
      if (character) character->PlayVoice(CharacterEntity::kVoiceLaugh);
      break;
    case kMsgComboVoice:
      if (character) character->PlayVoice(CharacterEntity::kVoiceCombo);
      break;
    case MSG_VOICE_OPPONENT_SUNK:
      if (character) character->PlayVoice(CharacterEntity::kVoiceOpponentSunk);
      break;
    case MSG_VOICE_PAIN:
      if (character) character->PlayVoice(CharacterEntity::kVoicePain);
      break;
    case MSG_VOICE_DAMAGED_BY_SELF:
      if (character) character->PlayVoice(CharacterEntity::kVoiceDamagedBySelf);
      break;
    case MSG_VOICE_DAMAGED_BY_OPPONENT:
      if (character) character->PlayVoice(CharacterEntity::kVoiceDamagedByOpponent);
      break;
    case MSG_SEA_MONSTER_GRAB:
      if (boat) boat->SetHeldByMonster(true);
      m_heldByMonster = true;
      break;
    case MSG_SEA_MONSTER_LET_GO:
      // A let-go without a grab is ignored, so the panic plays once per grab.
      if (!m_heldByMonster) break;
      if (character) character->OnPanic();
      if (boat) boat->SetHeldByMonster(false);
      m_heldByMonster = false;
      break;
    case MSG_RELEASED_OFF:
    case MSG_RELEASED_ON:
      if (character) character->SetReleased(message->id == MSG_RELEASED_ON);
      break;
    case MSG_SHIELD_ON:
    case MSG_SHIELD_OFF:
      // Shield on makes the player invulnerable, and the boat is told the same.
      m_vulnerable = message->id == MSG_SHIELD_OFF;
      if (boat) boat->SetVulnerable(m_vulnerable);
      break;
    case kMsgPhoneRing:
      if (character) character->StartPhoneRing();
      break;
    case MSG_PLAY_IDLE_SOUND:
      if (character) character->PlayIdleSound();
      break;
    case MSG_WEAPON_USED:
      if (character) character->NoteWeaponUsed();
      break;
    case MSG_ADD_MISSILE:
      if (character) character->AddMissile(static_cast<BaseEntity*>(data));
      break;
    case MSG_REMOVE_MISSILE:
      if (character) character->RemoveMissile(static_cast<BaseEntity*>(data));
      break;
    case MSG_GIVE_WEAPON: {
      const int type = MessageDataToInt(data);
      // The crate colour follows the weapon type, with 0 for types outside the three runs.
      if (character) character->PushWeapon(type, CrateWeaponColour(type));
      break;
    }
    case MSG_SPEED_UP_ON: {
      // The answer says whether the effect was already active; an active effect is not restarted
      // or extended.
      const bool on = GetBubble(kBubbleSpeedUp) != nullptr;
      WriteFlag(data, on);
      if (on) break;
      if (character) character->SetSpeedBoost(true);
      ShowBubble(kBubbleSpeedUp, kSpeedUpIcon);
      break;
    }
    case MSG_DAMAGE_FACTOR_ON: {
      const bool on = GetBubble(kBubbleDoubleDamage) != nullptr;
      WriteFlag(data, on);
      if (on) break;
      ShowBubble(kBubbleDoubleDamage, kDoubleDamageIcon);
      // Doubles damage; MSG_GET_DAMAGE_FACTOR reports this value and MSG_DAMAGE_FACTOR_OFF sets it
      // back to 1.
      m_damageFactor = 2.0f;
      break;
    }
    case MSG_GET_DAMAGE_FACTOR:
      if (data) *static_cast<float*>(data) = m_damageFactor;
      break;
    case MSG_STOW_WEAPON:
      if (character) character->StowWeapon();
      break;
    case MSG_BOAT_DAMAGE:
      if (!m_vulnerable) break;
      if (boat) boat->ApplyDamage(data ? *static_cast<const int*>(data) : 0, m_side);
      if (character) character->OnHit();
      break;
    case MSG_CLEAR_PLAYER_INPUT:
    case MSG_RESET_PLAYER_INPUT:
      ClearDirections();
      m_input.fire = 0;
      break;
    case MSG_GET_BOAT_TYPE:
      if (boatEntity && data) *static_cast<int32_t*>(data) = boatEntity->GetTypeId();
      break;
    case MSG_GET_BOAT_ROTATION:
      if (boatEntity && data) *static_cast<ZVector3*>(data) = boatEntity->GetRotation();
      break;
    case MSG_REVERSE_CONTROLS_ON: {
      const bool on = GetBubble(kBubbleReversed) != nullptr;
      WriteFlag(data, on);
      if (on) break;
      // Directions are cleared when the reversal starts, so no held flag changes meaning.
      ClearDirections();
      m_input.fire = 0;
      m_reversedControls = 1;
      m_reverseAdapted = 0;
      m_reverseTime = 0;
      ShowBubble(kBubbleReversed, kReversedIcon);
      break;
    }
    case MSG_REVERSE_CONTROLS_OFF:
      m_reversedControls = 0;
      m_reverseAdapted = 0;
      m_reverseTime = 0;
      KillBubble(kBubbleReversed);
      break;
    case MSG_RESTORE_BOAT_HEALTH:
      if (boat) boat->RestoreHealth();
      break;
    case MSG_PIRANHAS_ON:
    case MSG_PIRANHAS_OFF:
      m_piranhas = message->id == MSG_PIRANHAS_ON;
      break;
    case kMsgSetLives:
      if (boat) boat->SetLives(MessageDataToInt(data));
      break;
    case MSG_LIGHTNING_CLOUD_ON:
    case MSG_LIGHTNING_CLOUD_OFF:
      m_lightning = message->id == MSG_LIGHTNING_CLOUD_ON;
      break;
    case MSG_HUD_READY:
      // Sets the lives to their current value once MSG_HUD_READY arrives.
      if (boat) boat->SetLives(boat->GetLives());
      break;
    case MSG_BOAT_PULLED_UNDER:
      if (boat) boat->SetPulledUnder(true);
      break;
    case MSG_REVERSE_CONTROLS_ENDING:
      PopBubble(kBubbleReversed);
      break;
    case MSG_DAMAGE_FACTOR_ENDING:
      PopBubble(kBubbleDoubleDamage);
      break;
    case MSG_SPEED_UP_ENDING:
      PopBubble(kBubbleSpeedUp);
      break;
    case MSG_CAN_GRAB_BOAT:
      WriteFlag(data, m_vulnerable);
      break;
    case MSG_IS_BOAT_SINKING:
      // True only when the boat exists and its state equals kBoatSunkState.
      WriteFlag(data, boat && boat->GetState() == kBoatSunkState);
      break;
    default:
      break;
  }
}

// --- The frame ---

void PlayerTask::Update(int dt) {
  // Nothing runs without both entities, while input is blocked, or before a round is running.
  if (!m_character || !m_boat || m_inputBlocked || !m_roundRunning) return;
  if (!m_humanControlled) {
    // A computer player thinks only while firing is allowed and it is active; otherwise its
    // decisions and inputs are cleared, so it does nothing.
    if (m_fireEnabled && m_computerPlayerActive) {
      UpdateAI(dt);
    } else {
      if (m_aiHook && m_aiState) m_aiHook->clearDecisions(*this, *m_aiState);
      ClearDirections();
      m_input.fire = 0;
    }
  }
  UpdateArrows();
  if (m_humanControlled) {
    if (InputTask* input = InputTask::GetInstance()) input->MarkControllerInUse(m_inputId);
  }
  IPlayerCharacter* character = GetCharacterView();
  if (!character) return;
  // One action per frame, in the priority up, down, left, right. For example, with up and left
  // held the character aims up and does not move.
  if (m_input.up) {
    character->AimUp();
  } else if (m_input.down) {
    character->AimDown();
  } else if (m_input.left) {
    character->MoveLeft();
  } else if (m_input.right) {
    character->MoveRight();
  }
}

void PlayerTask::PausedUpdate(int) {
  // Paused frames drop every direction and the character's input, but the fire flag is kept.
  ClearDirections();
  if (IPlayerCharacter* character = GetCharacterView()) character->ClearInput();
}

// --- Queries ---

PlayerTask::Bounds PlayerTask::GetBounds() const {
  Bounds box;
  bool any = false;
  auto add = [&](const ZVector3& centre, float radius) {
    // The first shape starts the box and later shapes widen it; with no entity the Bounds is
    // returned as default-constructed.
    if (!any) {
      box = {centre.x - radius, centre.x + radius, centre.y - radius, centre.y + radius};
      any = true;
      return;
    }
    box.minX = std::min(box.minX, centre.x - radius);
    box.maxX = std::max(box.maxX, centre.x + radius);
    box.minY = std::min(box.minY, centre.y - radius);
    box.maxY = std::max(box.maxY, centre.y + radius);
  };
  if (const BaseEntity* boat = m_boat.Get()) {
    add(boat->GetPosition(), boat->GetCollisionShape().GetRadius());
  }
  if (const BaseEntity* entity = m_character.Get()) {
    add(entity->GetPosition(), entity->GetCollisionShape().GetRadius());
    if (const IPlayerCharacter* character = GetCharacterView()) {
      add(character->GetCheckerPosition(), character->GetCheckerRadius());
    }
  }
  return box;
}

void PlayerTask::GetMovementRange(int sideFlag, float* first, float* second) const {
  const Bounds box = GetBounds();
  const float width = box.maxX - box.minX;
  // A box 40 wide gives 40 and 280 when sideFlag is set, and -280 and -40 when it is not.
  const float a = sideFlag ? width : width - 320.0f;
  const float b = sideFlag ? 320.0f - width : -width;
  if (first) *first = a;
  if (second) *second = b;
}

int PlayerTask::GetOwnSeaLifeCount() const {
  int count = 0;
  // The count is filled by whichever handler answers the send; it stays 0 when none does or there
  // is no root.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_SEALIFE_COUNT, GetHalf(), &count);
  return count;
}

int PlayerTask::GetOpponentSeaLifeCount() const {
  int count = 0;
  // XOR 1 names the other half.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_SEALIFE_COUNT, GetHalf() ^ 1, &count);
  return count;
}

bool PlayerTask::IsFishFoodOnOpponentSide() const {
  if (!g_GameRoot) return false;
  for (const BaseEntity* entity : g_GameRoot->GetEntities()) {
    if (entity->GetTypeId() != kFishFoodType) continue;
    const bool onLeftHalf = entity->GetPosition().x < 0.0f;
    // Food is on the opponent's side when it is left of x 0 for half 1, or at or right of x 0 for
    // half 0.
    if (onLeftHalf == (GetHalf() == 1)) return true;
  }
  return false;
}

bool PlayerTask::IsCharacterBusy() const {
  const IPlayerCharacter* character = GetCharacterView();
  // True when the character reports ready for action; false when there is no character.
  return character && character->IsReadyForAction();
}

bool PlayerTask::GetCharacterAimStatus() const {
  const IPlayerCharacter* character = GetCharacterView();
  return character && character->IsAimSettled();
}

int CountActivePlayers() {
  if (!g_GameDataStore) return 0;
  int count = 0;
  for (int id = PlayerTask::kFirstGameValue; id < PlayerTask::kFirstGameValue + 4; ++id) {
    int value = 0;
    // A side counts when its entry can be read and is nonzero.
    if (g_GameDataStore->GetInt(id, &value) && value != 0) ++count;
  }
  return count;
}

ZVector3 GetPlayerPosition(int side, const ZVector3& fallback) {
  ZVector3 position = fallback;
  // The position comes from the side's task answering MSG_GET_PLAYER_POSITION; the fallback stays
  // when no boat answers.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_PLAYER_POSITION, side, &position);
  return position;
}

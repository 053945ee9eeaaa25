/*
 * Sets up the game's hidden extras. The constructor turns each code-table row into a key sequence
 * and sends it for registration. HandleMessage either flips the build-text switch or sets unlock
 * bits. Update prints the build string every frame while the switch is on. Both unlock paths go
 * through g_GameDataStore and do nothing when it is null; each new unlock shows a pop-up through
 * ShowPopupText and is then saved through SaveUnlocks.
 */
#include "tasks/CheatsTask.h"

#include "ZTextStream.h"
#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/GameServices.h"
#include "entities/BeachBallEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameRoot.h"
#include "tasks/KeySequence.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "win/kernel.h"

bool CheatsTask::c_buildTextOn = false;

namespace {
// Registered during static initialisation; the factory passes the root as parent and ignores its
// int argument.
const TaskRegistration c_registration(CheatsTask::kTypeId,
                                      [](GameRoot* root, int) -> Task* { return new CheatsTask(root); });

constexpr int kTextGameModeUnlocked = 3100108;
constexpr int kTextCharacterUnlocked = 3100109;
constexpr int kPlacementTop = 3;
constexpr int kPlacementBottom = 2;
constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;
constexpr int kTitleScreen = MSG_FE_SHOW_TITLE;

// The key-sequence table: code and message, ended by an empty entry.
struct CodeEntry {
  const char* code;
  int messageId;
};
// The row with a null code stops the constructor's loop, so a new code has to go before it.
constexpr CodeEntry kCodes[] = {{CheatsTask::kBuildCode, MSG_TOGGLE_BUILD_TEXT}, {nullptr, 0}};
}  // namespace

CheatsTask::CheatsTask(MessageReceiver* parent) : Task(parent) {
  SetName("Cheats task");
  for (const CodeEntry* entry = kCodes; entry->code; ++entry) RegisterKeySequence(entry->code, entry->messageId);
}

void CheatsTask::RegisterKeySequence(const char* code, int messageId) {
  KeySequence sequence;
  sequence.messageId = messageId;
  sequence.owner = kOwner;
  sequence.strict = 1;
  sequence.timeoutMs = 5000;
  sequence.repeatCount = 1;
  // Each key's letters alternate between a press and a release, starting
  // with a press.
  bool upPressed = false;
  bool downPressed = false;
  // Any letter other than 'U' counts as Down. For "UDUD" the steps are: Up press (action 1), Down
  // press, Up release (action 2), Down release. Each key has its own toggle, so an even number of
  // letters for a key ends with that key released.
  for (const char* letter = code; *letter; ++letter) {
    bool& pressed = *letter == 'U' ? upPressed : downPressed;
    const int key = *letter == 'U' ? kKeyUp : kKeyDown;
    pressed = !pressed;
    sequence.steps.push_back(InputEvent{0, 0, 0, pressed ? 1 : 2, key});
  }
  SendMessage(MSG_INPUT_REGISTER_KEY_SEQUENCE, 0, &sequence);
}

void CheatsTask::ShowPopupText(const ZString& text, int placement) {
  GameModeEventParams block;
  using P = GameModeEventParams;
  block.vectors[P::kPosition] = ZVector4(0.0f, placement == kPlacementTop ? -150.0f : 150.0f, 0.0f, 0.0f);
  block.vectors[P::kScale1] = ZVector4(0.0f, 0.6f, 0.6f, 0.6f);
  block.vectors[P::kScale2] = ZVector4(1.2f, 1.2f, 1.2f, 1.2f);
  for (int i = P::kScale3; i <= P::kScale5; ++i) block.vectors[i] = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  block.vectors[P::kVelocity] = ZVector4(0.0f, 0.01f, 0.0f, 0.0f);
  block.vectors[P::kGravity] = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
  block.vectors[P::kColour1] = ZVector4(100.0f, 50.0f, 40.0f, 1.0f);
  block.vectors[P::kColour1 + 1] = ZVector4(0.0f, 10.0f, 20.0f, 1.0f);
  block.vectors[P::kColour1 + 2] = ZVector4(10.0f, 50.0f, 60.0f, 1.0f);
  for (int i = P::kColour1 + 3; i <= P::kColour1 + 5; ++i) block.vectors[i] = ZVector4(0.0f, 0.0f, 0.0f, 1.0f);
  block.vectors[P::kLifetime] = ZVector4(0.4f, 0.8f, 3.2f, 3.6f);
  // For a non-negative random value, the in and out animations are each picked on their own from 1
  // to 9.
  block.ints[P::kInAnimation] = zwin_rand() % 9 + 1;
  block.ints[P::kJustify] = 2;
  block.ints[P::kSide] = placement;
  block.ints[P::kOutAnimation] = zwin_rand() % 9 + 1;
  block.text = text;
  SendMessage(MSG_GME_CREATE_POPUP_TEXT, 0, &block);
}

void CheatsTask::HandleMessage(Message* message) {
  switch (message->id) {
    case MSG_TOGGLE_BUILD_TEXT:
      c_buildTextOn = !c_buildTextOn;
      if (c_buildTextOn) ShowPopupText(ZString(kBuildString), kPlacementTop);
      break;
    case MSG_GME_UNLOCK_GAME_MODE:
      // A message without a parameter block does nothing; the bit comes from the block's hidden-id
      // slot, not from param.
      if (const auto* block = static_cast<const GameModeEventParams*>(message->data))
        Unlock(kUnlockedGameModes, block->ints[GameModeEventParams::kHiddenId], kTextGameModeUnlocked);
      break;
    case MSG_GME_UNLOCK_CHARACTER:
      Unlock(kUnlockedCharacters, message->param, kTextCharacterUnlocked);
      break;
    case MSG_UNLOCK_ALL_CHARACTERS:
      UnlockAll(kUnlockedCharacters, true);
      break;
    case MSG_UNLOCK_ALL_GAME_MODES:
      UnlockAll(kUnlockedGameModes, false);
      break;
    default:
      break;
  }
}

namespace {
void SaveUnlocks() { SaveGameValues(); }
}  // namespace

void CheatsTask::Unlock(int valueId, int bit, int textId) {
  if (!g_GameDataStore) return;
  // Only the low five bits choose the bit: 35 gives bit 3 (mask 8) and -1 gives bit 31 (mask
  // 0x80000000).
  const uint32_t mask = 1u << (static_cast<uint32_t>(bit) & 31u);
  int value = 0;
  g_GameDataStore->GetInt(valueId, &value);
  // A bit that is already set returns here, before the pop-up and the save.
  if (static_cast<uint32_t>(value) & mask) return;
  ZString* text = nullptr;
  // If the text cannot be fetched or comes back null, the pop-up shows an empty string; the pop-up
  // goes out before the new value is written.
  ShowPopupText(g_GameDataStore->GetString(textId, &text) && text ? *text : ZString(""), kPlacementBottom);
  const int32_t unlocked = static_cast<int32_t>(static_cast<uint32_t>(value) | mask);
  g_GameDataStore->SetValue(GameDataStore::kKindInt, valueId, true, &unlocked);
  SaveUnlocks();
}

void CheatsTask::UnlockAll(int valueId, bool fromLeft) {
  int screen = 0;
  // The front end is asked to fill screen; if nothing writes it, it stays 0, which is not the
  // title, so nothing is unlocked.
  SendMessage(MSG_GET_FRONT_END_SCREEN, 0, &screen);
  if (screen != kTitleScreen || !g_GameDataStore) return;
  // The ball is launched only if creation yields a BeachBallEntity; the unlock goes ahead either
  // way.
  if (auto* ball = dynamic_cast<BeachBallEntity*>(CreateEntity(BeachBallEntity::kTypeId))) ball->Launch(fromLeft);
  // -1 sets all 32 bits at once, so every entry counts as unlocked, with no pop-ups.
  const int32_t all = -1;
  g_GameDataStore->SetValue(GameDataStore::kKindInt, valueId, true, &all);
  SaveUnlocks();
}

void CheatsTask::Update(int dt) {
  if (c_buildTextOn && g_DebugTextStream) *g_DebugTextStream << kBuildString << "\n";
  Task::Update(dt);
}

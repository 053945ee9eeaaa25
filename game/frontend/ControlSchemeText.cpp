/*
 * Stores a player's chosen pad scheme in the game data store and turns it into fire and swap
 * bindings. SetPlayer shows the stored scheme; ApplyScheme stores a new one, writes both bindings
 * through WritePadBinding and posts a refresh for the mapper rows.
 */
#include "frontend/ControlSchemeText.h"

#include "tasks/ControlBinding.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeControlSchemeText(int) { return new ControlSchemeText(); }
const EntityRegistration c_registration({ControlSchemeText::kTypeId}, &MakeControlSchemeText);

constexpr int kFirstBindingId = 5000;  // + 1000 x player
constexpr int kFireOffset = 0;
constexpr int kSwapOffset = 10;
constexpr int kPadDevice = 2;
// Fire and swap buttons of the three schemes.
constexpr int kSchemeButtons[3][2] = {{6, 5}, {6, 3}, {3, 1}};
}  // namespace

ControlSchemeText::ControlSchemeText() = default;
ControlSchemeText::~ControlSchemeText() = default;

void ControlSchemeText::SetPlayer(int player) {
  // Only players 0 and 1 have scheme values and binding ranges.
  if (player < 0 || player > 1) return;
  m_player = player;
  SetOptionFromValue(kFirstScheme + player);
}

void ControlSchemeText::WritePadBinding(int player, int pressMessage, int pressId, int button) {
  if (!g_GameDataStore) return;
  ControlBinding binding{};
  binding.messageId = pressMessage;
  binding.owner = player;
  binding.param = player;
  binding.data = 0;
  binding.input = InputEvent{kPadDevice, 0, player * 4, 1, button};
  g_GameDataStore->SetValue(GameDataStore::kKindBinding, pressId, true, &binding);
  // The release reuses the same record with the next message id and action 2, and is stored under
  // pressId + 1, the pairing ControlMapperButton reads back.
  binding.messageId = pressMessage + 1;
  binding.input.action = 2;
  g_GameDataStore->SetValue(GameDataStore::kKindBinding, pressId + 1, true, &binding);
}

void ControlSchemeText::ApplyScheme(int scheme) {
  // The scheme is stored even when it is out of range; only the binding writes are skipped.
  if (g_GameDataStore) g_GameDataStore->SetInt(kFirstScheme + m_player, scheme);
  if (scheme >= 0 && scheme <= 2) {
    const int base = kFirstBindingId + 1000 * m_player;
    // Example: player 1 with scheme 1 writes fire at 6000 and 6001 with button 6, and swap at 6010
    // and 6011 with button 3.
    WritePadBinding(m_player, MSG_INPUT_FIRE_PRESSED, base + kFireOffset, kSchemeButtons[scheme][0]);
    WritePadBinding(m_player, MSG_INPUT_SWAP_PRESSED, base + kSwapOffset, kSchemeButtons[scheme][1]);
  }
  // Posted rather than sent, so the refresh runs after this call returns.
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_FE_REFRESH_MAPPER, 0, nullptr);
}

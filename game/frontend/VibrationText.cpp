/*
 * Registers the vibration switch with the entity factory and keeps its option in step with the
 * stored setting kFirstSetting + player.
 */
#include "frontend/VibrationText.h"

#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"

namespace {
BaseEntity* MakeVibrationText(int) { return new VibrationText(); }
const EntityRegistration c_registration({VibrationText::kTypeId}, &MakeVibrationText);
}  // namespace

VibrationText::VibrationText() = default;
VibrationText::~VibrationText() = default;

void VibrationText::SetPlayer(int player) {
  // Any other player changes nothing.
  if (player < 0 || player > 1) return;
  m_player = player;
  SetOptionFromValue(kFirstSetting + player);
}

void VibrationText::SetVibration(bool on) {
  if (g_GameDataStore) g_GameDataStore->SetInt(kFirstSetting + m_player, on ? 1 : 0);
  SetOption(on ? 1 : 0);
}

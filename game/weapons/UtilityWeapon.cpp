/*
 * Implements the shared part of the one-shot utilities: the icon made at construction, the single
 * use, and the small helpers that every concrete utility's StartCharging calls. A concrete utility
 * calls CanUse first, then either Refuse, which leaves the use and state alone, or starts its
 * effect and calls SpendUse. Queries and notices go through the game root's message channel. Post
 * queues a message with no data, and Send delivers one with a data pointer the receiver may fill.
 * Both do nothing when there is no game root.
 */
#include "weapons/UtilityWeapon.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "entities/PopUpText.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"

UtilityWeapon::UtilityWeapon() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->CreateInstance(kIconResource, &m_instance);
    // The scale is applied only when CreateInstance handed back a real instance, meaning one other
    // than -1.
    if (m_instance != -1) graphics->SetScale(m_instance, kIconScale);
  }
  m_usesLeft = 1;
}

UtilityWeapon::~UtilityWeapon() = default;

bool UtilityWeapon::IsHandHeld() { return false; }

bool UtilityWeapon::IsStorable() { return true; }

void UtilityWeapon::StartCharging() {
  if (m_state == kWeaponStateAiming) m_state = kWeaponStateCharging;
}

// The state becomes fired before uses are checked, so a weapon with none left is still marked
// fired but posts nothing and skips the base's Fire.
void UtilityWeapon::Fire() {
  m_state = kWeaponStateFired;
  if (m_usesLeft == 0) return;
  --m_usesLeft;
  Post(MSG_WEAPON_USED, m_side);
  BaseWeapon::Fire();
}

void UtilityWeapon::ShowPickupText(int side, const char* text) { ShowPopUpText(side, text); }

bool UtilityWeapon::IsPlayerActive(int player) { return PlayerTask::FromSide(player) != nullptr; }

int UtilityWeapon::GetTargetSide() const {
  switch (m_side) {
    case 0:
      return 1;
    case 1:
      return 0;
    case 2:
      // For example, side 2 targets side 3 when that player's task is live, otherwise side 1
      // across the middle.
      return IsPlayerActive(3) ? 3 : 1;
    case 3:
      return IsPlayerActive(2) ? 2 : 0;
    default:
      return 1;
  }
}

bool UtilityWeapon::CanUse() const { return m_state == kWeaponStateAiming && m_usesLeft != 0; }

void UtilityWeapon::Refuse() {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("Duff", nullptr);
}

// There is no check for zero here; callers reach this only after CanUse has seen m_usesLeft != 0.
void UtilityWeapon::SpendUse() {
  Post(MSG_WEAPON_USED, m_side);
  --m_usesLeft;
}

bool UtilityWeapon::IsHavocModeActive() {
  // Starting from 0 means a missing game root, or a query nobody answers, counts as no bonus mode.
  int32_t sides = 0;
  Send(MSG_GET_HAVOC_MODE_SIDES, 0, &sides);
  return sides != 0;
}

bool UtilityWeapon::AskFlag(int messageId, int param) {
  bool answer = false;
  Send(messageId, param, &answer);
  return answer;
}

void UtilityWeapon::ArmTimer(int periodMs, int messageId, int param) {
  AddTimer(periodMs, messageId, false, true, param);
}

void UtilityWeapon::ShowGameText(int side, int stringValueId) {
  ShowPickupText(side, GameString(stringValueId));
}

float UtilityWeapon::RandomX(bool left) {
  // A draw of 0 gives 1, and a draw of 32767 gives 320.
  const float x = static_cast<float>(zwin_rand()) * 319.0f / 32767.0f + 1.0f;
  return left ? -x : x;
}

void UtilityWeapon::Post(int messageId, int param) {
  if (g_GameRoot) g_GameRoot->PostMessage(messageId, param, nullptr);
}

void UtilityWeapon::Send(int messageId, int param, void* data) {
  if (g_GameRoot) g_GameRoot->SendMessage(messageId, param, data);
}

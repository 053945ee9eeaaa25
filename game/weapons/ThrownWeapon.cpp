/*
 * Shared throw logic for thrown weapons. Fire records direction and speed on release, and FireAt
 * launches through the subclass's Launch while a use is left. ThrowVelocity turns the recorded
 * throw into a launch velocity, and EndThrow clears the crosshair and sprite before calling Fire.
 */
#include "weapons/ThrownWeapon.h"

#include <cmath>

#include "app/IGraphicalResources.h"
#include "entities/PowerBarEntity.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

bool ThrownWeapon::IsHandHeld() { return true; }

bool ThrownWeapon::IsThrown() { return true; }

float ThrownWeapon::GetAIProbeRadius() { return kProbeRadius; }

void ThrownWeapon::Fire() {
  if (m_state != kWeaponStateCharging) return;
  m_throwDirection = GetAimDirection();
  m_state = kWeaponStateFired;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_WEAPON_USED, m_side, nullptr);
  if (const PowerBarEntity* bar = GetPowerBar()) {
    // Without a power bar the speed keeps its earlier value, which starts at 0.
    m_throwSpeed = bar->GetCharge() / bar->GetDivisor();
    KillPowerBar();
  }
}

void ThrownWeapon::FireAt(float x, float y, float z) {
  if (m_usesLeft == 0) return;
  Launch(x, y, z);
  --m_usesLeft;
}

ZVector3 ThrownWeapon::ThrowVelocity() const {
  const ZVector3& d = m_throwDirection;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(length > 0.0f) || !std::isfinite(length)) return ZVector3(0.0f, 0.0f, 0.0f);
  // For example, direction (3, 0, 4) with speed 10 gives length 5 and velocity (6, 0, 0). The z
  // part counts in the length but is dropped from the result.
  return ZVector3(d.x / length * m_throwSpeed, d.y / length * m_throwSpeed, 0.0f);
}

void ThrownWeapon::EndThrow() {
  KillCrosshair();
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(m_instance);
  }
  m_instance = -1;
  Fire();
}

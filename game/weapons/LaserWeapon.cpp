/*
 * A two-shot laser that fires when the button is pressed. StartCharging lets the base charge; if
 * the weapon is then charging and a shot remains, it spends a shot and creates a LaserMissile. The
 * beam aims along the crosshair's offset, or along the weapon's own aim when there is no
 * crosshair. The weapon is then set to aiming, or to spent after the last shot. Fire does nothing.
 */
#include "weapons/LaserWeapon.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/CharacterEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/Crosshair.h"
#include "weapons/LaserMissile.h"

namespace {
BaseEntity* MakeLaserWeapon(int) { return new LaserWeapon(); }
const EntityRegistration c_registration({LaserWeapon::kTypeId}, &MakeLaserWeapon);
}  // namespace

LaserWeapon::LaserWeapon() {
  MakeCrosshair();
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  // Unlike the grenade, the sprite is made at construction.
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->CreateInstance(kSprite, &m_instance);
  m_usesLeft = 2;
}

LaserWeapon::~LaserWeapon() = default;

const char* LaserWeapon::GetName() { return "Laser Weapon"; }

bool LaserWeapon::IsHandHeld() { return true; }

void LaserWeapon::Fire() {}

float LaserWeapon::GetAIProbeRadius() { return kProbeRadius; }

bool LaserWeapon::CanSwap() { return m_usesLeft == 2; }

void LaserWeapon::StartCharging() {
  BaseWeapon::StartCharging();
  // Nothing fires unless the base left the weapon charging and at least one shot remains.
  if (m_state != kWeaponStateCharging || m_usesLeft == 0) return;
  // The shot counts as used even if the beam cannot be created.
  --m_usesLeft;
  ZVector3 start = m_position;
  ZVector3 velocity;
  if (Crosshair* crosshair = GetCrosshair()) {
    // For example, an offset of (3,4,0) gives a velocity of (30,40,0).
    velocity = crosshair->GetOffsetFromWeapon() * kSpeedFactor;
    start = crosshair->GetWeaponPosition();
  } else {
    if (CharacterEntity* owner = GetOwner()) start = owner->GetWeaponPosition();
    velocity = GetAimDirection() * kSpeedFactor;
  }
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  if (auto* beam = dynamic_cast<LaserMissile*>(
          CreateEntityAt(LaserMissile::kTypeId, start, zero, velocity))) {
    beam->SetDirection(velocity);
    // The launch count rises only when a beam was actually made.
    ++m_launchCount;
    beam->SetSide(m_side);
    beam->SetColour(m_colour);
    beam->SetMinDistance(0.0f);
  }
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_WEAPON_USED, m_side, nullptr);
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("LaserBeamAttack", &start);
  // The first press takes the shots from 2 to 1 and the weapon aims again; the second takes them
  // to 0 and it is spent.
  m_state = m_usesLeft == 0 ? kWeaponStateSpent : kWeaponStateAiming;
}

void LaserWeapon::PutAway() { SetHandScale(kPutAwayScale, false); }

void LaserWeapon::TakeOut() { SetHandScale(1.0f, m_state != kWeaponStateFired); }

/*
 * Implements the bazooka. A factory creator covers six type ids, and a crate hook marks the crate
 * ones storable. The constructor makes the crosshair, the power bar and the sprite and allows one
 * use. Fire launches a BazookaMissile from the aim frame, reports the shot and scales the missile
 * by the side's damage factor. It then runs the base part and leaves the weapon finished.
 */
#include "weapons/BazookaWeapon.h"

#include "entities/GameMath.h"
#include "entities/PowerBarEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/BazookaMissile.h"
#include "weapons/Crosshair.h"

namespace {
BaseEntity* MakeBazooka(int) { return new BazookaWeapon(); }
const EntityRegistration c_registration({1302, 1625, 1626, 1627, 1628, 1629}, &MakeBazooka);

// The factory marks the crate bazookas storable.
void MarkCrateWeapon(BaseEntity* entity) {
  if (auto* bazooka = dynamic_cast<BazookaWeapon*>(entity)) bazooka->SetStorableFlag(true);
}
// The comma expression registers the hook during static initialisation.
const bool c_crateHook = (EntityRegistry::SetCrateWeaponHook(&MarkCrateWeapon), true);
}  // namespace

BazookaWeapon::BazookaWeapon() {
  MakeCrosshair();
  MakePowerBar();
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  CreateInstance(kSprite, kRenderBin);
  m_usesLeft = 1;
  m_storableFlag = false;
  m_disposeSearchDone = false;
  m_aiFlagA = m_aiFlagB = false;
}

BazookaWeapon::~BazookaWeapon() = default;

const char* BazookaWeapon::GetName() { return "Bazooka Weapon"; }

bool BazookaWeapon::IsHandHeld() { return true; }

bool BazookaWeapon::IsStorable() { return m_storableFlag; }

float BazookaWeapon::GetAIProbeRadius() { return kProbeRadius; }

bool BazookaWeapon::CanSwap() { return true; }

void BazookaWeapon::Fire() {
  // Ignored outside charging, so a second release or a call in another state fires nothing.
  if (m_state != kWeaponStateCharging) return;
  ZVector3 launchPoint, direction;
  GetAimFrame(launchPoint, direction);
  direction = NormalisedAim(direction);
  const PowerBarEntity* bar = GetPowerBar();
  // A charge of 100 with divisor 2 gives speed 50 along the normalised aim.
  const float speed = bar ? bar->GetCharge() / bar->GetDivisor() : kSpeedWithoutBar;
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  auto* missile = dynamic_cast<BazookaMissile*>(
      CreateEntityAt(BazookaMissile::kTypeId, launchPoint, zero, direction * speed));
  // The use is counted even when no missile was created.
  --m_usesLeft;
  if (missile) {
    missile->SetSide(m_side);
    missile->SetColour(m_colour);
  }
  if (g_GameRoot) {
    g_GameRoot->SendMessage(MSG_WEAPON_USED, m_side, nullptr);
    float damageFactor = 1.0f;
    // factor stays 1.0 when nobody answers, and nothing is asked without a game root.
    g_GameRoot->SendMessage(MSG_GET_DAMAGE_FACTOR, m_side, &damageFactor);
    if (missile) missile->SetExplosionScale(damageFactor);
  }
  BaseWeapon::Fire();
  // Set after the base part so that the next Update finds it finished and releases it to spent.
  m_state = kWeaponStateFinished;
}

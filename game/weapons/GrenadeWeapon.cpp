/*
 * The grenade weapon throws one GrenadeMissile at a time and keeps a handle to it in
 * m_thrownMissile, which GetGrenade reads. Launch makes the missile and links it back to this
 * weapon. A second charge while that missile flies detonates it. OnMissileDone, called with the
 * finished missile, clears the handle, finishes the weapon and asks the holder to stow it. The
 * destructor unlinks and detonates any grenade still in flight.
 */
#include "weapons/GrenadeWeapon.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/GrenadeMissile.h"

namespace {
// The int argument is ignored, and the six registered type ids all build the same weapon.
BaseEntity* MakeGrenadeWeapon(int) { return new GrenadeWeapon(); }
const EntityRegistration c_registration({1305, 1639, 1640, 1641, 1642, 1643},
                                        &MakeGrenadeWeapon);
}  // namespace

GrenadeWeapon::GrenadeWeapon() {
  MakeCrosshair();
  MakePowerBar();
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  // Both masks are zero, so the weapon's own shape takes part in no contacts.
  m_shape.SetMasks(0, 0);
  m_usesLeft = 2;
  m_throwSpeed = 0.0f;
}

GrenadeWeapon::~GrenadeWeapon() {
  // The grenade is unlinked and reported gone to the holder before Detonate runs, so that nothing
  // after the detonation depends on this half-destroyed weapon.
  GrenadeMissile* grenade = GetGrenade();
  if (!grenade) return;
  grenade->ForgetWeapon();
  m_thrownMissile.Reset();
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_REMOVE_MISSILE, m_side, grenade);
  grenade->Detonate();
}

const char* GrenadeWeapon::GetName() { return "Grenade Weapon"; }

bool GrenadeWeapon::CanSwap() { return true; }

GrenadeMissile* GrenadeWeapon::GetGrenade() const {
  return m_thrownMissile.Get<GrenadeMissile>();
}

void GrenadeWeapon::SetColour(int colour) {
  // The sprite is made only while m_instance is still -1, so only the first colour picks the
  // model; later calls go straight to the base.
  if (m_instance == -1 && g_GraphicalResourceManager &&
      g_GraphicalResourceManager->CreateInstance(GrenadeMissile::ModelOf(colour), &m_instance)) {
    g_GraphicalResourceManager->SetScale(m_instance, kSpriteScale);
    SetScale(kSpriteScale);
  }
  BaseWeapon::SetColour(colour);
}

void GrenadeWeapon::StartCharging() {
  BaseWeapon::StartCharging();
  GrenadeMissile* grenade = GetGrenade();
  // The grenade goes off only when the weapon has fired, a missile is still held and at least one
  // launch happened. The handle is cleared first, so GetGrenade returns null from then on.
  if (m_state == kWeaponStateFired && grenade && m_launchCount > 0) {
    m_thrownMissile.Reset();
    grenade->Detonate();
  }
}

void GrenadeWeapon::Launch(float x, float y, float z) {
  const ZVector3 at(x, y, z);
  const ZVector3 velocity = ThrowVelocity();
  // While a grenade is held no second one is made, but EndThrow still runs either way.
  if (!GetGrenade()) {
    if (auto* grenade = MakeMissile<GrenadeMissile>(GrenadeMissile::kTypeId, at, velocity)) {
      if (g_GameRoot) g_GameRoot->SendMessage(MSG_ADD_MISSILE, m_side, grenade);
      grenade->SetThrowPoint(at);
      grenade->SetWeapon(this);
      grenade->SetSide(m_side);
      grenade->SetColour(m_colour);
      if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("LandscapeScramble");
    }
  }
  EndThrow();
}

void GrenadeWeapon::OnMissileDone(GrenadeMissile* missile) {
  // The holder forgets the missile before the handle is cleared and the weapon finishes, and only
  // then is it told to stow.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_REMOVE_MISSILE, m_side, missile);
  m_thrownMissile.Reset();
  Finish();
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_STOW_WEAPON, m_side, nullptr);
}

void GrenadeWeapon::PutAway() { SetHandScale(kPutAwayScale, false); }

// The crosshair is shown again only when the weapon has not fired.
void GrenadeWeapon::TakeOut() { SetHandScale(kSpriteScale, m_state != kWeaponStateFired); }

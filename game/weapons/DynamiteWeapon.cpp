/*
 * Implements the held dynamite: the constructor lights it (spark record, burning sprite, fuse
 * sound), Update burns the fuse down each frame, pans the sound, keeps "Burn" playing and sends
 * sparks, and Launch turns it into one DynamiteMissile. The missile is kept only by its entity
 * handle in m_thrownMissile. The fuse time and the fuse sound move to the missile at the throw,
 * and m_fuseSound is cleared then, so the sound has one holder at a time.
 */
#include "weapons/DynamiteWeapon.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/CharacterEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/DynamiteMissile.h"

namespace {
BaseEntity* MakeDynamiteWeapon(int) { return new DynamiteWeapon(); }
const EntityRegistration c_registration({1307, 1646, 1647, 1648, 1649, 1650},
                                        &MakeDynamiteWeapon);

constexpr const char* kSparkNode = "ParticleLocator";
}  // namespace

DynamiteWeapon::DynamiteWeapon() {
  // The spark record starts at the weapon's position, but its position is overwritten from the
  // "ParticleLocator" node before each spark is sent.
  DynamiteMissile::FillSparks(m_sparkParams, m_position);
  MakeCrosshair();
  MakePowerBar();
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (graphics->CreateInstance(kSprite, &m_instance)) {
      graphics->PlayAnimation(m_instance, "Burn", &m_burnAnimation, 1.0f, -1.0f);
    }
  }
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  m_usesLeft = 1;
  m_fuseSeconds = kFuseSeconds;
  // A sound handle of 0 means none; the destructor and the pan in Update both check for it.
  if (g_AudioResourceManager) m_fuseSound = g_AudioResourceManager->PlaySound("FuseLoop");
}

DynamiteWeapon::~DynamiteWeapon() {
  if (m_fuseSound != 0 && g_AudioResourceManager) g_AudioResourceManager->StopSound(m_fuseSound);
  m_fuseSound = 0;
}

const char* DynamiteWeapon::GetName() { return "Dynamite Weapon"; }

bool DynamiteWeapon::CanSwap() { return false; }

float DynamiteWeapon::GetRemainingFuse() { return m_fuseSeconds; }

DynamiteMissile* DynamiteWeapon::GetMissile() const {
  return m_thrownMissile.Get<DynamiteMissile>();
}

void DynamiteWeapon::StartCharging() {
  if (m_state == kWeaponStateAiming) m_state = kWeaponStateCharging;
  BaseWeapon::StartCharging();
}

void DynamiteWeapon::Launch(float, float, float) {
  ZVector3 at;
  GetPivotPosition(at);
  const ZVector3 velocity = ThrowVelocity();
  // One stick per weapon, even if that one is gone by now.
  if (m_thrownMissile.GetHandle() == 0) {
    if (auto* missile = MakeMissile<DynamiteMissile>(DynamiteMissile::kTypeId, at, velocity)) {
      missile->SetThrowPoint(at);
      missile->SetSide(m_side);
      missile->SetColour(0);
      missile->SetFuseSeconds(m_fuseSeconds);
      missile->SetFuseSound(m_fuseSound);
      // Cleared so the weapon's destructor and Update no longer stop or pan the sound the missile
      // now holds.
      m_fuseSound = 0;
      if (g_GameRoot) {
        float damageFactor = 1.0f;
        // Starts at 1.0, which becomes the explosion scale when the reply leaves the value as it
        // was.
        g_GameRoot->SendMessage(MSG_GET_DAMAGE_FACTOR, m_side, &damageFactor);
        missile->SetExplosionScale(damageFactor);
        g_GameRoot->PostMessage(MSG_WEAPON_USED, m_side, nullptr);
      }
    }
  }
  // EndThrow runs whether or not a missile was made.
  EndThrow();
}

void DynamiteWeapon::Update(int ms) {
  BaseWeapon::Update(ms);
  // Milliseconds to seconds: a 16 ms frame takes 0.016 s off, so the 5 s fuse lasts about 313 such
  // frames.
  m_fuseSeconds -= static_cast<float>(ms) * 0.001f;
  if (m_fuseSound != 0 && g_AudioResourceManager) {
    g_AudioResourceManager->SetSoundPan(m_fuseSound, m_position);
  }
  if (m_fuseSeconds < 0.0f && m_usesLeft != 0) {
    // Burnt down in the hand: it throws itself from there.
    StartCharging();
    Fire();
    if (const CharacterEntity* owner = GetOwner()) m_position = owner->GetHandPosition();
    FireAt(m_position.x, m_position.y, m_position.z);
    m_state = kWeaponStateFired;
  }
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && m_instance != -1 && graphics->IsAnimationFinished(m_instance, m_burnAnimation)) {
    graphics->PlayAnimation(m_instance, "Burn", &m_burnAnimation, 1.0f, -1.0f);
  }
  if (m_usesLeft == 0) return;
  m_sparkCountdownMs -= ms;
  // The spark fires only once the countdown goes below zero, and the overshoot is dropped: with 16
  // ms frames, 100 goes 84, 68, ... 4, then -12, so the spark comes on the seventh frame, about
  // every 112 ms.
  if (m_sparkCountdownMs >= 0) return;
  m_sparkCountdownMs = kSparkPeriodMs;
  // A spark is sent only when the node's position could be read into the record.
  if (graphics && ReadNodePosition(*graphics, m_instance, kSparkNode, &m_sparkParams.position) &&
      g_GameRoot) {
    g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &m_sparkParams);
  }
}

void DynamiteWeapon::PutAway() { SetHandScale(kPutAwayScale, false); }

// Shows the crosshair only while the weapon has not fired.
void DynamiteWeapon::TakeOut() { SetHandScale(1.0f, m_state != kWeaponStateFired); }

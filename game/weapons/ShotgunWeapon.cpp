/*
 * Implements the two-shot shotgun. StartCharging fires on the press: it spends a shot, puffs
 * smoke, makes a ShotgunMissile at the muzzle and starts the reload. Update counts the reload down
 * and reloads once. m_usesLeft, m_loaded and m_reloadCountdownMs together decide whether a press
 * fires, and a countdown of -1 means no reload is pending.
 */
#include "weapons/ShotgunWeapon.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/CharacterEntity.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/Crosshair.h"
#include "weapons/ShotgunMissile.h"

namespace {
BaseEntity* MakeShotgunWeapon(int) { return new ShotgunWeapon(); }
// One factory serves the base shotgun type and its five coloured variants.
const EntityRegistration c_registration({1304, 1632, 1633, 1634, 1635, 1636},
                                        &MakeShotgunWeapon);

// The muzzle smoke: one puff that sits where it was spawned, at scale 1.3,
// for a tenth of a second.
void FillSmoke(ParticleParams& smoke) {
  smoke.resourceId = ShotgunWeapon::kSmokeSprite;
  smoke.count = 1;
  smoke.frame = 0.0f;
  smoke.frameRate = 0.0f;
  smoke.frameMin = 0.0f;
  smoke.frameMax = 255.0f;
  smoke.velocity.Set(0.0f, 0.0f, 0.0f);
  smoke.rotation.Set(0.0f, 0.0f, 0.0f);
  smoke.rotationRate.Set(0.0f, 0.0f, 0.0f);
  smoke.scale.Set(1.3f, 1.3f, 1.3f);
  smoke.scaleRate.Set(0.0f, 0.0f, 0.0f);
  smoke.colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  smoke.colourRate = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
  smoke.flags = 0xc000;
  smoke.lifetime = 0.1f;
  smoke.positionSpread.Set(0.0f, 0.0f, 0.0f);
  smoke.velocitySpread.Set(0.0f, 0.0f, 0.0f);
  smoke.scaleRateSpread.Set(0.1f, 0.1f, 0.1f);
  smoke.velocityDamping = 0.0f;
  smoke.driftRange = 0.0f;
  smoke.driftInterval = 0.06f;
  smoke.driftRate = 600.0f;
  smoke.acceleration.Set(0.0f, 150.0f, 0.0f);
}
}  // namespace

ShotgunWeapon::ShotgunWeapon() {
  FillSmoke(m_smokeParams);
  MakeCrosshair();
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    // The smoke sprite's render bin is set here, before any puff is spawned.
    graphics->SetBin(kSmokeSprite, kSmokeBin);
    if (graphics->CreateInstance(kSprite, &m_instance)) graphics->SetScale(m_instance, 1.0f);
  }
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  // Two shots, loaded, and no reload pending, so CanSwap holds until the first shot.
  m_usesLeft = 2;
  m_reloadCountdownMs = -1;
  m_loaded = true;
}

ShotgunWeapon::~ShotgunWeapon() = default;

const char* ShotgunWeapon::GetName() { return "Shotgun Weapon"; }

bool ShotgunWeapon::IsHandHeld() { return true; }

void ShotgunWeapon::Fire() {}

float ShotgunWeapon::GetAIProbeRadius() { return kProbeRadius; }

bool ShotgunWeapon::CanSwap() { return m_usesLeft == 2; }

void ShotgunWeapon::StartCharging() {
  BaseWeapon::StartCharging();
  // The base charge runs first so its state decides. A press while reloading (not loaded) or when
  // spent returns here without spending a shot.
  if (m_state != kWeaponStateCharging || m_usesLeft == 0 || !m_loaded) return;
  --m_usesLeft;
  // The missile receives the aim as a normalised vector of length 10; its SetDirection normalises
  // it again.
  const ZVector3 direction = NormalisedAim(GetAimDirection()) * kRayLength;
  ZVector3 muzzle;
  GetPivotPosition(muzzle);
  m_smokeParams.position = muzzle;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &m_smokeParams);
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  // The messages, sound and state change below happen even if no missile of that class was made;
  // only the launch count depends on it.
  if (auto* shot = dynamic_cast<ShotgunMissile*>(
          CreateEntityAt(ShotgunMissile::kTypeId, muzzle, zero, zero))) {
    shot->SetDirection(direction);
    ++m_launchCount;
    shot->SetSide(m_side);
    shot->SetColour(m_colour);
  }
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_WEAPON_USED, m_side, nullptr);
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("ShotgunShot", &muzzle);
  m_loaded = false;
  // For example, the first press leaves one shot, 1000 ms of reload and the aiming state, while
  // the second leaves none and the weapon spent.
  if (m_usesLeft == 0) {
    m_state = kWeaponStateSpent;
  } else {
    m_reloadCountdownMs = kReloadMs;
    m_state = kWeaponStateAiming;
  }
}

void ShotgunWeapon::Update(int ms) {
  BaseWeapon::Update(ms);
  // A countdown of zero or -1 means no reload is pending, so each reload completes only once.
  if (m_reloadCountdownMs <= 0) return;
  m_reloadCountdownMs -= ms;
  // For example, 1000 ms counted down by 16 ms frames first reaches -8 on the 63rd frame, which
  // loads the weapon.
  if (m_reloadCountdownMs > 0) return;
  m_loaded = true;
  ZVector3 at = m_position;
  // The reload sound plays at the crosshair's weapon position, else at the owner's, else at the
  // weapon's own position.
  if (Crosshair* crosshair = GetCrosshair()) {
    at = crosshair->GetWeaponPosition();
  } else if (CharacterEntity* owner = GetOwner()) {
    at = owner->GetWeaponPosition();
  }
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("ShotgunReload", &at);
  m_state = kWeaponStateAiming;
}

void ShotgunWeapon::PutAway() { SetHandScale(kPutAwayScale, false); }

// The second argument is false once the state is fired.
void ShotgunWeapon::TakeOut() { SetHandScale(1.0f, m_state != kWeaponStateFired); }

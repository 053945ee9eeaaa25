/*
 * Implements the bazooka rocket. The constructor refills the trail record that every missile
 * shares, starts the "BazookaFire" sound and makes a radius checker that follows the missile.
 * Update runs the base flight step first, then pans the sound, sends at most one trail particle a
 * call, turns the model along the velocity and moves the checker. Each hit handler stops the
 * sound, picks an explosion and ends in Detonate. The sound handle is 0 whenever no sound is held,
 * which lets StopFlightSound run any number of times.
 */
#include "weapons/BazookaMissile.h"

#include <numbers>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/RadiusCollisionChecker.h"

// One record for all missiles: each construction refills it whole, and Update only rewrites its
// position before each send.
ParticleParams BazookaMissile::c_trailParams;

namespace {
BaseEntity* MakeBazookaMissile(int) { return new BazookaMissile(); }
const EntityRegistration c_registration({BazookaMissile::kTypeId}, &MakeBazookaMissile,
                                        &BaseMissile::ReadSide);

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kTrailBehind = 10.0f;

// The models of colours 1-5.
constexpr uint32_t kModels[6] = {0, 0x10400ab, 0x1040099, 0x10400ad, 0x10400ae, 0x10400ac};

// One trail particle: a drop that rises, shrinks, drifts and fades over two
// seconds.
void FillTrail(ParticleParams& trail, const ZVector3& at) {
  trail.resourceId = BazookaMissile::kTrailSprite;
  trail.count = 1;
  trail.frame = 6.0f;
  trail.position = at;
  trail.velocity.Set(0.0f, 0.0f, 0.0f);
  trail.rotation.Set(0.0f, 0.0f, 0.0f);
  trail.scale.Set(0.4f, 0.4f, 0.4f);
  trail.scaleRate.Set(-0.5f, -0.5f, -0.5f);
  trail.colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  trail.colourRate = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
  trail.flags = 0xec116;
  trail.lifetime = 2.0f;
  trail.positionSpread.Set(1.1f, 1.1f, 1.1f);
  trail.velocitySpread.Set(0.0f, 0.0f, 0.0f);
  trail.scaleRateSpread.Set(0.1f, 0.1f, 0.1f);
  trail.velocityDamping = 0.99f;
  trail.driftRange = 96.0f;
  trail.driftInterval = 0.06f;
  trail.driftRate = 600.0f;
  trail.acceleration.Set(0.0f, 150.0f, 0.0f);
}
}  // namespace

BazookaMissile::BazookaMissile() {
  FillTrail(c_trailParams, m_position);
  m_explosionScale = 1.0f;
  m_colourOverride = 0;
  if (g_AudioResourceManager) {
    // Without an audio manager the handle stays 0, and every later sound call is skipped.
    m_flightSound = g_AudioResourceManager->PlaySound("BazookaFire", &m_position);
  }
  MakeChecker(kCheckerRadius, kCheckerCollidesWith);
  m_shape.SetMasks(kCategory, kOwnCollidesWith);
}

BazookaMissile::~BazookaMissile() {
  KillChecker();
  StopFlightSound();
}

const char* BazookaMissile::GetName() { return "Bazooka Missile"; }

void BazookaMissile::StopFlightSound() {
  if (m_flightSound != 0 && g_AudioResourceManager) {
    g_AudioResourceManager->StopSound(m_flightSound);
  }
  // Zeroed so that the destructor's second StopFlightSound finds nothing to stop.
  m_flightSound = 0;
}

void BazookaMissile::SetColour(int colour) {
  m_colour = colour;
  // Colours outside 1-5 ask for model 0, so entry 0 of the table is never read.
  ShowModel(colour >= 1 && colour <= 5 ? kModels[colour] : 0, kModelScale);
}

void BazookaMissile::SetPosition(float x, float y, float z) {
  BaseMissile::SetPosition(x, y, z);
  MoveChecker(m_position);
}

void BazookaMissile::Update(int ms) {
  BaseMissile::Update(ms);
  if (m_flightSound != 0 && g_AudioResourceManager) {
    g_AudioResourceManager->SetSoundPan(m_flightSound, m_position);
  }
  ZVector3 d = m_velocity;
  // A standstill leaves d zero: the trail then spawns on the missile and the rotation keeps its
  // last value.
  const bool moving = d.MagnitudeSquared() != 0.0f;
  if (moving) d.NormalizeApprox();

  // At most one particle per call whatever ms is. With 16 ms frames, 5 - 16 = -11 sends one and
  // resets to 5. With 3 ms frames, 5, then 2, then -1 sends one only every second frame.
  m_trailCountdownMs -= ms;
  if (m_trailCountdownMs < 0) {
    m_trailCountdownMs = m_trailPeriodMs;
    c_trailParams.position = m_position - d * kTrailBehind;
    if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_trailParams);
  }

  if (moving) {
    // 0 heading straight down, pi/2 right, -pi/2 left, +-pi up.
    float turn = ArcCos(-d.y);
    // d.x of exactly 0 takes the negative branch, so straight up, d = (0, 1), gives -pi.
    if (d.x <= 0.0f) turn = -turn;
    m_rotation.Set(kHalfPi, 0.0f, turn);
    // Without a model instance only m_rotation changes.
    if (m_instance != -1 && g_GraphicalResourceManager) {
      g_GraphicalResourceManager->SetRotation(m_instance, m_rotation);
    }
  }
  MoveChecker(m_position);
}

void BazookaMissile::Detonate() {
  if (IsAlive() && m_lifetimeMs < 0 && m_inFlight) {
    // Its life ran out in the air.
    if (auto* explosion = dynamic_cast<ExplosionEntity*>(CreateEntity(ExplosionEntity::kTypeId))) {
      explosion->Start(kExplosionKindSplat, m_position.x, m_position.y, m_position.z, m_side, 0,
                       1.0f);
    }
  }
  // Off the field: the sound plays on to its end.
  if (!m_inFlight) m_flightSound = 0;
  BaseMissile::Detonate();
}

void BazookaMissile::OnHitBlock(BaseEntity* block, const ZVector3* point, const ZVector3* normal) {
  StopFlightSound();
  const int blockColour = GetBlockColour(block);
  // The bounce is handed to OnHitSolid before the alive check, and the sound is already stopped.
  if (blockColour == kBouncyBlock) {
    OnHitSolid(block, point, normal);
    return;
  }
  // A missile that has already died gives no second explosion.
  if (!IsAlive()) return;
  // A non-zero override takes the block's place in the match. With m_colour 3: block 3 gives a
  // flare, block 2 a splat, and a rainbow block a flare.
  const int k = m_colourOverride != 0 ? m_colourOverride : blockColour;
  const int kind = k == m_colour || k == kRainbowBlock ? kExplosionKindFlare : kExplosionKindSplat;
  StartExplosion(kind, m_colour, m_explosionScale);
  Detonate();
}

void BazookaMissile::OnImpact(BaseEntity*, const ZVector3*, const ZVector3*) {
  StopFlightSound();
  StartExplosion(kExplosionKindFlare, m_colour, 1.0f);
  Detonate();
}

void BazookaMissile::OnHitPickup(BaseEntity* pickup, const ZVector3* point,
                                 const ZVector3* normal) {
  // OnImpact calls StopFlightSound again, and that second call finds 0 and does nothing.
  StopFlightSound();
  OnImpact(pickup, point, normal);
}

void BazookaMissile::OnHitSpare(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  StopFlightSound();
  OnImpact(other, point, normal);
}

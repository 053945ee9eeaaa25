/*
 * Implements a thrown dynamite stick that flies an arc, can stick to a block it hits and ride
 * along with it, and detonates once its fuse countdown runs out. Each Update counts down
 * m_lifetimeMs, then either advances the arc or keeps the hold, moves the sprite and the checker,
 * and spawns sparks at a locator instance attached to a model node. OnHitBlock sets m_stuck and
 * m_touchedThisFrame, and the next Update reads them to decide whether the stick stays held.
 * Detonate starts the explosion, asks the game root to destroy blocks within a reach scaled by
 * m_explosionScale, and then applies area damage.
 */
#include "weapons/DynamiteMissile.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeDynamiteMissile(int) { return new DynamiteMissile(); }
const EntityRegistration c_registration({DynamiteMissile::kTypeId}, &MakeDynamiteMissile,
                                        &BaseMissile::ReadSide);

constexpr uint32_t kMarkerResource = 0x3020001;
constexpr const char* kSparkNode = "ParticleLocator";
}  // namespace

// One spark at fixed frame 6 (frame rate 0) that shrinks and fades. The position given here is
// only a start, because Update replaces it with the locator's translation before each spawn
// whenever that transform can be read.
void DynamiteMissile::FillSparks(ParticleParams& sparks, const ZVector3& at) {
  sparks.resourceId = kSparkSprite;
  sparks.count = 1;
  sparks.frame = 6.0f;
  sparks.frameRate = 0.0f;
  sparks.frameMin = 0.0f;
  sparks.frameMax = 255.0f;
  sparks.position = at;
  sparks.velocity.Set(0.0f, 0.0f, 0.0f);
  sparks.rotation.Set(0.0f, 0.0f, 0.0f);
  sparks.rotationRate.Set(0.0f, 0.0f, 0.0f);
  sparks.scale.Set(0.4f, 0.4f, 0.4f);
  sparks.scaleRate.Set(-0.3f, -0.3f, -0.3f);
  sparks.colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  sparks.colourRate = ZVector4(0.0f, 0.0f, 0.0f, -0.2f);
  sparks.flags = 0xec116;
  sparks.lifetime = 2.1f;
  sparks.positionSpread.Set(1.1f, 1.1f, 1.1f);
  sparks.velocitySpread.Set(0.0f, 0.0f, 0.0f);
  sparks.scaleRateSpread.Set(0.1f, 0.1f, 0.1f);
  sparks.velocityDamping = 0.99f;
  sparks.driftRange = 96.0f;
  sparks.driftInterval = 0.06f;
  sparks.driftRate = 600.0f;
  sparks.acceleration.Set(0.0f, 150.0f, 0.0f);
}

// Starts with the full fuse, then attaches a locator to the model's ParticleLocator node so the
// sparks follow it. The locator is created only when the model instance exists.
DynamiteMissile::DynamiteMissile() {
  m_scale.Set(kModelScale, kModelScale, kModelScale);
  ShowModel(kModel, kModelScale);
  m_lifetimeMs = kFuseLifetimeMs;
  m_fuseSeconds = kFuseSeconds;
  FillSparks(m_sparkParams, m_position);
  m_shape.SetMasks(kCategory, kOwnCollidesWith);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager; graphics && m_instance != -1) {
    if (graphics->CreateInstance(kMarkerResource, &m_sparkLocator)) {
      graphics->ConnectInstances(m_sparkLocator, m_instance, kSparkNode);
    }
  }
  MakeChecker(kCheckerRadius, kCheckerCollidesWith);
}

DynamiteMissile::~DynamiteMissile() {
  KillChecker();
  StopFuseSound();
  // The locator is detached from the model before it is deleted.
  if (m_sparkLocator != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->ConnectInstances(m_sparkLocator, -1, "");
    g_GraphicalResourceManager->DeleteInstance(m_sparkLocator);
  }
  m_sparkLocator = -1;
}

const char* DynamiteMissile::GetName() { return "Dynamite Missile"; }

void DynamiteMissile::StopFuseSound() {
  if (m_fuseSound != 0 && g_AudioResourceManager) g_AudioResourceManager->StopSound(m_fuseSound);
  // Cleared so that a second call does not stop the sound again.
  m_fuseSound = 0;
}

void DynamiteMissile::SetThrowPoint(const ZVector3& point) {
  // Switches to the thrown collision set and places the checker at the throw point.
  m_shape.SetCollidesWith(kThrownCollidesWith);
  MoveChecker(point);
}

void DynamiteMissile::SetFuseSeconds(float seconds) {
  m_fuseSeconds = seconds;
  // Keeps the millisecond countdown in step: 2.5 s gives 2500 ms, and fractions of a millisecond
  // are truncated.
  m_lifetimeMs = TruncToInt(seconds * 1000.0f);
}

void DynamiteMissile::Update(int ms) {
  // Records that an earlier Update ran; because m_inFlight is set only further down, m_flewBefore
  // is true from the second Update on.
  if (m_inFlight) m_flewBefore = true;
  m_lifetimeMs -= ms;
  // Detonates only once the countdown drops below zero. With 100 ms left, a 100 ms step reaches 0
  // and the fuse keeps burning; the next step detonates. The return skips all movement after
  // detonation.
  if (m_lifetimeMs < 0) {
    Detonate();
    return;
  }
  m_inFlight = true;
  // Spins about z in proportion to horizontal speed.
  m_rotation.z -= m_velocity.x * 0.001f;
  m_previousPosition = m_position;
  m_frameSeconds = static_cast<float>(ms) * 0.001f;
  if (m_stuck) {
    // Held while the block touched it since the last step; let go where the
    // last contact left it otherwise.
    m_stuck = m_touchedThisFrame;
    m_touchedThisFrame = false;
  } else {
    // Flight time advances only while the stick is free, and the position and velocity come from
    // the arc of launch point, launch velocity and gravity at that time.
    m_flightTime += m_frameSeconds;
    // Being free drops the stuck block reference and restores the flight radius.
    m_stuckTo.Reset();
    m_shape.SetCircle(kRadius);
    m_position = ArcPosition(m_launchPoint, m_launchVelocity, m_gravity, m_flightTime);
    m_velocity = ArcVelocity(m_launchVelocity, m_gravity, m_flightTime);
  }

  if (m_fuseSound != 0 && g_AudioResourceManager) {
    g_AudioResourceManager->SetSoundPan(m_fuseSound, m_position);
  }
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && m_instance != -1) {
    graphics->SetAllItems(m_instance, &m_position, &m_rotation, nullptr, nullptr);
    // Restarts the Burn animation whenever it ends, so it loops for the whole fuse.
    if (graphics->IsAnimationFinished(m_instance, m_burnAnimation)) {
      graphics->PlayAnimation(m_instance, "Burn", &m_burnAnimation, 1.0f, -1.0f);
    }
  }
  m_sparkCountdownMs -= ms;
  // One spark burst per kSparkPeriodMs; the countdown resets rather than carrying over the
  // overshoot.
  if (m_sparkCountdownMs < 0) {
    m_sparkCountdownMs = kSparkPeriodMs;
    ZMatrix43 marker = ZMatrix43::Identity;
    // When the transform cannot be read, the last spawn position is reused.
    if (graphics && m_sparkLocator != -1 && graphics->GetTransform(m_sparkLocator, &marker)) {
      m_sparkParams.position = marker.translation;
    }
    if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &m_sparkParams);
  }
  // The checker follows the stick every frame, stuck or not.
  MoveChecker(m_position);
}

void DynamiteMissile::Detonate() {
  // Returns at once for a stick that is no longer alive, so a repeated call adds no second
  // explosion.
  if (!IsAlive()) return;
  StartExplosion(kExplosionKindMine, 0, m_explosionScale);
  if (g_GameRoot) {
    // Block destruction centres on the stick and reaches kDestroyReachPerScale times the explosion
    // scale.
    float reach[3] = {m_position.x, m_position.y, kDestroyReachPerScale * m_explosionScale};
    g_GameRoot->SendMessage(MSG_DESTROY_BLOCKS, GetHandle(), reach);
  }
  BaseMissile::Detonate();
  StopFuseSound();
  // Area damage comes after the base detonation and after the fuse sound stops.
  StartHavocRadius(kDamageRadius, kDamage);
}

void DynamiteMissile::OnHitBlock(BaseEntity* block, const ZVector3* point, const ZVector3*) {
  if (!block) return;
  // First contact pins the stick where it touched and leaves it at rest. It records the block and
  // the offset from it, shrinks the circle and clears its category.
  if (!m_stuck) {
    // Stopped where it touched: a new arc from there at rest.
    const ZVector3 at = point ? *point : m_position;
    SetPosition(at);
    SetVelocity(0.0f, 0.0f, 0.0f);
    m_stuck = true;
    m_touchedThisFrame = true;
    m_stuckTo = EntityRef(block);
    m_stickOffset = at - block->GetPosition();
    m_shape.SetCircle(kStuckRadius);
    m_shape.SetCategory(0);
    return;
  }
  // While stuck, contacts with any other block are ignored.
  if (!(EntityRef(block) == m_stuckTo)) return;
  // Riding: with the block, at its velocity.
  SetPosition(block->GetPosition() + m_stickOffset);
  SetVelocity(block->GetVelocity());
  m_touchedThisFrame = true;
}

void DynamiteMissile::OnHitBoat(BaseEntity* boat, const ZVector3* point, const ZVector3* normal) {
  // Bounces off a boat only when Meets accepts it.
  if (boat && Meets(boat)) Bounce(point, normal);
}

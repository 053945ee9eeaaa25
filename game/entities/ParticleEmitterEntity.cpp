/*
 * Builds a star sprite and its own burst record, then on each Update moves the star ballistically
 * and mirrors it to the graphics. When its emit timer drops below 0, it sends the record at the
 * current position through MSG_SPAWN_PARTICLES. The shared c_binsSet lets only the first emitter
 * set the render bins, until ResetStatics clears it.
 */
#include "entities/ParticleEmitterEntity.h"

#include <numbers>

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "win/kernel.h"

namespace {
BaseEntity* MakeEmitter(int) { return new ParticleEmitterEntity(); }
const EntityRegistration c_registration({ParticleEmitterEntity::kTypeId}, &MakeEmitter);

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kBin = 19;
// 0x1C018: squared scale, one size draw per sparkle, spread in turn and
// speed.
constexpr uint32_t kSparkleFlags = kParticleSquaredScale | kParticleUniformScaleRateSpread |
                                   kParticleUniformScaleSpread | kParticleVelocitySpread |
                                   kParticleRotationSpread;
static_assert(kSparkleFlags == 0x1C018);

// Shared by every emitter; it is set only when a graphics manager exists, so a later emitter
// retries otherwise.
bool c_binsSet = false;
}  // namespace

ParticleEmitterEntity::ParticleEmitterEntity() {
  // The shape is set to none, so the emitter never collides.
  m_shape.SetNone();
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && !c_binsSet) {
    c_binsSet = true;
    graphics->SetBin(kStarSprite, kBin);
    graphics->SetBin(kSparkleSprite, kBin);
  }
  if (graphics && graphics->CreateInstance(kStarSprite, &m_instance)) {
    graphics->SetScale(m_instance, 1.0f);
  }
  const int k = zwin_rand() % 64;
  m_burst.resourceId = kSparkleSprite;
  m_burst.count = 2;
  m_burst.velocity.Set(0.0f, 0.0f, 0.0f);
  m_burst.scale.Set(0.5f, 0.5f, 0.5f);
  m_burst.scaleRate.Set(0.2f, 0.2f, 0.2f);
  m_burst.colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  // Alpha fades at -0.4 minus k/84 per second: k 0 gives -0.4, k 63 gives -1.15.
  m_burst.colourRate = ZVector4(0.3f, 0.3f, 0.3f, -0.4f - static_cast<float>(k) * 0.011904762f);
  m_burst.flags = kSparkleFlags;
  m_burst.lifetime = 3.0f;
  m_burst.rotationSpread.Set(0.0f, 0.0f, kPi);
  m_burst.velocitySpread.Set(15.0f, 15.0f, 0.0f);
  m_burst.rotationRateSpread.Set(0.0f, 0.0f, kPi);
}

const char* ParticleEmitterEntity::GetName() { return "Particle Emitter"; }

void ParticleEmitterEntity::ResetStatics() { c_binsSet = false; }

void ParticleEmitterEntity::Update(int ms) {
  // With 16 ms frames, life reaches -16 on the 126th update; it dies there without moving.
  m_life -= ms;
  if (m_life < 0) {
    SetAlive(false);
    return;
  }
  const float dt = static_cast<float>(ms) * 0.001f;
  // Velocity is updated before position. The x damping is applied once per update, regardless of
  // ms.
  m_velocity.y -= dt * m_gravity;
  m_velocity.x *= 0.999f;
  m_position = m_position + m_velocity * dt;
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, &m_rotation, nullptr, nullptr);
  }
  m_emitTimer -= ms;
  // The timer is reset to the interval, not carried over, so with 16 ms frames a burst comes every
  // 10 updates (160 ms).
  if (m_emitTimer < 0) {
    m_emitTimer = m_emitInterval;
    m_burst.position = m_position;
    if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &m_burst);
  }
}

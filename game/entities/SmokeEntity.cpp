/*
 * Emits smoke puffs through one particle record that every smoke entity shares. The first
 * constructor fills it with the fixed puff settings, and each Emit only overwrites its colour and
 * position before sending it to the root to spawn. The burst base class decides when Emit runs and
 * when the entity ends. ResetStatics empties the record, so the next constructor fills it again.
 */
#include "entities/SmokeEntity.h"

#include <numbers>

#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "entities/ParticleParams.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeSmoke(int) { return new SmokeEntity(); }
const EntityRegistration c_registration({SmokeEntity::kTypeId}, &MakeSmoke);

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kPuffBin = 33;
// 0x1C058: squared scale, one size draw per puff, spread in turn, turning
// rate and speed.
constexpr uint32_t kSmokeFlags = kParticleSquaredScale | kParticleUniformScaleRateSpread |
                                 kParticleUniformScaleSpread | kParticleRotationRateSpread |
                                 kParticleVelocitySpread | kParticleRotationSpread;
static_assert(kSmokeFlags == 0x1C058);

ParticleParams c_puff;
bool c_puffReady = false;

// The render bin and the depth-write switch belong to the sprite resource, so they are set once
// here and later smokes skip them.
void PreparePuff() {
  c_puff.Reset();
  c_puff.resourceId = SmokeEntity::kPuffSprite;
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->SetBin(c_puff.resourceId, kPuffBin);
    graphics->SetDepthWrite(c_puff.resourceId, false);
  }
  c_puff.count = 1;
  c_puff.velocity.Set(0.0f, 40.0f, 0.0f);
  c_puff.scale.Set(0.4f, 0.4f, 0.4f);
  c_puff.scaleRate.Set(0.8f, 0.8f, 0.8f);
  c_puff.colourRate = ZVector4(0.5f, 0.5f, 0.5f, -0.3f);
  c_puff.flags = kSmokeFlags;
  c_puff.lifetime = 3.0f;
  c_puff.rotationSpread.Set(0.0f, 0.0f, kPi);
  c_puff.velocitySpread.Set(5.0f, 5.0f, 2.0f);
  c_puff.rotationRateSpread.Set(0.0f, 0.0f, kPi);
  c_puffReady = true;
}
}  // namespace

SmokeEntity::SmokeEntity() : BurstEmitterEntity(50, 5) {
  if (!c_puffReady) PreparePuff();
}

const char* SmokeEntity::GetName() { return "Smoke"; }

const ParticleParams& SmokeEntity::GetBurst() { return c_puff; }

void SmokeEntity::ResetStatics() {
  c_puff.Reset();
  c_puffReady = false;
}

// Each puff gets its own tint: with draws of 0.5, grey is 0.3, blue 0.45 and alpha 0.65.
void SmokeEntity::Emit() {
  const float grey = 0.2f + 0.2f * RandomUnit();
  const float blue = grey + 0.3f * RandomUnit();
  const float alpha = 0.5f + 0.3f * RandomUnit();
  c_puff.colour = ZVector4(grey, grey, blue, alpha);
  c_puff.position = m_position;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_puff);
}

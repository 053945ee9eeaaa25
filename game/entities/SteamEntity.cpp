/*
 * Emits steam puffs from one particle record shared by all steam entities. The first constructor
 * fills it, and each Emit only moves it above the entity and sends it to the root, which spawns
 * three puffs per send. The burst base class paces the calls to Emit and ends the entity.
 * ResetStatics empties the record, so the next constructor fills it again.
 */
#include "entities/SteamEntity.h"

#include <numbers>

#include "app/IGraphicalResources.h"
#include "entities/ParticleParams.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeSteam(int) { return new SteamEntity(); }
const EntityRegistration c_registration({SteamEntity::kTypeId}, &MakeSteam);

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kPuffBin = 19;
constexpr float kRiseFromY = 30.0f;
// 0x1D05C: squared scale, one size draw per puff, spread in place, turn,
// turning rate, speed and colour.
constexpr uint32_t kSteamFlags = kParticleSquaredScale | kParticleUniformScaleRateSpread |
                                 kParticleUniformScaleSpread | kParticleColourSpread |
                                 kParticleRotationRateSpread | kParticleVelocitySpread |
                                 kParticleRotationSpread | kParticlePositionSpread;
static_assert(kSteamFlags == 0x1D05C);

ParticleParams c_puff;
bool c_puffReady = false;

void PreparePuff() {
  c_puff.Reset();
  c_puff.resourceId = SteamEntity::kPuffSprite;
  // Only the render bin is set here; the sprite's depth state is left as it is.
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetBin(c_puff.resourceId, kPuffBin);
  c_puff.count = 3;
  c_puff.velocity.Set(0.0f, 100.0f, 0.0f);
  c_puff.scale.Set(1.5f, 1.5f, 1.5f);
  c_puff.scaleRate.Set(0.4f, 0.4f, 0.4f);
  // The colour is fixed once here, since Emit changes only the position: white at alpha 0.3, with
  // a negative alpha rate.
  c_puff.colour = ZVector4(1.0f, 1.0f, 1.0f, 0.3f);
  c_puff.colourRate = ZVector4(1.0f, 1.0f, 1.0f, -0.8f);
  c_puff.flags = kSteamFlags;
  c_puff.lifetime = 1.5f;
  c_puff.positionSpread.Set(4.0f, 0.0f, 2.0f);
  c_puff.rotationSpread.Set(0.0f, 0.0f, kPi);
  c_puff.velocitySpread.Set(10.0f, 40.0f, 2.0f);
  c_puff.rotationRateSpread.Set(0.0f, 0.0f, kPi);
  c_puffReady = true;
}
}  // namespace

SteamEntity::SteamEntity() : BurstEmitterEntity(40, 6) {
  if (!c_puffReady) PreparePuff();
}

const char* SteamEntity::GetName() { return "Steam"; }

const ParticleParams& SteamEntity::GetBurst() { return c_puff; }

void SteamEntity::ResetStatics() {
  c_puff.Reset();
  c_puffReady = false;
}

void SteamEntity::Emit() {
  // With the entity at y 100, the puffs start from y 130; x and z are copied unchanged.
  c_puff.position.Set(m_position.x, m_position.y + kRiseFromY, m_position.z);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_puff);
}

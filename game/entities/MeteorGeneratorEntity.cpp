/*
 * Builds the meteor shower's two entities. A cosmic meteor picks its start, heading, speed and
 * spin when constructed and sets up a trail record and a smoke record once. In flight it sends
 * them through MSG_SPAWN_PARTICLES and extends the falling base's water hit and boat contact. The
 * generator counts its life and, in whole 60 ms steps, rolls for meteors and flashes. Both
 * register with the entity factory under their type ids.
 */
#include "entities/MeteorGeneratorEntity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

bool CosmicMeteorEntity::c_binsSet = false;

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kBubblePeriodMs = 40;
constexpr float kBubbleSpread = 15.0f;
constexpr float kSplashStrength = -25.0f;
constexpr float kSinkSpeed = -100.0f;
constexpr float kFloatStiffness = 8.0f;
constexpr float kSpinPerSpeedSquared = 0.00002f;

// Posted: it must outlive the send.
int c_meteorDamage = CosmicMeteorEntity::kDamage;

BaseEntity* MakeMeteor(int) { return new CosmicMeteorEntity(); }
BaseEntity* MakeGenerator(int) { return new MeteorGeneratorEntity(); }
const EntityRegistration c_meteor({CosmicMeteorEntity::kTypeId}, &MakeMeteor);
const EntityRegistration c_generator({MeteorGeneratorEntity::kTypeId}, &MakeGenerator);
}  // namespace

// --- CosmicMeteorEntity ---

CosmicMeteorEntity::CosmicMeteorEntity() {
  m_state = kFlying;
  m_bubbleSpread = kBubbleSpread;
  m_shape.SetCircle(kRadius);
  m_bubblePeriod = kBubblePeriodMs;
  // The one size scales the model, the trail and the smoke alike.
  m_size = RandomBetween(1.6f, 2.4f);
  if (g_GraphicalResourceManager && !c_binsSet) {
    g_GraphicalResourceManager->SetBin(kModel, kModelBin);
    g_GraphicalResourceManager->SetBin(kTrailSprite, kParticleBin);
    g_GraphicalResourceManager->SetBin(kSmokeSprite, kParticleBin);
    c_binsSet = true;
  }
  CreateScaledInstance(kModel, m_size);
  m_splashSound = "SplashWithSteam";
  m_splashStrength = kSplashStrength;

  // From a point of the arc over the field, down across it.
  const float theta = RandomBetween(-kPi / 2.0f, kPi / 2.0f);
  // theta 0 gives the top of the arc, (0, 340); theta pi/2 gives the side point (340, 0).
  m_position.Set(kStartArc * std::sin(theta), kStartArc * std::cos(theta), 0.0f);
  m_previousPosition = m_position;
  const float u = RandomUnit(), w = RandomUnit();
  // x lies in [-0.5, 0.5] and y in [-1, -0.5] before normalising, so the meteor always heads
  // downwards, at most 45 degrees off vertical.
  ZVector3 direction(u - 0.5f, -(0.5f + 0.5f * w), 0.0f);
  direction.Normalize();
  const float speed = RandomBetween(400.0f, 800.0f);
  m_velocity = direction * speed;
  if (g_AudioResourceManager) {
    m_trackedSound = g_AudioResourceManager->PlaySound("Meteor", &m_position);
  }

  m_floatStiffness = kFloatStiffness;
  m_targetFloatSpeed = kSinkSpeed;
  // Spin grows with the square of speed: 400 gives 3.2 radians a second, 800 gives 12.8.
  const float spin = speed * speed * kSpinPerSpeedSquared;
  m_spin.Set(0.0f, 0.0f, RandomUnit() < 0.5f ? spin : -spin);
  m_rotation.Set(0.0f, 0.0f, RandomBetween(-kPi, kPi));
  SetUpTrail();
  SetUpSmoke();
  m_emitTimer = 0;
}

const char* CosmicMeteorEntity::GetName() { return "Cosmic Meteor"; }

void CosmicMeteorEntity::SetUpTrail() {
  m_trailRecord.resourceId = kTrailSprite;
  m_trailRecord.count = 1;
  m_trailRecord.lifetime = 0.2f;
  m_trailRecord.scale.Set(1.5f * m_size, 1.5f * m_size, 1.5f * m_size);
  const float speed = m_velocity.Magnitude();
  // The trail's z rotation is the acos of the heading's x component. The clamp keeps acos inside
  // its domain against rounding, and a zero speed falls back to angle 0.
  const float cosine = speed > 0.0f ? std::clamp(m_velocity.x / speed, -1.0f, 1.0f) : 1.0f;
  m_trailRecord.rotation.Set(0.0f, 0.0f, std::acos(cosine));
  m_trailRecord.colourRate = ZVector4(0.0f, 0.0f, 0.0f, -5.0f);
  m_trailRecord.frame = 0.0f;
  m_trailRecord.frameRate = 10.0f;
  m_trailRecord.frameMin = 0.0f;
  m_trailRecord.frameMax = 4.0f;
  m_trailRecord.flags = kParticleFrameWrap;
}

void CosmicMeteorEntity::SetUpSmoke() {
  m_smokeRecord.resourceId = kSmokeSprite;
  m_smokeRecord.count = 1;
  m_smokeRecord.lifetime = 1.0f;
  m_smokeRecord.rotation.Set(0.0f, 0.0f, 0.0f);
  m_smokeRecord.rotationSpread.Set(0.0f, 0.0f, kPi);
  m_smokeRecord.rotationRate.Set(0.0f, 0.0f, 0.0f);
  m_smokeRecord.rotationRateSpread.Set(0.0f, 0.0f, kPi);
  m_smokeRecord.velocity.Set(0.0f, 40.0f, 0.0f);
  m_smokeRecord.velocitySpread.Set(5.0f, 5.0f, 2.0f);
  m_smokeRecord.scale.Set(0.9f * m_size, 0.9f * m_size, 0.9f * m_size);
  m_smokeRecord.scaleRate.Set(0.5f, 0.5f, 0.5f);
  m_smokeRecord.colourRate = ZVector4(0.2f, 0.2f, 0.2f, -1.0f);
  m_smokeRecord.flags = 0x1C058;
}

void CosmicMeteorEntity::Update(int ms) {
  const float vyBefore = m_velocity.y;
  FallingObjectEntity::Update(ms);
  m_emitTimer += ms;
  // Only a flying meteor emits, and after emitting the update returns, skipping that frame's spin
  // and sideways scaling.
  if (m_state == kFlying && m_emitTimer > kEmitAfterMs) {
    m_emitTimer = 0;
    EmitTrail();
    EmitSmoke();
    return;
  }
  m_rotation += m_spin * (static_cast<float>(ms) * 0.001f);
  // The sideways speed follows the vertical speed's change; a vertical
  // speed that was 0 gives no ratio and leaves it.
  if (vyBefore != 0.0f) {
    // vx scales with the ratio of vertical speeds: vy going from -200 to -150 in one update
    // multiplies vx by 0.75.
    const float vx = m_velocity.x * m_velocity.y / vyBefore;
    if (std::isfinite(vx)) m_velocity.x = vx;
  }
}

void CosmicMeteorEntity::EmitTrail() {
  m_trailRecord.velocity = m_velocity * 0.3f;
  m_trailRecord.position = m_position;
  // A random frame 0-3 of the trail animation for each puff.
  m_trailRecord.frame = static_cast<float>(zwin_rand() & 3);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &m_trailRecord);
}

void CosmicMeteorEntity::EmitSmoke() {
  const float t = RandomUnit(), u = RandomUnit(), w = RandomUnit();
  // Grey from 0.4 to 0.6, with up to 0.3 more blue and an alpha from 0.5 to 0.8.
  const float g = 0.4f + 0.2f * t;
  m_smokeRecord.colour = ZVector4(g, g, g + 0.3f * u, 0.5f + 0.3f * w);
  m_smokeRecord.position = m_position;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &m_smokeRecord);
}

void CosmicMeteorEntity::OnHitWater(const ZVector3& point) {
  FallingObjectEntity::OnHitWater(point);
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  CreateEntityAt(kSteamType, point, zero, zero);
}

void CosmicMeteorEntity::OnBoatContact(BaseEntity* boat) {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("CannonballHitBoat", &m_position);
  // An entity that is not a BoatEntity still makes the sound but gets no damage message.
  const auto* hit = dynamic_cast<const BoatEntity*>(boat);
  if (g_GameRoot && hit) {
    g_GameRoot->PostMessage(MSG_BOAT_DAMAGE, hit->GetSide(), &c_meteorDamage);
  }
}

// --- MeteorGeneratorEntity ---

MeteorGeneratorEntity::MeteorGeneratorEntity() {
  m_shape.SetNone();
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_MUSIC_FIRESTORM, 0, nullptr);
}

MeteorGeneratorEntity::~MeteorGeneratorEntity() {
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_WEATHER_ENDED, 0, nullptr);
}

const char* MeteorGeneratorEntity::GetName() { return "MeteorGeneratorEntity"; }

void MeteorGeneratorEntity::Update(int ms) {
  m_elapsed += ms;
  // Killing does not stop this update's spawning below.
  if (m_elapsed > kLifeMs) SetAlive(false);
  m_spawnTimer += ms;
  // The loop catches up: a 130 ms update rolls twice and leaves 10 ms for the next.
  while (m_spawnTimer >= kSpawnEveryMs) {
    m_spawnTimer -= kSpawnEveryMs;
    if (RandomUnit() < kMeteorChance) CreateEntity(CosmicMeteorEntity::kTypeId);
    if (RandomUnit() < kFlashChance) CreateEntity(kFlashType);
  }
}

/*
 * Runs a wind weather effect: a generator picks a wind side, publishes the wind as +1 or -1 in the
 * game data store and, every kSpawnEveryMs, may launch a leaf and play a gust. On destruction it
 * posts MSG_WEATHER_ENDED and sets the wind back to 0. Each leaf gets a copy of the generator's
 * randomly placed vortices at Start, drifts across the field from the wind side while circling a
 * moving centre, spins faster near a vortex, and dies past the far edge. Leaf render bins are set
 * once per program through c_binsSet.
 */
#include "entities/LeafGeneratorEntity.h"

#include <algorithm>
#include <cmath>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "app/ShiftDepth.h"
#include "entities/GameMath.h"
#include "entities/PlayField.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

bool LeafEntity::c_binsSet = false;

namespace {
constexpr int kLeftWater = 1326;
constexpr int kRightWater = 1327;
constexpr float kLeafZ = 10.0f;
constexpr float kTowardsCamera = 50.0f;
constexpr float kNearChance = 0.1f;
constexpr float kSpecialChance = 0.05f;

BaseEntity* MakeGenerator(int) { return new LeafGeneratorEntity(); }
BaseEntity* MakeLeaf(int) { return new LeafEntity(); }
const EntityRegistration c_generator({LeafGeneratorEntity::kTypeId}, &MakeGenerator);
const EntityRegistration c_leaf({LeafEntity::kTypeId}, &MakeLeaf);

void SetWind(float value) {
  if (g_GameDataStore) g_GameDataStore->SetFloat(LeafGeneratorEntity::kWindValue, value);
}
}  // namespace

// --- Vortex ---

Vortex::Vortex() {
  // Each vortex takes a random point in the play field, at z = 0.
  const float x = RandomBetween(kPlayFieldLeft, kPlayFieldRight);
  const float y = RandomBetween(kPlayFieldFloorY, kPlayFieldTopY);
  m_position.Set(x, y, 0.0f);
}

const char* Vortex::GetName() { return "Vortex"; }

// --- LeafGeneratorEntity ---

LeafGeneratorEntity::LeafGeneratorEntity() {
  m_shape.SetNone();
  // An even chance of blowing from the left; the wind sign and the gust sound's origin follow it.
  m_fromLeft = RandomUnit() > 0.5f ? 1 : 0;
  m_windOrigin.Set(m_fromLeft ? kPlayFieldLeft : kPlayFieldRight, 0.0f, 0.0f);
  SetWind(m_fromLeft ? 1.0f : -1.0f);
  // resize default-constructs the vortices, so each gets its own random place.
  m_vortices.resize(kVortices);
}

LeafGeneratorEntity::~LeafGeneratorEntity() {
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_WEATHER_ENDED, 0, nullptr);
  SetWind(0.0f);
}

const char* LeafGeneratorEntity::GetName() { return "LeafGeneratorEntity"; }

void LeafGeneratorEntity::Update(int ms) {
  m_elapsed += ms;
  // Marks itself dead after kLifeMs but still finishes this update's spawning.
  if (m_elapsed > kLifeMs) SetAlive(false);
  m_spawnTimer += ms;
  // A long update catches up: an update of 2.5 intervals runs the loop twice and keeps half an
  // interval for the next one.
  while (m_spawnTimer >= kSpawnEveryMs) {
    m_spawnTimer -= kSpawnEveryMs;
    if (RandomUnit() < kLeafChance) {
      if (auto* leaf = dynamic_cast<LeafEntity*>(CreateEntity(LeafEntity::kTypeId))) {
        leaf->Start(m_fromLeft != 0, m_vortices);
      }
    }
    if (RandomUnit() < kWooshChance && g_AudioResourceManager) {
      g_AudioResourceManager->PlaySound("WindWoosh", &m_windOrigin);
    }
  }
}

// --- LeafEntity ---

LeafEntity::LeafEntity() { SetStarted(false); }

const char* LeafEntity::GetName() { return "LeafEntity"; }

// Leaves from CreateEntity stay inert until Start, since Update returns until SetStarted(true).
void LeafEntity::Start(bool fromLeft, const std::vector<Vortex>& vortices) {
  m_vortices = vortices;
  m_fromLeft = fromLeft ? 1 : 0;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && !c_binsSet) {
    for (uint32_t sprite = kFirstSprite; sprite < kFirstSprite + 4; ++sprite) {
      graphics->SetBin(sprite, kRenderBin);
    }
    graphics->SetBin(kSpecialSprite, kRenderBin);
    c_binsSet = true;
  }
  m_shape.SetNone();
  m_driftSpeed = RandomBetween(0.25f, 0.45f);
  if (fromLeft) {
    m_position.x = -kEdge;
  } else {
    m_position.x = kEdge;
    // A leaf from the right drifts left, so its speed is negative.
    m_driftSpeed = -m_driftSpeed;
  }
  // Above the higher water.
  float left = kPlayFieldFloorY, right = kPlayFieldFloorY;
  if (g_GameRoot) {
    g_GameRoot->SendMessage(MSG_GET_WATER_LEVEL, kLeftWater, &left);
    g_GameRoot->SendMessage(MSG_GET_WATER_LEVEL, kRightWater, &right);
  }
  const float highest = std::max(left, right);
  m_radius = RandomBetween(20.0f, 30.0f);
  // The starting height is at least one drawn radius above the higher of the two waters.
  m_position.y = RandomBetween(highest + m_radius, kPlayFieldTopY);
  m_position.z = kLeafZ;
  m_size = 0.1f;
  // One leaf in ten is drawn three times larger and drifts three times faster.
  if (RandomUnit() < kNearChance) {
    m_size = 0.3f;
    m_driftSpeed *= 3.0f;
  }
  m_angle = 0.0f;
  m_swingPosition.Set(m_position.x + m_radius, m_position.y, m_position.z);
  m_spinRate = kMinSpin;
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  m_radius = RandomBetween(20.0f, 30.0f);
  m_swingDirection = RandomUnit() < 0.5f ? 1.0f : -1.0f;
  uint32_t sprite = kFirstSprite + (zwin_rand() & 3);
  if (RandomUnit() < kSpecialChance) sprite = kSpecialSprite;
  if (graphics) {
    // Any instance from an earlier Start is deleted, so restarting a leaf does not leak its
    // sprite.
    if (m_instance != -1) graphics->DeleteInstance(m_instance);
    m_instance = -1;
    graphics->CreateInstance(sprite, &m_instance);
  }
  SetStarted(true);
}

void LeafEntity::Update(int ms) {
  if (!IsStarted()) return;
  // dt stays in milliseconds; the speed and spin constants are per millisecond.
  const float dt = static_cast<float>(ms);
  // Turbulence near a vortex.
  bool nearVortex = false;
  for (const Vortex& vortex : m_vortices) {
    ZVector3 at;
    vortex.GetPosition(&at);
    // The distance is taken from the circling point to the vortex, with the leaf's z treated as 0.
    const ZVector3 d(m_swingPosition.x - at.x, m_swingPosition.y - at.y, -at.z);
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < kVortexReach) {
      nearVortex = true;
      break;
    }
  }
  // Spin ramps up while near any vortex and back down otherwise, held between kMinSpin and
  // kMaxSpin.
  m_spinRate += (nearVortex ? kSpinChangePerMs : -kSpinChangePerMs) * dt;
  m_spinRate = std::clamp(m_spinRate, kMinSpin, kMaxSpin);

  m_angle += dt * m_swingDirection * m_spinRate;
  m_position.x += dt * m_driftSpeed;
  m_rotation.Set(0.3f * m_angle, 0.0f, -1.2f * m_angle);
  // The leaf is drawn on a circle of m_radius around the drifting centre, with its tilt following
  // the same angle.
  m_swingPosition.Set(m_position.x + m_radius * std::cos(m_angle),
                      m_position.y + m_radius * std::sin(m_angle), m_position.z);

  ZVector3 drawn = m_swingPosition;
  ZVector3 scale(m_size, m_size, m_size);
  ShiftDepth(&drawn, &scale, kTowardsCamera);
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &drawn, &m_rotation, &scale, nullptr);
  }
  // A leaf dies once its centre passes the edge opposite the one it started from.
  if (m_fromLeft ? m_position.x > kEdge : m_position.x < -kEdge) SetAlive(false);
}

/*
 * Runs one splash droplet in two phases on the same entity. In the first, a sprite is moved by
 * gravity and its velocity, shrinks and is turned along its path. Once it falls below the water
 * surface, its instance is replaced by a ring sprite that steps through two frames, after which
 * the entity is killed. Start picks the phase and the sprite from the splash size and a random
 * draw. A static flag ensures the render bins of the four sprites are set only once per run, and
 * ResetStatics clears it.
 */
#include "entities/WaterDropletEntity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "FastTrig.h"
#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"

bool WaterDropletEntity::c_binsSet = false;
uint32_t WaterDropletEntity::c_sceneDroplet = WaterDropletEntity::kDropletSprite;

namespace {
constexpr int kRingFrameMs = 50;
BaseEntity* MakeDroplet(int) { return new WaterDropletEntity(); }
const EntityRegistration c_registration({WaterDropletEntity::kTypeId}, &MakeDroplet);
}  // namespace

WaterDropletEntity::WaterDropletEntity() { SetStarted(false); }

WaterDropletEntity::~WaterDropletEntity() = default;

const char* WaterDropletEntity::GetName() { return "Water Droplet"; }

void WaterDropletEntity::ResetStatics() {
  c_binsSet = false;
  c_sceneDroplet = kDropletSprite;
}

void WaterDropletEntity::Start(float x, float size) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // When no resource manager exists at the first start, the flag stays false and the bins are set
  // by a later start.
  if (graphics && !c_binsSet) {
    for (uint32_t sprite : {kDropletSprite, kLavaSprite, kSurfletSprite, kRingSprite}) {
      graphics->SetBin(sprite, kRenderBin);
    }
    c_binsSet = true;
  }
  m_shape.SetNone();
  // The test uses the magnitude, so a negative size behaves like the positive one. A ring has zero
  // velocity, so the scaling below leaves it still.
  if (std::fabs(size) < 10.0f) {
    m_resource = kRingSprite;
    m_velocity.Set(0.0f, 0.0f, 0.0f);
    m_size = RandomBetween(0.5f, 0.9f);
  } else {
    float low, high;
    if (RandomUnit() < 0.5f) {
      m_resource = kSurfletSprite;
      m_velocity.x = 0.0f;
      low = 0.3f, high = 0.8f;
    } else {
      m_resource = c_sceneDroplet;
      m_velocity.x = RandomBetween(-0.08f, 0.08f);
      low = 1.0f, high = 1.5f;
    }
    // For size 25 the upward speed is (0.2 … 0.3) × 25 × 0.06, that is 0.3 to 0.45 units per ms.
    m_velocity.y = RandomBetween(0.2f, 0.3f);
    m_velocity.z = 0.0f;
    m_size = RandomBetween(low, high);
  }
  if (graphics) graphics->CreateInstance(m_resource, &m_instance);
  m_position.Set(x, GetWaterHeightAt(x, 0.0f), 0.0f);
  m_velocity *= std::fabs(size) * 0.06f;
  m_ringTimer = 0;
  m_ringFrame = 0;
  SetStarted(true);
}

void WaterDropletEntity::BecomeRing() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // The flying sprite's instance is deleted before the ring's instance is created, so the entity
  // never holds two instances.
  if (graphics && m_instance != -1) graphics->DeleteInstance(m_instance);
  m_instance = -1;
  m_resource = kRingSprite;
  if (graphics) graphics->CreateInstance(m_resource, &m_instance);
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  m_size = RandomBetween(0.5f, 0.9f);
}

void WaterDropletEntity::Update(int ms) {
  if (!IsStarted()) return;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (IsRing()) {
    m_ringTimer += ms;
    // Since the test is strictly greater, 16 ms frames advance the ring only after 64 ms. Frame 1
    // is shown on the first advance, and the entity dies on the second.
    if (m_ringTimer > kRingFrameMs) {
      m_ringTimer = 0;
      ++m_ringFrame;
      if (m_ringFrame == 1 && graphics) graphics->SetFrame(m_instance, 1);
      if (m_ringFrame >= 2) SetAlive(false);
    }
  } else {
    ApplyGravity(ms, 0.5f);
    // The sprite points along its flight.
    const float speed = m_velocity.Magnitude();
    // A droplet at rest takes a zero heading instead of dividing by zero.
    const ZVector3 heading = speed > 0.0f ? m_velocity / speed : ZVector3(0.0f, 0.0f, 0.0f);
    float angle = FastTrig::InvCos0(std::fabs(heading.y));
    // While rising, the angle is mirrored about pi. The sign then follows the horizontal
    // direction, so droplets flying left and right lean opposite ways.
    if (heading.y >= 0.0f) angle = std::numbers::pi_v<float> - angle;
    m_rotation.Set(0.0f, 0.0f, m_velocity.x < 0.0f ? angle : -angle);
    m_position += m_velocity * static_cast<float>(ms);
    // At 0.0005 per ms, a droplet of size 1.2 shrinks to nothing after 2400 ms, and the clamp
    // stops it at zero.
    m_size = std::max(m_size - static_cast<float>(ms) * 0.0005f, 0.0f);
    // The ring starts where the droplet crossed the surface, and this frame's scale below already
    // uses the ring's new size.
    if (GetWaterHeight() > m_position.y) BecomeRing();
  }
  if (graphics) {
    const ZVector3 scale(m_size, m_size, m_size);
    graphics->SetAllItems(m_instance, &m_position, &m_rotation, &scale, nullptr);
  }
}

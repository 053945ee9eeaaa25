/*
 * Handles one piece of block contents from Start to death. Start sets its contents index, sprite
 * frame, drift and spin, and its collision circle. Update works in seconds: it applies gravity,
 * moves and turns the piece, and drops it below y = -320. OnCollision ends it on contact with type
 * 1006 (with a one-droplet splash) or with a catcher type. Catching itself, including the
 * catchable flag, is done by the boat's own collision handler.
 */
#include "entities/BlockContentsEntity.h"

#include <numbers>

#include "app/IGraphicalResources.h"
#include "entities/BigSplashEntity.h"
#include "entities/GameMath.h"
#include "entities/LandBlockEntity.h"
#include "tasks/EntityRegistry.h"

namespace {
constexpr float kScale = 0.7f;
// A fallback for pieces that touch nothing on the way down.
constexpr float kLostY = -320.0f;

// 1110 and 1211 to 1219 are the types that BoatEntity.cpp registers for boats; contact with any
// listed type ends the piece without a splash.
bool IsCatcher(int type) {
  return type == 1110 || (type >= 1211 && type <= 1219) || (type >= 1201 && type <= 1209);
}

BaseEntity* MakeContents(int) { return new BlockContentsEntity(); }
const EntityRegistration c_registration({BlockContentsEntity::kTypeId}, &MakeContents);
}  // namespace

// Until Start, Update returns at once.
BlockContentsEntity::BlockContentsEntity() { SetStarted(false); }

BlockContentsEntity::~BlockContentsEntity() = default;

const char* BlockContentsEntity::GetName() { return "Block contents"; }

void BlockContentsEntity::Start(float x, float y, float z, int contents) {
  m_contents = contents;
  m_position.Set(x, y, z);
  const uint32_t sprite = LandBlockEntity::GetLevelResources().blockContents;
  if (sprite != LandBlockEntity::LevelResources::kNone && g_GraphicalResourceManager) {
    // A second Start replaces the earlier sprite instance instead of leaving it behind.
    if (m_instance != -1) g_GraphicalResourceManager->DeleteInstance(m_instance);
    m_instance = -1;
    g_GraphicalResourceManager->CreateInstance(sprite, &m_instance);
    if (m_instance != -1) {
      // The frame is the contents index truncated to 8 bits.
      g_GraphicalResourceManager->SetFrame(m_instance, static_cast<uint8_t>(contents));
    }
  }
  SetScale(kScale);
  // Units per second here: a random sideways drift of up to 10 and an initial fall of 20.
  m_velocity.Set(RandomBetween(-10.0f, 10.0f), -20.0f, 0.0f);
  m_rotation.Set(0.0f, 0.0f, RandomBetween(0.0f, std::numbers::pi_v<float>));
  m_spin.Set(0.0f, 0.0f, RandomBetween(-10.0f, 10.0f));
  m_shape.SetCircle(kRadius);
  m_shape.SetMasks(kCategoryFloating, kCollidesWith);
  SetStarted(true);
}

void BlockContentsEntity::Update(int ms) {
  if (!IsStarted()) return;
  // Seconds: 16 ms gives 0.016.
  const float dt = static_cast<float>(ms) * 0.001f;
  // Gravity is applied before the move, so this frame's step already includes it.
  ApplyGravity(ms, 100.0f);
  m_position = m_position + m_velocity * dt;
  m_rotation = m_rotation + m_spin * dt;
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, &m_rotation, &m_scale,
                                            nullptr);
  }
  if (m_position.y < kLostY) SetAlive(false);
}

void BlockContentsEntity::OnCollision(BaseEntity* other, const ZVector3*, const ZVector3*) {
  // The IsAlive check keeps a second contact in the same pass from making a second splash.
  if (!other || !IsAlive()) return;
  const int type = other->GetTypeId();
  if (type == 1006) {
    if (auto* splash = dynamic_cast<BigSplashEntity*>(CreateEntity(BigSplashEntity::kTypeId))) {
      // Size -1 gives one droplet and a ripple of strength -0.18.
      splash->Splash(m_position.x, -1.0f);
    }
    SetAlive(false);
  } else if (IsCatcher(type)) {
    SetAlive(false);
  }
}

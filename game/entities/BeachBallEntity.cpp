/*
 * Drives the cheat beach ball from its launch to its exit. Launch puts it at x = ±370 on its entry
 * side, moving inward at 0.3 to 0.4 units per ms, and checks once whether a divider exists. Each
 * Update then moves it by the elapsed milliseconds. It sends it back off the centre when that
 * divider was found, bounces it on the water, and removes it once it has left the field. NewSpin
 * alternates the tumbling axis on each bounce and splash, and Update feeds the accumulated
 * rotation and the position to the sprite.
 */
#include "entities/BeachBallEntity.h"

#include <cmath>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BigSplashEntity.h"
#include "entities/DividerEntity.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
// Identifiers sent with MSG_GET_WATER_LEVEL; a ball launched from the left asks about kRightWater,
// the half it flies over.
constexpr int kLeftWater = 1326;
constexpr int kRightWater = 1327;
constexpr float kMaxSpin = 0.003f;  // radians per ms

BaseEntity* MakeBall(int) { return new BeachBallEntity(); }
// Registers the factory for kTypeId; the factory ignores its int argument.
const EntityRegistration c_registration({BeachBallEntity::kTypeId}, &MakeBall);
}  // namespace

BeachBallEntity::BeachBallEntity() = default;

BeachBallEntity::~BeachBallEntity() = default;

const char* BeachBallEntity::GetName() { return "Beach Ball"; }

void BeachBallEntity::Launch(bool fromLeft) {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->SetBin(kSprite, kRenderBin);
    graphics->CreateInstance(kSprite, &m_instance);
    // The scale is only applied when an instance was actually created; without one, Update skips
    // all sprite calls.
    if (m_instance != -1) graphics->SetScale(m_instance, kScale);
  }
  // With no collision shape, the ball reacts only to the water-height and divider tests in Update.
  m_shape.SetNone();
  m_fromLeft = fromLeft ? 1 : 0;
  // It comes in high over the far half's water.
  float level = kNoWaterLevel;
  if (g_GameRoot) {
    g_GameRoot->SendMessage(MSG_GET_WATER_LEVEL, fromLeft ? kRightWater : kLeftWater, &level);
  }
  // Velocities are in units per ms, so at 0.35 crossing the 740 units between the edges takes
  // about 2100 ms.
  const float vx = RandomBetween(0.3f, 0.4f);
  m_position.x = fromLeft ? -kStartX : kStartX;
  m_velocity.x = fromLeft ? vx : -vx;
  // Example: a water level of -100 gives a start height between 100 and 240.
  m_position.y = RandomBetween(level + 200.0f, 240.0f);
  m_velocity.y = RandomBetween(0.0f, 0.2f);
  m_position.z = m_velocity.z = 0.0f;
  GameRoot::EntityIterator it;
  // The divider is looked for only here, so a divider created after launch never turns this ball
  // back.
  m_dividerPresent = g_GameRoot && g_GameRoot->FindFirstEntity(it, DividerEntity::kTypeId) ? 1 : 0;
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  m_spin.Set(0.0f, 0.0f, 0.0f);
  // m_spin was just zeroed, so the first NewSpin always picks the x axis.
  NewSpin();
  SetStarted(true);
}

// Only one spin component is non-zero at a time; each call moves the random rate to the other
// axis.
void BeachBallEntity::NewSpin() {
  if (m_spin.x == 0.0f) {
    m_spin.y = 0.0f;
    m_spin.x = RandomBetween(-kMaxSpin, kMaxSpin);
  } else {
    m_spin.x = 0.0f;
    m_spin.y = RandomBetween(-kMaxSpin, kMaxSpin);
  }
}

// Time stays in milliseconds because position, velocity and spin are all per ms.
void BeachBallEntity::Update(int ms) {
  if (!IsStarted()) return;
  const float t = static_cast<float>(ms);
  m_position = m_position + m_velocity * t;
  const bool fromLeft = m_fromLeft != 0;
  // The ball turns back only while heading toward the centre from its own side. Example from the
  // left: moving right at x = -45 gives -45 + 50 > 0, so vx flips.
  if (m_dividerPresent && ((fromLeft && m_velocity.x > 0.0f && m_position.x + kDividerReach > 0.0f) ||
                           (!fromLeft && m_velocity.x < 0.0f && m_position.x - kDividerReach < 0.0f))) {
    m_velocity.x = -m_velocity.x;
    if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("BounceRubber", &m_position);
    NewSpin();
  }
  // Bounces only while falling, so a ball still under the surface after a bounce is not flipped
  // back down.
  if (GetWaterHeightAt(m_position.x, m_position.z) > m_position.y - 50.0f && m_velocity.y < 0.0f) {
    const ZVector3& v = m_velocity;
    // Horizontal speed counts too, so while |vx| stays at its launch value of 0.3 or more, any
    // downward water hit passes this test.
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > kSplashSpeed) {
      if (auto* splash = dynamic_cast<BigSplashEntity*>(CreateEntity(BigSplashEntity::kTypeId))) {
        // A size of -20 throws 20 droplets and a ripple of strength -3.6.
        splash->Splash(m_position.x, -20.0f);
      }
      if (g_AudioResourceManager) {
        g_AudioResourceManager->PlaySound("SplashCannonball", &m_position);
      }
      NewSpin();
    }
    // Keeps 80 % of the fall speed: vy -0.5 becomes 0.4.
    m_velocity.y = -0.8f * m_velocity.y;
  }
  const float x = m_position.x, vx = m_velocity.x;
  // Gone past the far edge, or back beyond its own entry edge while still moving outward. It
  // starts at ±370, inside ±420, so it is never gone at launch.
  const bool gone = fromLeft ? (x > kLeaveX || (x < -kLeaveX && vx < 0.0f))
                             : (x < -kLeaveX || (x > kLeaveX && vx > 0.0f));
  if (gone) SetAlive(false);
  // Rotation and sprite updates still run in the frame the ball is marked dead.
  m_rotation = m_rotation + m_spin * t;
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetRotation(m_instance, m_rotation);
    g_GraphicalResourceManager->SetPosition(m_instance, m_position);
  }
  // Gravity changes the velocity after this frame's move, so it first shows in the next Update.
  ApplyGravity(ms, 1.0f);
}

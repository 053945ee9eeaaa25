/*
 * Drives the hook through its four states. Toggle launches a stowed hook or winds in a flying or
 * hooked one. Collisions hook a pickup, or wind the hook in on the divider or a wall. Update moves
 * the hook by its state on each tick, then draws the hook and the rope. Launch and Retract switch
 * the collision shape between a circle and none, and colour the hook and the rope shown or
 * transparent. The boat, crosshair and hooked entity are fetched through their handles on each
 * use, so an entity that has gone only skips the steps that need it.
 */
#include "entities/WinchEntity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "tasks/EntityRegistry.h"
#include "weapons/Crosshair.h"

namespace {
// Taken off angles measured from +x, so a hook aimed straight up, atan2(1, 0) = pi/2, gets
// rotation 0.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr uint8_t kShown[4] = {255, 255, 255, 255};
constexpr uint8_t kTransparent[4] = {0, 0, 0, 0};
constexpr float kRopeWidth = 0.1f;
// The rope's y scale is its length over this, so a rope 32 units long is drawn at scale 2.
constexpr float kRopeUnit = 16.0f;

constexpr int kDividerType = 1111;
constexpr int kFirstWallType = 1400;
constexpr int kLastWallType = 1403;

bool IsHookable(int type) {
  switch (type) {
    case 1117:
    case 1118:
    case 1120:
    case 1121:
    case 1122:
      return true;
    default:
      return false;
  }
}

BaseEntity* MakeWinch(int) { return new WinchEntity(); }
const EntityRegistration c_registration({WinchEntity::kTypeId}, &MakeWinch);

void Play(const char* name, const ZVector3& at) {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound(name, &at);
}
}  // namespace

WinchEntity::WinchEntity() {
  m_shape.SetNone();
  m_shape.SetMasks(0, kCollidesWith);
}

WinchEntity::WinchEntity(BoatEntity* boat, Crosshair* crosshair) : WinchEntity() {
  SetTypeId(kTypeId);
  m_boat = boat;
  m_crosshair = crosshair;
  if (boat) m_position = boat->GetPosition();
}

WinchEntity::~WinchEntity() {
  if (g_GraphicalResourceManager && m_ropeInstance != -1) {
    g_GraphicalResourceManager->DeleteInstance(m_ropeInstance);
  }
  m_ropeInstance = -1;
}

const char* WinchEntity::GetName() { return "Winch"; }

void WinchEntity::ColourParts(const uint8_t* rgba) {
  if (!g_GraphicalResourceManager) return;
  if (m_instance != -1) g_GraphicalResourceManager->SetColour(m_instance, rgba);
  if (m_ropeInstance != -1) g_GraphicalResourceManager->SetColour(m_ropeInstance, rgba);
}

void WinchEntity::Toggle() {
  switch (m_winchState) {
    case kStowed:
      Launch();
      break;
    case kReturning:
      // Goes straight to stowed, with no sound and no change of shape or colour.
      m_winchState = kStowed;
      break;
    case kHooked:
    case kFlying:
      // A hooked entity is let go first.
      m_hooked.Reset();
      Retract();
      break;
    default:
      break;
  }
}

void WinchEntity::Launch() {
  auto* boat = m_boat.Get<BoatEntity>();
  auto* crosshair = m_crosshair.Get<Crosshair>();
  // Without both handles, or while the boat faces neither way, the hook stays stowed.
  if (!boat || !crosshair || !(boat->FacesLeft() || boat->FacesRight())) return;
  m_winchState = kFlying;
  ColourParts(kShown);
  ZVector3 direction = crosshair->GetOffsetFromWeapon();
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                 direction.z * direction.z);
  // A zero offset would divide by zero, so it falls back to straight up. Example: offset (3, 4, 0)
  // has length 5, giving (0.6, 0.8, 0) and a velocity of (300, 400, 0).
  direction = length > 0.0f ? direction / length : ZVector3(0.0f, 1.0f, 0.0f);
  m_rotation.Set(0.0f, 0.0f, std::atan2(direction.y, direction.x) - kHalfPi);
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->SetRotation(m_instance, m_rotation);
  }
  // The circle exists only in flight; Retract sets the shape back to none.
  m_shape.SetCircle(kHookRadius);
  m_shape.SetMasks(0, kCollidesWith);
  m_velocity = direction * kLaunchSpeed;
  Play("WinchLaunch", m_position);
}

void WinchEntity::Retract() {
  m_winchState = kStowed;
  ColourParts(kTransparent);
  m_shape.SetNone();
  m_shape.SetMasks(0, kCollidesWith);
  Play("WinchRetract", m_position);
}

void WinchEntity::Hook(BaseEntity* entity) {
  m_winchState = kHooked;
  m_hooked = entity;
}

void WinchEntity::Update(int ms) {
  auto* boat = m_boat.Get<BoatEntity>();
  switch (m_winchState) {
    case kStowed:
      // While stowed, the hook follows the boat and is made transparent again on every tick.
      if (boat) m_position = boat->GetPosition();
      m_frame = 0;
      ColourParts(kTransparent);
      break;
    case kFlying:
      // ms turns into seconds: 16 ms at 500 units a second moves 8 units.
      m_position = m_position + m_velocity * (static_cast<float>(ms) * 0.001f);
      break;
    case kReturning:
      m_winchState = kStowed;
      break;
    case kHooked:
      // If the hooked entity has gone, the hook keeps its last position.
      if (BaseEntity* hooked = m_hooked.Get()) m_position = hooked->GetPosition();
      m_frame = 1;
      break;
    default:
      break;
  }
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && m_instance != -1) {
    graphics->SetFrame(m_instance, m_frame);
    graphics->SetPosition(m_instance, m_position);
  }
  // The rope is redrawn in every state, as long as the boat exists.
  if (boat) DrawRope(boat->GetPosition());
}

void WinchEntity::DrawRope(const ZVector3& boat) {
  const ZVector3 d = m_position - boat;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // The arc cosine gives the angle from +y, 0 to pi; the clamp keeps rounding inside acos's range.
  // Example: a hook 10 units to the right gives acos(0) = pi/2 and a rotation of 0.
  float a = length > 0.0f ? std::acos(std::clamp(d.y / length, -1.0f, 1.0f)) : 0.0f;
  // acos cannot tell left from right, so a hook left of the boat takes the negative angle.
  if (m_position.x < boat.x) a = -a;
  m_rotation.Set(0.0f, 0.0f, a - kHalfPi);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  if (m_ropeInstance != -1) {
    // The rope sprite is centred halfway along the line and stretched along it.
    const ZVector3 middle = (boat + m_position) * 0.5f;
    const ZVector3 turn(0.0f, 0.0f, a);
    const ZVector3 scale(kRopeWidth, length / kRopeUnit, 1.0f);
    graphics->SetAllItems(m_ropeInstance, &middle, &turn, &scale, nullptr);
  }
  if (m_instance != -1) graphics->SetRotation(m_instance, m_rotation);
}

void WinchEntity::OnCollision(BaseEntity* other, const ZVector3*, const ZVector3*) {
  if (!other) return;
  const int type = other->GetTypeId();
  if (type == kDividerType) {
    if (m_winchState != kHooked) {
      // A stowed winch would be launched by this toggle; a flying one winds in.
      Toggle();
      Play("WinchBounce", m_position);
    }
  } else if (IsHookable(type)) {
    Hook(other);
  } else if (type >= kFirstWallType && type <= kLastWallType) {
    // Like the divider, but with no bounce sound.
    if (m_winchState != kHooked) Toggle();
  }
}

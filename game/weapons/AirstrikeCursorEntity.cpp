/*
 * Runs an airstrike's cursor and its delivery, both built by the entity factory from their type
 * ids. The cursor is in one of two states: moving while m_frameRate is 0, or playing frames while
 * it is not. Touching a bound sets a turn rate, and when the turn reaches its end frame the rate
 * drops back to 0 and movement resumes. Release sets a back-and-forth blink that never stops,
 * starts the die timer and creates a delivery at the cursor's position. The delivery takes that
 * position as its target, flies in from the far side, turns its collisions on once it is close and
 * drops payloads on a timer until a bound ends it.
 */
#include "weapons/AirstrikeCursorEntity.h"

#include <cmath>

#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"

namespace {
constexpr uint8_t kGreen[4] = {0, 255, 0, 255};
constexpr float kCursorScale = 0.7f;
constexpr float kDeliveryScale = 0.2f;
constexpr int kStartRange = 620;
constexpr uint8_t kLastMoveFrame = 7;
constexpr uint8_t kFirstBlinkFrame = 8;
constexpr uint8_t kLastBlinkFrame = 15;
constexpr float kDropAbove = 10.0f;
constexpr float kDropBack = 50.0f;
constexpr float kDropSpeed = -90.0f;

BaseEntity* MakeCursor(int) { return new AirstrikeCursorEntity(); }
BaseEntity* MakeDelivery(int) { return new AirstrikeDeliveryEntity(); }
// These static objects add both factories to the registry when the program starts.
const EntityRegistration c_cursor({AirstrikeCursorEntity::kTypeId}, &MakeCursor);
const EntityRegistration c_delivery({AirstrikeDeliveryEntity::kTypeId}, &MakeDelivery);
}  // namespace

// --- AirstrikeCursorEntity ---

AirstrikeCursorEntity::AirstrikeCursorEntity() {
  // For a non-negative random value, k runs from 0 to 619, which puts x between -320 and 299.
  const int k = zwin_rand() % kStartRange;
  m_position.Set(static_cast<float>(k) - 320.0f, kY, 0.0f);
  // k's parity sets the direction and the first frame. For example, k = 1 gives x = -319, moving
  // right, from frame 7.
  if (k % 2 == 1) {
    m_velocity.Set(kSpeed, 0.0f, 0.0f);
    m_frame = kLastMoveFrame;
  } else {
    m_velocity.Set(-kSpeed, 0.0f, 0.0f);
    m_frame = 0.0f;
  }
  m_frameIndex = static_cast<int32_t>(m_frame);
  m_minFrame = 0;
  m_maxFrame = kLastMoveFrame;
  m_pingPong = false;
  // A rate of 0 means Update moves the cursor.
  m_frameRate = 0.0f;
  m_payloadType = kPayloadType;
  m_shape.SetCircle(kRadius);
  m_shape.SetMasks(0, kCollidesWith);
  // Writes nothing while m_instance is -1, which is the case right after construction.
  Draw(true);
}

const char* AirstrikeCursorEntity::GetName() { return "Airstrike Cursor"; }

void AirstrikeCursorEntity::Draw(bool withFrame) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics || m_instance == -1) return;
  if (withFrame) graphics->SetFrame(m_instance, static_cast<uint8_t>(m_frameIndex));
  const ZVector3 scale(kCursorScale, kCursorScale, kCursorScale);
  graphics->SetAllItems(m_instance, &m_position, &m_rotation, &scale, kGreen);
}

void AirstrikeCursorEntity::Update(int ms) {
  // Kept in a member, because OnCollision steps back by one frame's movement.
  m_frameSeconds = static_cast<float>(ms) * 0.001f;
  // The die timer runs in both states. After Release the ping-pong rate never reaches 0, so the
  // cursor blinks in place until SetAlive(false).
  if (m_dying) {
    m_dieTimerMs -= ms;
    if (m_dieTimerMs < 0) SetAlive(false);
  }
  if (m_frameRate != 0.0f) {
    // Standing: the turn (or the blinking) plays.
    m_frame += m_frameRate * m_frameSeconds;
    const float lowest = m_minFrame, highest = m_maxFrame;
    // At an end frame a turn stops: a rate of -15 from frame 7 passes 0 after about 0.47 s, clamps
    // to 0 and sets the rate to 0, so movement resumes. A blink just flips its sign.
    if (m_frame < lowest || m_frame > highest) {
      m_frame = m_frame < lowest ? lowest : highest;
      m_frameRate = m_pingPong ? -m_frameRate : 0.0f;
    }
    m_frameIndex = TruncToInt(m_frame);
    if (g_GraphicalResourceManager && m_instance != -1) {
      g_GraphicalResourceManager->SetFrame(m_instance, static_cast<uint8_t>(m_frameIndex));
    }
    // Returning here keeps the cursor still while frames play.
    return;
  }
  // Draw(false) writes the new position without touching the frame.
  m_position = m_position + m_velocity * m_frameSeconds;
  Draw(false);
}

void AirstrikeCursorEntity::OnCollision(BaseEntity*, const ZVector3*, const ZVector3*) {
  // The sign of x picks the bound that was touched. The velocity is set to point inward rather
  // than negated, so a second contact in the same spot cannot send the cursor back out.
  if (m_position.x > 0.0f) {
    m_frameRate = -kTurnFrameRate;
    if (m_velocity.x > 0.0f) m_velocity.x = -m_velocity.x;
  } else {
    m_frameRate = kTurnFrameRate;
    if (m_velocity.x < 0.0f) m_velocity.x = -m_velocity.x;
  }
  // Back out of the bound along the new way.
  m_position = m_position + m_velocity * m_frameSeconds;
}

void AirstrikeCursorEntity::Release() {
  m_dying = true;
  m_pingPong = true;
  m_dieTimerMs = kDyingMs;
  m_frameRate = kTurnFrameRate;
  m_minFrame = kFirstBlinkFrame;
  m_maxFrame = kLastBlinkFrame;
  // The delivery starts at the cursor's position, velocity and rotation. If the factory gives
  // anything but a delivery, the cast gives null and no payload type is set.
  auto* delivery = dynamic_cast<AirstrikeDeliveryEntity*>(
      CreateEntityAt(kDeliveryType, m_position, m_rotation, m_velocity));
  if (delivery) delivery->Start(m_payloadType);
}

// --- AirstrikeDeliveryEntity ---

AirstrikeDeliveryEntity::AirstrikeDeliveryEntity() {
  m_shape.SetCircle(1.0f);
  m_shape.SetMasks(0, 0);
}

const char* AirstrikeDeliveryEntity::GetName() { return "Airstrike Delivery"; }

void AirstrikeDeliveryEntity::Start(int payloadType) {
  m_payloadType = payloadType;
  // The target is saved before the position moves to the entry point.
  m_targetPoint = m_position;
  m_position.z = 0.0f;
  m_position.y += kDropAbove;
  // It enters on the side away from the target, so it crosses the target before it reaches the far
  // bound.
  if (m_targetPoint.x < 0.0f) {
    m_position.x = kEntryX;
    m_velocity.Set(-kSpeed, 0.0f, 0.0f);
  } else {
    m_position.x = -kEntryX;
    m_velocity.Set(kSpeed, 0.0f, 0.0f);
  }
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) {
    // An instance is created only when none exists, so calling Start twice does not make a second
    // sprite.
    if (m_instance == -1) graphics->CreateInstance(kSprite, &m_instance);
    graphics->SetFrame(m_instance, 0);
    const ZVector3 scale(kDeliveryScale, kDeliveryScale, kDeliveryScale);
    graphics->SetAllItems(m_instance, &m_position, nullptr, &scale, nullptr);
  }
}

void AirstrikeDeliveryEntity::Update(int ms) {
  m_frameSeconds = static_cast<float>(ms) * 0.001f;
  m_position = m_position + m_velocity * m_frameSeconds;
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->SetPosition(m_instance, m_position);
  }
  // With the target at x = 0, entering at 320 and moving left at 400 a second, this passes once x
  // < 90, about 0.58 s after the start.
  if (std::fabs(m_position.x - m_targetPoint.x) >= m_dropReach) return;
  // Over the target: from now on it meets the bounds.
  m_shape.SetMasks(m_shape.GetCategory(), kCollidesWith);
  m_dropTimerMs += ms;
  // The timer must go past 50 ms: with 16 ms frames it reaches 64 on every fourth frame, drops a
  // payload and restarts from 0.
  if (m_dropTimerMs <= m_dropIntervalMs) return;
  m_dropTimerMs = 0;
  // Moving left at -400, a payload is thrown with (-450, -90, vz).
  const ZVector3 throwVelocity(m_velocity.x - kDropBack, kDropSpeed, m_velocity.z);
  CreateEntityAt(m_payloadType, m_position, m_rotation, throwVelocity);
}

void AirstrikeDeliveryEntity::OnCollision(BaseEntity*, const ZVector3*, const ZVector3*) {
  // Any contact ends it; the contacting entity is not checked.
  SetAlive(false);
}

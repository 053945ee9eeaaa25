// The airstrike: a cursor that patrols the top of the screen and, when
// released, calls in a carrier that crosses the screen and drops its payload
// near the cursor's x. No weapon, task or entity of the game asks for them;
// the factory builds both for their type ids (game data may name them).
//
// AirstrikeCursorEntity (1313, "Airstrike Cursor"): at y = 220 from a
// random x, moving right (from frame 7) or left (from frame 0) at 400 units
// a second. When it touches an off-screen bound (its only contacts) it stops,
// steps back, plays its turn (frames towards 0 or 7 at 15 a second, about
// half a second) and then moves the other way. Release blinks it for 2 s
// (frames 8 to 15 back and forth) while it ends, and sends the delivery.
// It creates no instance of its own: what it writes to its instance is
// written only once something has given it one.
//
// AirstrikeDeliveryEntity (1314, "Airstrike Delivery"): Start takes the
// payload type; the target is the x it stands at. It enters from the far
// side (x = 320 moving left for a negative target x, else x = -320 moving
// right, at 400 a second) with the aimer sprite at scale 0.2. Within 90 of
// the target it drops one payload every 50 ms (more than 50 ms gathered),
// thrown with (vx - 50, -90, vz), and from then on it meets the off-screen
// bounds: its first contact ends it. Its payload type, 1126, has no class
// in the factory, so a drop creates nothing.
//
// Change from the plain design: the cursor (and a delivery never started)
// writes nothing to an instance while it has none (the design wrote to an
// unset handle every frame, each write a "Resource not found" line in the
// log).
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"

class AirstrikeCursorEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1313;
  static constexpr int kPayloadType = 1126;
  static constexpr int kDeliveryType = 1314;
  static constexpr float kSpeed = 400.0f;
  static constexpr float kTurnFrameRate = 15.0f;
  static constexpr float kY = 220.0f;
  static constexpr float kRadius = 20.0f;
  static constexpr uint16_t kCollidesWith = 1024;
  static constexpr int kDyingMs = 2000;

  AirstrikeCursorEntity();
  void Update(int ms) override;
  // A bound: turn.
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  // Blinks for 2 s and ends; a delivery starts from the cursor.
  void Release();

  float GetFrameRate() const { return m_frameRate; }
  float GetFrame() const { return m_frame; }
  int GetFrameIndex() const { return m_frameIndex; }
  int GetMinFrame() const { return m_minFrame; }
  int GetMaxFrame() const { return m_maxFrame; }
  bool IsDying() const { return m_dying; }
  bool IsPingPong() const { return m_pingPong; }
  int GetPayloadType() const { return m_payloadType; }

 private:
  // The frame, position, rotation, scale 0.7 and green to the instance.
  void Draw(bool withFrame);

  float m_frameRate = 0.0f;  // frames per second; 0 while moving
  float m_frame = 0.0f;
  float m_frameSeconds = 0.0f;
  uint8_t m_minFrame = 0;
  uint8_t m_maxFrame = 7;
  int32_t m_frameIndex = 0;
  bool m_pingPong = false;
  int32_t m_dieTimerMs = 0;
  bool m_dying = false;
  int32_t m_payloadType = kPayloadType;
};

class AirstrikeDeliveryEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1314;
  static constexpr uint32_t kSprite = 0x2040085;
  static constexpr float kSpeed = 400.0f;
  static constexpr float kEntryX = 320.0f;
  static constexpr uint16_t kCollidesWith = 1024;

  // A circle of radius 1 that meets nothing yet.
  AirstrikeDeliveryEntity();
  void Update(int ms) override;
  // Its first contact (a bound beyond its target) ends it.
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  // The target is where it stands; it enters from the far side.
  void Start(int payloadType);

  int GetPayloadType() const { return m_payloadType; }
  const ZVector3& GetTargetPoint() const { return m_targetPoint; }
  int GetDropTimer() const { return m_dropTimerMs; }

 private:
  float m_frameSeconds = 0.0f;
  int32_t m_payloadType = 0;
  ZVector3 m_targetPoint{0.0f, 0.0f, 0.0f};
  int32_t m_dropIntervalMs = 50;
  int32_t m_dropTimerMs = 0;
  float m_dropReach = 90.0f;
};

// The homing torpedo of the torpedo utility (entity type 1620, "Torpedo
// Missile"). It is a plain entity, not a ballistic missile: launched from
// beyond the screen edge opposite its target's half (x = -360 moving right
// for an odd target side, x = 360 moving left for an even one), it cruises
// at y = -220 at 0.3 units a millisecond, rolling and trailing bubbles from
// its "locator1" node, until it is inside the half it moves towards. There
// it locks onto the target side's boat (MSG_GET_PLAYER_POSITION, its point
// 20 below the water surface there; with nobody to answer, the point below
// the surface at x = 0) and homes on it with drag, turning its nose along
// the mix of where it heads and where it goes, beeping "TorpedoTargeting"
// at most five times, each more than 80 ms after the previous one, and
// falling under a light gravity while out of the water. It explodes
// (radius 50, damage 50, credited to the launching side) within 10 units of
// its target point, or on touching a boat (1211-1219) of the other half or
// a fish of the half opposite the launcher's. It has no lifetime.
//
// Change from the plain design: launching a torpedo again keeps its model
// and marker (the plain design made new ones and lost the old).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class TorpedoMissile : public BaseEntity {
 public:
  static constexpr int kTypeId = 1620;
  static constexpr uint32_t kModel = 0x10400b3;  // "Graphs\torpedo.zuv"
  static constexpr uint32_t kMarkerResource = 0x3020001;
  static constexpr float kScale = 0.04f;
  static constexpr float kRadius = 10.0f;
  static constexpr uint16_t kCategory = 64;
  static constexpr uint16_t kCollidesWith = 36;  // boats and fish
  static constexpr float kStartX = 360.0f;
  static constexpr float kCruiseY = -220.0f;
  static constexpr float kSpeed = 0.3f;  // units per ms
  static constexpr float kRollRate = 0.008f;
  static constexpr float kLockDepth = 20.0f;
  static constexpr float kHitDistance = 10.0f;
  static constexpr int kDamage = 50;
  static constexpr int kMaxBeeps = 5;
  static constexpr int kBeepGapMs = 80;
  static constexpr int kBubbleGapMs = 20;
  // The steering gains (per ms squared) and the drag (per ms).
  static const ZVector3 kSteeringGain;
  static constexpr float kDrag = 0.001f;
  static constexpr float kAirGravity = 5.0f;

  TorpedoMissile() = default;
  // Detaches and deletes the bubble marker.
  ~TorpedoMissile() override;
  void Update(int ms) override;
  // An enemy boat or a fish of the opposite half sets it off.
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  // From beyond the edge, at the target's half; model, marker, shape,
  // "BazookaFire" and "TorpedoSurge"; started.
  void Launch(int side, int targetSide);

  // The radius the computer player keeps from torpedo paths.
  static float GetExplosionRadius() { return 50.0f; }

  int GetSide() const { return m_side; }
  int GetTargetSide() const { return m_targetSide; }
  bool IsHoming() const { return m_homing; }
  const ZVector3& GetTargetPoint() const { return m_targetPoint; }
  int GetBeepCount() const { return m_beepCount; }
  int32_t GetBubbleMarker() const { return m_bubbleMarker; }

 private:
  void LockOn();
  void Steer(int ms);

  int32_t m_bubbleMarker = -1;
  int32_t m_side = 0;
  int32_t m_targetSide = 0;
  ZVector3 m_targetPoint{0.0f, 0.0f, 0.0f};
  bool m_homing = false;
  int32_t m_bubbleTimerMs = 0;
  int32_t m_beepCount = 0;
  int32_t m_beepTimerMs = 0;
};

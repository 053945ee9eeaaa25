// The base of the things a player goes for in the play field: the star
// (1117), the target (1154) and the crate (1121, 1602). They hang in the
// Land Task's block grid or in the air, fall when their support goes (the
// Land Task sets kPickupHeld with a hold countdown), float or sink in the
// sea, are collected by touching a boat, and burst when a bazooka missile
// strikes them (the laser and shotgun missiles call Shatter themselves).
//
// Flags: kPickupFloating floats on the water until the float timer (game
// value 1000003 ms, message MSG_PICKUP_FLOAT_TIMER) expires, rising at 5 a
// second in it; kPickupSinking falls above the water and sinks in it with
// bubbles (steady 30 a second, 10 when buoyant); kPickupHeld falls once its
// hold countdown has run out; kPickupInGrid belongs to the Land Task's grid
// (collecting it sends MSG_PICKUP_RELEASED); kPickupBuoyant falls with
// gravity 100 instead of 400 and floats at its first water contact. A
// pickup with none of the first three never moves. Velocity is in units per
// second.
//
// The Land Task's view (ILandPickup, and ILandCrate for the crate):
// attached = kPickupInGrid, released = kPickupHeld, the hand-over value = the
// hold countdown, and its own no-neighbour mark and anchor position, which
// the pickup keeps for it.
//
// Every pickup's removal (its destructor) removes a running float timer and
// sends MSG_PICKUP_RELEASED with the pickup, so the Land Task never keeps a
// deleted one.
//
// Changes from the plain design:
// - A pickup that is no longer alive ignores further contacts, so one that
//   two boats, or a boat and a missile, touch in the same collision pass is
//   collected or shattered once (it scored and counted twice).
// Kept as designed: a striker that is neither a missile nor an explosion
// credits side 0 for stars and crates.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/ILandPickup.h"

// Pickup flags.
constexpr uint8_t kPickupFloating = 0x01;
constexpr uint8_t kPickupSinking = 0x02;
constexpr uint8_t kPickupNoNeighbour = ILandPickup::kNoNeighbour;  // the Land Task's mark
constexpr uint8_t kPickupHeld = ILandPickup::kReleased;
constexpr uint8_t kPickupInGrid = ILandPickup::kAttached;
constexpr uint8_t kPickupBuoyant = 0x40;

class PickupEntity : public BaseEntity, public ILandPickup {
 public:
  static constexpr float kRadius = 15.0f;
  static constexpr float kLostY = -350.0f;
  static constexpr int kBubbleMs = 300;
  static constexpr int kFloatTimeValue = 1000003;
  // The float time when the game data has none.
  static constexpr int kDefaultFloatMs = 5000;
  static constexpr int kAirstrikePayloadType = 1126;

  // Buoyant, still; scale (1, 1, 1); no timer.
  PickupEntity();
  // Removes a running float timer and releases the pickup from the grid.
  ~PickupEntity() override;

  // The physics (below the subclasses' pulse).
  void Update(int ms) override;
  // Water, boats and the airstrike's payload; nothing once dead.
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  void OnTimer(int messageId) override;

  // The family's own virtual operations, in this order.
  // Scale from the shared oscillator, so all pickups pulse together.
  virtual void Pulse();
  virtual bool Bounce(const ZVector3* point, const ZVector3* normal);
  // Floats (buoyant) or sinks from the first water contact.
  virtual void OnHitWater(BaseEntity* water);
  // Removes the float timer, releases the grid's hold on it and dies.
  virtual void Collect(BaseEntity* boat);
  // The airstrike's payload shatters it.
  virtual void OnTouch(BaseEntity* other);
  // An explosion (kind 0) and death; subclasses credit the striker.
  void Shatter(BaseEntity* striker) override;
  // A bubble every 300 ms.
  virtual void EmitBubbles(int ms);

  uint8_t GetPickupFlags() const override { return m_pickupFlags; }
  void SetPickupFlags(uint8_t flags) override { m_pickupFlags = flags; }
  int16_t GetHoldCountdown() const override { return m_holdCountdown; }
  void SetHoldCountdown(int16_t ms) override { m_holdCountdown = ms; }
  int GetFloatTimer() const { return m_floatTimer; }
  int GetBubbleTimer() const { return m_bubbleTimer; }
  const ZVector3& GetAnchorPosition() const override { return m_anchorPosition; }
  void SetAnchorPosition(const ZVector3& position) override { m_anchorPosition = position; }

 protected:
  // The side a striker credits: a missile's or an explosion's side, else
  // `otherwise`.
  static int StrikerSide(BaseEntity* striker, int otherwise);
  // The side of a boat (its side reader's answer for a stand-in; 0 for
  // none).
  static int SideOf(BaseEntity* boat);
  // A side's game value of points (0 when missing).
  static int ReadPoints(int valueId);
  static void PostScore(int side, int points);
  // The kind 0 explosion at the pickup, credited to nobody.
  void StartExplosion();
  // MSG_PICKUP_RELEASED with the pickup.
  void SendReleased();

  uint8_t m_pickupFlags = kPickupBuoyant;
  int32_t m_floatTimer = -1;
  int32_t m_bubbleTimer = 0;
  int16_t m_holdCountdown = 0;
  ZVector3 m_anchorPosition{0.0f, 0.0f, 0.0f};
};

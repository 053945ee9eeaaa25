// The thrown stick of the dynamite weapon (entity type 1320, "Dynamite
// Missile"): a BaseMissile that sticks to the first land block it touches,
// rides along with it, burns with a sparking fuse and goes off when the fuse
// ends. The fuse is its lifetime: the weapon hands over what is left of its
// own fuse (SetFuseSeconds: seconds x 1000, truncated) and its looping
// "FuseLoop" sound, which the dynamite pans with it and stops when it goes.
//
// Its own flight step replaces the base's: the fuse counts down (a fuse
// that runs out detonates it; no fall limit, no water rule of the base's
// step), it spins about z with its sideways speed, and then either
// - it is stuck: it stays stuck only while the block touched it since the
//   last step (each contact with that block puts it at the block's position
//   plus the offset where it first touched, with the block's velocity as
//   its own, and restarts its arc there); a block that stopped touching it
//   lets it go on this step, where the last contact left it, or
// - it is free: its collision circle is radius 3 again and it flies the
//   arc from the last start, so a stick let go by a falling block drops
//   from there with the block's last velocity.
// The first block contact stops it at the contact point and makes its
// circle radius 9 with category 0 (from then on only its own mask counts);
// contacts with other blocks are ignored while it is stuck.
//
// Going off: a mine explosion at the missile's explosion scale, the blocks
// of both halves within 4 x that scale block sizes destroyed
// (MSG_DESTROY_BLOCKS), the base's Detonate, the fuse sound stopped and a
// damage circle of radius 30 and damage 30. A fish that it touches sets it
// off through the base's fish rule (a mine explosion and a damage circle;
// no blocks destroyed).
//
// Sparks: every 100 ms a spark burst at the model's "ParticleLocator" node
// (read through a marker instance hung there). The "Burn" animation is
// started again whenever it has stopped. Masks, checker and the boat rule
// are the grenade's (collides-with 1853, 525 from SetThrowPoint, a radius-9
// checker, a silent bounce off a boat that counts).
//
// Kept as designed: in the water the base's entry sets gravity 0 and this
// flight step never gives it back, so a stick in the sea sinks on a
// straight line until its fuse ends.
//
// Changes from the plain design: MSG_DESTROY_BLOCKS names the dynamite by
// its entity handle (a 32-bit place), never by a pointer cut to 32 bits;
// the block it sticks to is kept by its entity handle, so a block removed
// meanwhile lets it go instead of being read after its deletion; the first
// contact starts a new arc at rest from the contact point (the plain step
// kept the throw's launch velocity and flight time, so a stick let go right
// after that contact jumped along its old arc).
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "entities/ParticleParams.h"
#include "weapons/BaseMissile.h"

class DynamiteMissile : public BaseMissile {
 public:
  static constexpr int kTypeId = 1320;
  static constexpr uint32_t kModel = 0x1040084;  // "Graphs\dynamite.zuv"
  static constexpr float kModelScale = 0.1f;
  static constexpr int kFuseLifetimeMs = 20000;
  static constexpr float kFuseSeconds = 20.0f;
  static constexpr uint16_t kOwnCollidesWith = 1853;
  static constexpr uint16_t kThrownCollidesWith = 525;
  static constexpr float kCheckerRadius = 9.0f;
  static constexpr uint16_t kCheckerCollidesWith = 576;  // the divider and missiles
  static constexpr float kStuckRadius = 9.0f;
  static constexpr int kSparkPeriodMs = 100;
  static constexpr uint32_t kSparkSprite = 0x20400a2;  // "Images\drops.tga"
  static constexpr float kDestroyReachPerScale = 4.0f;  // block sizes
  static constexpr float kDamageRadius = 30.0f;
  static constexpr int kDamage = 30;

  // One fuse spark at the point: a drop that rises, shrinks and fades over
  // 2.1 seconds. The dynamite weapon's sparks are the same.
  static void FillSparks(ParticleParams& sparks, const ZVector3& at);

  // The base missile with a 20 s fuse, the model at scale 0.1 with its spark
  // marker, the spark record, its masks and its checker.
  DynamiteMissile();
  // Kills the checker, stops the fuse sound, lets go of the marker.
  ~DynamiteMissile() override;

  // The fuse, then the ride or the flight (see above), the sound's pan, the
  // model, the "Burn" animation, the sparks and the checker.
  void Update(int ms) override;
  const char* GetName() override;
  // While alive: the mine explosion, the blocks destroyed, the base's
  // Detonate, the fuse sound stopped, the damage circle.
  void Detonate() override;
  // Sticks to the first block and rides it.
  void OnHitBlock(BaseEntity* block, const ZVector3* point, const ZVector3* normal) override;
  // A silent bounce when the boat counts (the base's approach rule).
  void OnHitBoat(BaseEntity* boat, const ZVector3* point, const ZVector3* normal) override;

  // Where the thrower let go: the mask narrows to 525 and the checker moves
  // there.
  void SetThrowPoint(const ZVector3& point);
  // The fuse left: the lifetime becomes seconds x 1000, truncated.
  void SetFuseSeconds(float seconds);
  // The weapon's "FuseLoop", now the dynamite's to pan and stop.
  void SetFuseSound(int sound) { m_fuseSound = sound; }

  bool IsStuck() const { return m_stuck; }
  BaseEntity* GetStuckTo() const { return m_stuckTo.Get(); }
  const ZVector3& GetStickOffset() const { return m_stickOffset; }
  float GetFuseSeconds() const { return m_fuseSeconds; }
  int GetFuseSound() const { return m_fuseSound; }
  const ParticleParams& GetSparkParams() const { return m_sparkParams; }
  int32_t GetSparkLocator() const { return m_sparkLocator; }

 private:
  void StopFuseSound();

  bool m_stuck = false;
  float m_fuseSeconds = kFuseSeconds;
  int32_t m_fuseSound = 0;
  EntityRef m_stuckTo;
  ZVector3 m_stickOffset{0.0f, 0.0f, 0.0f};
  bool m_touchedThisFrame = false;
  int32_t m_burnAnimation = -1;
  ParticleParams m_sparkParams;
  int32_t m_sparkCountdownMs = kSparkPeriodMs;
  int32_t m_sparkLocator = -1;
};

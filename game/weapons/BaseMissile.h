// The base of every projectile a weapon fires or throws (the animal,
// bazooka, laser, shotgun, grenade, dynamite and postal missiles, entity
// types 1315-1320 and later ones): an exact ballistic arc, a lifetime and a
// fuse, the dispatch of every contact to one of its hit operations by the
// other entity's type id, the default hits, water entry and the handling of
// a missile lost off the play field.
//
// Flight: each update computes the position in closed form from the start
// of the current arc, p = launchPoint + launchVelocity t + (0, -g t^2 / 2,
// 0) with gravity g = 300 (ArcPosition), never by summing velocities; the
// computer player predicts shots with exactly this law. SetPosition and
// SetVelocity start a new arc from the current point and velocity, so
// everything that moves a missile (a bounce, water entry, a subclass) goes
// through them. In the water the gravity is 0 while the surface is above the
// missile (it sinks on a straight line) and 300 again above it.
//
// Life: created through the factory by a weapon (CreateEntityAt with the
// missile's type, which places and aims it), which then writes its side and
// calls SetColour. It flies until Detonate: from a hit, its lifetime (5000
// ms; it expires on the step that makes the remaining time negative), a
// fall below y = -300, or an off-screen bound after its first step (then it
// is lost: counted for the mission, and a Junk falls from above the
// firer's boat). Detonate calls the OnDetonate hook when the missile was in
// flight and clears the alive flag and the collision shape, so a dead
// missile takes no further contacts. The destructor counts the missile as
// spent for the mission.
//
// Writing a missile: derive, name it (GetName), set its masks and
// explosionScale, register a creator and the side reader ReadSide for its
// type id (the character reads a bazooka missile's side through it), and
// override the hit operations whose default does not suit. The hits take
// the other entity, the contact point and the normal as the collision
// manager gives them. Land blocks and parachutes reach the missile through
// the two readers below, which their families register.
//
// Changes from the plain design:
// - A lost missile asks the firer's boat position with the answer buffer
//   pre-filled with its own position, so without a Player Task the Junk
//   starts above the missile instead of at an undefined place.
// - A missile without a graphics instance writes no position to the
//   manager (a colour outside 1-5 leaves it without a model).
// Kept as designed: fuseStopped is never cleared, so the fuse never runs; a
// missile in the water has gravity 0; the same-side approach test passes on
// either axis.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class RadiusCollisionChecker;

class BaseMissile : public BaseEntity {
 public:
  static constexpr float kGravity = 300.0f;
  static constexpr int kLifetimeMs = 5000;
  static constexpr float kRadius = 3.0f;
  static constexpr uint16_t kCategory = 64;
  static constexpr uint16_t kCollidesWith = 3965;
  // Below this y a missile is lost.
  static constexpr float kLostY = -300.0f;
  // Where a lost missile's Junk starts (above the top wall).
  static constexpr float kJunkY = 270.0f;
  static constexpr int kJunkType = 1145;
  static constexpr int kExplosionKindSplat = 1;
  static constexpr int kExplosionKindMine = 3;
  static constexpr int kExplosionKindFlare = 4;
  // Types of the other entity that the missiles tell apart.
  static constexpr int kWaterType = 1006;
  static constexpr int kDividerType = 1111;
  static constexpr int kLandBlockType = 1116;
  static constexpr int kStarType = 1117;
  static constexpr int kTargetType = 1154;
  static constexpr int kCrateType = 1602;
  static constexpr int kParachuteType = 1660;
  // The colour types of the land blocks that the missiles tell apart.
  static constexpr int kRainbowBlock = 7;
  static constexpr int kAnchorBlock = 8;
  static constexpr int kBouncyBlock = 9;

  // The colour type of a land block (1-9), read by the block hits.
  using BlockColourReader = int (*)(const BaseEntity* block);
  // Hands a missile to the parachute it touched.
  using ParachuteCatcher = void (*)(BaseEntity* parachute, BaseMissile* missile);

  // Life 5000 ms, gravity 300, colour 2, not in flight; a circle of radius 3
  // with category 64 and collides-with 3965.
  BaseMissile();
  // Counts the missile as spent for the mission (the half side & 1).
  ~BaseMissile() override;

  // The flight step.
  void Update(int ms) override;
  // The contact dispatch by the other's type id (nothing once dead).
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  // A new arc from the point (previous position and launch point too).
  void SetPosition(float x, float y, float z) override;
  void SetPosition(const ZVector3& position) override;
  // A new arc with the velocity.
  void SetVelocity(float x, float y, float z) override;
  void SetVelocity(const ZVector3& velocity) override;
  // Clearing the alive flag also clears the collision shape.
  uint8_t SetAlive(bool alive) override;

  // Its own virtual operations, in this order.
  // While alive: OnDetonate when in flight, then dead.
  virtual void Detonate();
  virtual void OnDetonate();
  // After a bounce off a solid.
  virtual void OnBounced();
  // A colour splat, then Detonate.
  virtual void OnHitBlock(BaseEntity* block, const ZVector3* point, const ZVector3* normal);
  // Water entry: splash, "Splash", MSG_MISSILE_IN_WATER, a straight sink.
  virtual void OnHitWater(BaseEntity* water, const ZVector3* point, const ZVector3* normal);
  // A bounce (then OnBounced when it bounced).
  virtual void OnHitSolid(BaseEntity* other, const ZVector3* point, const ZVector3* normal);
  virtual void OnHitDivider(BaseEntity* divider, const ZVector3* point, const ZVector3* normal);
  virtual void OnHitPickup(BaseEntity* pickup, const ZVector3* point, const ZVector3* normal);
  // Only subclasses call it (the dispatch never does).
  virtual void OnImpact(BaseEntity* other, const ZVector3* point, const ZVector3* normal);
  // Nothing calls it.
  virtual void OnHitSpare(BaseEntity* other, const ZVector3* point, const ZVector3* normal);
  // Handed to the parachute, then Detonate.
  virtual void OnHitParachute(BaseEntity* parachute, const ZVector3* point,
                              const ZVector3* normal);
  // Sets the fuse time (it does not start the fuse).
  virtual void SetFuse(int ms);
  virtual void OnFuseExpired();
  virtual void SetColour(int colour);
  // Approach test, then a colour splat in the missile's colour and Detonate.
  virtual void OnHitBoat(BaseEntity* boat, const ZVector3* point, const ZVector3* normal);
  virtual void OnHitCharacter(BaseEntity* character, const ZVector3* point,
                              const ZVector3* normal);

  // Lost: counted for the mission, a Junk above the firer's boat.
  void OnLost();

  // The closed-form flight: where and how fast a missile launched from p0
  // with v0 under the gravity is after t seconds.
  static ZVector3 ArcPosition(const ZVector3& p0, const ZVector3& v0, float gravity, float t);
  static ZVector3 ArcVelocity(const ZVector3& v0, float gravity, float t);

  // What a ray's shot can strike: the divider, a land block, a star, a
  // target, a crate or a parachute.
  static bool IsStrikeTarget(int typeId);

  // The side reader every missile family registers for its type ids.
  static int ReadSide(const BaseEntity* missile);

  // The readers the land blocks and parachutes register; each returns the
  // one it replaces. Without a block reader a block has colour type 0;
  // without a catcher the parachute gets nothing.
  static BlockColourReader SetBlockColourReader(BlockColourReader reader);
  static int GetBlockColour(const BaseEntity* block);
  static ParachuteCatcher SetParachuteCatcher(ParachuteCatcher catcher);

  // The companion checker made by MakeChecker, or null.
  RadiusCollisionChecker* GetChecker() const;

  int GetSide() const { return m_side; }
  void SetSide(int side) { m_side = side; }
  int GetColour() const { return m_colour; }
  bool IsStruck() const { return m_struck; }
  void SetStruck(bool struck) { m_struck = struck; }
  int GetColourOverride() const { return m_colourOverride; }
  void SetColourOverride(int colourType) { m_colourOverride = colourType; }
  float GetExplosionScale() const { return m_explosionScale; }
  void SetExplosionScale(float scale) { m_explosionScale = scale; }
  bool IsInWater() const { return m_inWater; }
  bool IsInFlight() const { return m_inFlight; }
  bool HasFlownBefore() const { return m_flewBefore; }
  int GetLifetimeMs() const { return m_lifetimeMs; }
  void SetLifetimeMs(int ms) { m_lifetimeMs = ms; }
  int GetFuseMs() const { return m_fuseMs; }
  bool IsFuseStopped() const { return m_fuseStopped; }
  float GetGravity() const { return m_gravity; }
  float GetFlightTime() const { return m_flightTime; }
  const ZVector3& GetLaunchPoint() const { return m_launchPoint; }
  const ZVector3& GetLaunchVelocity() const { return m_launchVelocity; }

 protected:
  // An explosion (1127) made with CreateEntityAt at the missile and started
  // at its position with the kind, the missile's side, the colour and scale.
  void StartExplosion(int kind, int colour, float scale);
  // The same at a point of its own (a ray's contact point).
  void StartExplosionAt(const ZVector3& at, int kind, int colour, float scale);
  // The approach test of a same-side boat or character at `at`.
  bool MovesTowards(const ZVector3& at) const;
  // Whether a boat or character counts as hit: its side differs from the
  // missile's, or the missile comes towards it.
  bool Meets(const BaseEntity* other) const;
  // The splat of a boat or character hit, when it counts (Meets).
  void HitPlayerEntity(BaseEntity* other);
  // Hands the missile to the parachute through the registered catcher.
  void HandToParachute(BaseEntity* parachute);
  // A star, target or crate struck by this missile bursts (the laser and
  // the shotgun do it themselves).
  void ShatterPickup(BaseEntity* pickup);
  // A radius collision checker (1155) owned by this missile at its
  // position, with the radius, category 0 and the collides-with mask: it
  // passes its contacts on, so the missile also collides with a larger
  // circle. KillChecker (in the destructor) kills it; MoveChecker puts it
  // at the point.
  void MakeChecker(float radius, uint16_t collidesWith);
  // A damage circle (HavocRadiusEntity, 1659) started at the missile with
  // the radius, the damage and the missile's side.
  void StartHavocRadius(float radius, int damage);
  // The missile's model: the old instance deleted, the resource's made at
  // the uniform scale (none for resource 0).
  void ShowModel(uint32_t resourceId, float scale);
  void MoveChecker(const ZVector3& at);
  void KillChecker();

  bool m_struck = false;
  bool m_inWater = false;
  int32_t m_lifetimeMs = kLifetimeMs;
  int32_t m_fuseMs = 0;
  float m_gravity = kGravity;
  float m_collisionRadius = kRadius;
  float m_frameSeconds = 0.0f;
  bool m_fuseStopped = true;
  int32_t m_colour = 2;
  int32_t m_colourOverride = 0;
  ZVector3 m_launchPoint{0.0f, 0.0f, 0.0f};
  ZVector3 m_launchVelocity{0.0f, 0.0f, 0.0f};
  float m_flightTime = 0.0f;
  float m_explosionScale = 1.0f;
  bool m_flewBefore = false;
  bool m_inFlight = false;
  int32_t m_side = 0;
  // Kept by its handle: a purge of every entity may remove it first.
  EntityRef m_checker;
};

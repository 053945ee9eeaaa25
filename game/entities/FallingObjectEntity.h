// The objects that drop from the sky into the sea, splash, and then float or
// sink while bubbles rise from them: fish food (entity type 1102, "Fish
// Food"), junk (1145, "Junk"), the Sailors Delight (1106, "Sailors
// Delight") and, on this base, the cosmic meteor. One contact dispatch by
// the other's type id calls the hooks the subclasses fill in: the water
// (1006, its first contact only), boats (1110, 1211-1219), fish (1113,
// 1114, 1135, 1136), characters (1201-1209) and the bottom off-screen bound
// (1407).
//
// Motion (velocity in units per second): falling, gravity 800; floating
// (after the first water contact) it sinks under gravity while above the
// wave height and otherwise eases its vertical speed towards
// targetFloatSpeed by floatStiffness per second (positive: it bobs up to the
// surface; negative: it sinks steadily), releasing a pair of bubbles every
// bubblePeriod ms from its emit point (a marker hung under a node of its
// model, else its position); flying (the meteor) it keeps its velocity. A
// looping model animation is started again whenever it has ended, and a
// tracked sound's pan follows the object.
//
// Fish food (dropped by the fish-food utility) splashes, calls the fish of
// its half (MSG_FISH_FOOD_LANDED) and floats, drawing every fish towards a
// point 30 below it (MSG_FISH_ATTRACT) until three bites are eaten: each
// fish touching it within 20 of that point nibbles once a frame, every 5th
// nibble plays "FishBite", every 400th is a bite (the strip's next frame),
// and after the third the fish are released (MSG_FISH_ATTRACT_END) and the
// remains sink and leave by the bottom bound. Uneaten food stays.
//
// Junk (dropped onto a boat when a missile is lost) is one of five kinds
// (rand() % 5: model, animation, scale, radius). Falling onto a character
// whose boat still has health it hurts the boat (MSG_BOAT_DAMAGE 20), makes
// a ripple and bounces off the head, away from the character; only its
// first three hits act and it never hurts while moving up. Then it sinks.
//
// The Sailors Delight (dropped by its utility, which deploys it as a chilli
// at once) raises the "water target" of its half by 5 when a deployed one
// lands, and lowers it by 5 again when it dies; it is never removed by the
// bottom bound, but after 20 s afloat it dies and a deployed one drops a
// fresh, undeployed Sailors Delight from the sky at its x.
//
// The water target of 8508/8510 is the half's wave strength: the Water
// Task, the one reader of these messages, keeps them as each half's wave
// strength (1 at the start of a game) and nothing else changes that
// strength, while the water's level has its own messages (8500/8502). So a
// chilli in the opponent's sea makes the waves of that half stronger, 6
// instead of 1, for as long as it is there (the water's own step keeps any
// cell from moving faster than 2 a step, so the crests grow about four
// times as high, not six); the water's level does not move.
//
// OffScreenTargetEntity, a falling object of the plain design with only a
// name, has no type id and is not built.
//
// Changes from the plain design:
// - The Sailors Delight lowers the water target once, whatever number of
//   times SetAlive(false) is called (the round's clean-up and its own
//   expiry can both kill it in one frame, which lowered the target twice),
//   and lowers the half it raised.
// - A water-target query that no task answers changes no target.
// - The destructor releases the marker and stops the tracked sound.
#pragma once

#include <cstdint>

#include "ZString.h"
#include "entities/BaseEntity.h"

class FallingObjectEntity : public BaseEntity {
 public:
  enum State : int32_t { kFalling = 0, kFlying = 1, kFloating = 2 };
  static constexpr float kGravity = 800.0f;
  static constexpr uint16_t kCategory = 2;
  static constexpr uint16_t kCollidesWith = 1077;
  static constexpr uint32_t kMarkerResource = 0x3020001;
  static constexpr float kBubbleScale = 0.3f;

  // Still and level, falling; category 2, collides with 1077; the two bubble
  // offsets drawn at random in [-0.5, 0.5].
  FallingObjectEntity();
  // Detaches and deletes the marker, stops the tracked sound.
  ~FallingObjectEntity() override;

  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;

  // Its own virtual operations, in this order.
  // State floating, a big splash of splashStrength at the emit point's x,
  // splashSound.
  virtual void OnHitWater(const ZVector3& point);
  virtual void OnFishContact(BaseEntity* fish);
  // Dead.
  virtual void OnLeaveScreen();
  virtual void OnBoatContact(BaseEntity* boat);
  virtual void OnCharacterContact(BaseEntity* character, const ZVector3* point,
                                  const ZVector3* normal);
  // Float physics while floating.
  virtual void Float(int ms);

  // The marker (made once) hung under the node of the object's instance.
  void AttachMarker(const char* nodeName);
  // The marker's world position, or the object's position without one.
  ZVector3 GetEmitPosition() const;

  int GetState() const { return m_state; }
  void SetState(int state) { m_state = state; }
  bool HasHitWater() const { return m_hitWater != 0; }
  float GetTargetFloatSpeed() const { return m_targetFloatSpeed; }
  float GetFloatStiffness() const { return m_floatStiffness; }
  float GetSplashStrength() const { return m_splashStrength; }
  const char* GetSplashSound() const { return m_splashSound; }
  float GetBubbleSpread() const { return m_bubbleSpread; }
  int GetBubblePeriod() const { return m_bubblePeriod; }
  const char* GetAnimationName() const { return m_animationName; }
  int32_t GetMarkerInstance() const { return m_markerInstance; }
  int GetTrackedSound() const { return m_trackedSound; }
  void SetTrackedSound(int handle) { m_trackedSound = handle; }

 protected:
  // Creates the object's instance of the resource at a uniform scale.
  void CreateScaledInstance(uint32_t resourceId, float scale);
  // Starts the animation of animationName (rate 1, looping).
  void StartAnimation();
  void EmitBubbles(int ms);
  // Position += velocity x ms / 1000, drawn; the tracked sound's pan.
  void Move(int ms);

  float m_targetFloatSpeed = 300.0f;
  float m_floatStiffness = 8.0f;
  int32_t m_state = kFalling;
  int32_t m_trackedSound = 0;
  ZString m_splashSound;
  float m_splashStrength = 0.0f;
  int32_t m_bubbleTimer = 0;
  float m_bubbleSpread = 0.0f;
  float m_leftBubbleOffset = 0.0f;
  float m_rightBubbleOffset = 0.0f;
  int32_t m_bubblePeriod = 0;
  ZString m_animationName;
  int32_t m_animationHandle = -1;
  int32_t m_markerInstance = -1;
  uint8_t m_hitWater = 0;
};

class FishFoodEntity : public FallingObjectEntity {
 public:
  static constexpr int kTypeId = 1102;
  static constexpr uint32_t kResource = 0x204002a;
  static constexpr float kRadius = 20.0f;
  static constexpr float kFloatSpeed = 100.0f;
  static constexpr float kSinkSpeed = -50.0f;
  // Fish nibble within this distance of the point 30 below the food.
  static constexpr float kReach = 20.0f;
  static constexpr float kAttractDepth = 30.0f;
  static constexpr uint32_t kNibblesPerBite = 400;
  static constexpr uint32_t kBites = 3;

  FishFoodEntity();
  const char* GetName() override;
  // The base, then MSG_FISH_FOOD_LANDED for its half.
  void OnHitWater(const ZVector3& point) override;
  void OnFishContact(BaseEntity* fish) override;
  // Only eaten food leaves.
  void OnLeaveScreen() override;
  // The base, then MSG_FISH_ATTRACT while bites are left.
  void Float(int ms) override;

  uint32_t GetBites() const { return m_bites; }
  uint32_t GetNibbles() const { return m_nibbles; }
  ZVector3 GetAttractPoint() const;

 private:
  uint32_t m_bites = 0;
  uint32_t m_nibbles = 0;
};

// A row of the junk kinds table.
struct JunkKind {
  uint32_t resource;
  const char* animation;  // "" for none
  const char* hitSound;
  float scale;
  float radius;
  const char* markerNode;  // null for none
};

class JunkEntity : public FallingObjectEntity {
 public:
  static constexpr int kTypeId = 1145;
  static constexpr int kKinds = 5;
  static constexpr int kRenderBin = 16;
  static constexpr int kMaxHits = 3;
  static constexpr int kHitDamage = 20;
  static constexpr float kRippleStrength = -3.3f;
  static constexpr float kBounceSpeed = 120.0f;
  static const JunkKind c_kinds[kKinds];

  // A random kind; the first junk of a run sets the kinds' render bin.
  JunkEntity();
  const char* GetName() override;
  // The sideways speed decays, the position is remembered, then the base.
  void Update(int ms) override;
  void OnCharacterContact(BaseEntity* character, const ZVector3* point,
                          const ZVector3* normal) override;

  int GetKind() const { return m_kind; }
  uint32_t GetHits() const { return m_hits; }

  // Program start: the render bins are set again by the next first junk.
  static void ResetStatics() { c_binsSet = false; }

 private:
  int32_t m_kind = 0;
  uint32_t m_hits = 0;
  ZVector3 m_lastPosition{0.0f, 0.0f, 0.0f};

  static bool c_binsSet;
};

class SailorsDelightEntity : public FallingObjectEntity {
 public:
  static constexpr int kTypeId = 1106;
  static constexpr uint32_t kResource = 0x2040023;
  static constexpr uint32_t kChilliResource = 0x10400d2;
  static constexpr float kRadius = 15.0f;
  static constexpr float kWaterShift = 5.0f;
  static constexpr float kFloatTimeMs = 20000.0f;
  static constexpr float kDropY = 275.0f;

  SailorsDelightEntity();
  const char* GetName() override;
  // Dying after a deployed one raised its half's water target lowers it
  // again, once.
  uint8_t SetAlive(bool alive) override;
  // The base, the landing animation; a deployed one raises the target.
  void OnHitWater(const ZVector3& point) override;
  // Never removed by the bound.
  void OnLeaveScreen() override;
  // The base; after 20 s afloat it dies (a deployed one drops a fresh one).
  void Float(int ms) override;

  // Once: the chilli model, its sinking animation and bubbles, the steaming
  // splash, a slow sink.
  void Deploy();

  bool IsDeployed() const { return m_deployed != 0; }
  float GetFloatTime() const { return m_floatTime; }
  bool HasRaisedWater() const { return m_raisedHalf >= 0; }

 private:
  float m_floatTime = 0.0f;
  uint8_t m_deployed = 0;
  int32_t m_raisedHalf = -1;  // the half whose target it raised, or -1
};

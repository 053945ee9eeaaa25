// The sea life under each half of the play field (entity types 1113, 1136
// and 1114, three kinds of fish, and 1135, a jellyfish; all named "Fish"):
// fish of one kind school together, dart off now and then, keep to their
// half, swim to fish food, and in piranha mode turn into piranhas that chase
// and bite one side's boat. A fish caught in an explosion's damage circle
// bursts out of the water as an ExplodingFishEntity (type 1603, "Exploding
// Fish"), and the player whose explosion it was may score.
//
// The Sealife Task of each half creates the fish, brings each in from its
// edge with Enter, sends it away with Leave (it swims out and dies beyond
// the edge) and relays MSG_FISH_ATTRACT, MSG_FISH_ATTRACT_END, MSG_PIRANHAS_ON
// and MSG_PIRANHAS_OFF as SetAttractor, ClearAttractor and SetPiranhaMode. A
// fish that dies sends MSG_FISH_GONE so the tasks forget it.
//
// Kinds: a row of the kinds table by (type, variant): speeds in units per
// ms, deceleration per ms squared, the dart chance per 60 ms, turn rates in
// radians per unit of speed per ms, the model's full scale and the growth in
// scale per ms, the sensing radius (the collision circle, within which fish
// of a kind meet) and the body radius. The variant is the level's sea-life
// variant (SetSeaLifeVariant; every level gives 1). The row (1652, 0) is the
// piranha row.
//
// Each frame (the frame time limited to 15 ms after the dart roll): avoid
// the surface, the bottom at -240, the half line (with keepToHalf, game
// value 5000003 above 1), the screen edges and the depth limits; steer by
// the first of leaving, the attractor, the piranha's target boat, the
// avoidance and the school (separation 0.9, alignment 0.4, cohesion 0.6 from
// the fish it touched last frame); turn towards it (pitch within +-0.5),
// slow down to cruise speed after a dart, move, grow or shrink, draw.
// Piranha mode shrinks the fish to nothing, swaps in the piranha row and
// model and grows it again; off again the same way.
//
// Changes from the plain design:
// - An explosion scores for the player whose half the fish is on: fish with
//   x < 0 for explosions of sides 0 and 2, fish with x >= 0 for sides 1 and
//   3 (game value 5001132, MSG_ADD_SCORE). The plain rule scored only the
//   left half, so the right-hand player never scored.
// - The kinds table has no end marker: a (type, variant) without a row
//   uses the variant-1 row of the type.
// - Two fish at one point add no alignment term (it divided by their
//   distance), and no zero vector is normalised in the school's steering, so
//   headings and positions stay finite; a zero steering leaves the heading.
// - A dead fish takes no further contacts in the same collision pass (two
//   damage circles no longer make two exploding fish and score twice), and
//   one that has left the screen is not drawn after its models are gone.
// - Enter sets the heading from its yaw, so the first move goes the way the
//   fish faces.
// - Only dying (SetAlive(false)) deletes the models and announces the fish
//   gone; SetAlive(true) just sets the flag.
// - Without an answer to MSG_GET_WATER_DEPTH the depth is 0 and the fish
//   keeps to z = 0 (the depth limits never cross); a piranha whose target
//   nobody answers for keeps its course.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

struct FishKind {
  int type;
  int variant;
  uint32_t model;
  float cruiseMin, cruiseMax;
  float burstMin, burstMax;
  float deceleration;
  float dartChance;
  float yawRate;
  float pitchRate;
  float fullScale;
  float growth;
  float sensingRadius;
  float bodyRadius;
  const char* animation;
};

class FishEntity : public BaseEntity {
 public:
  static constexpr int kPiranhaKey = 1652;
  static constexpr uint16_t kCategory = 4;
  static constexpr uint16_t kCollidesWith = 642;
  static constexpr uint16_t kBoatBit = 0x20;
  static constexpr int kRenderBin = 22;
  static constexpr int kSecondRenderBin = 23;
  static constexpr float kMaxPitch = 0.5f;
  static constexpr int kMaxStepMs = 15;
  static constexpr int kDartRollMs = 60;
  static constexpr int kShockEveryBites = 10;
  static constexpr int kBiteDamage = 10;
  static constexpr int kScoreValue = 5001132;
  static constexpr int kKeepToHalfValue = 5000003;
  static const ZVector3 kFishParkPosition;
  static constexpr int kKindCount = 5;
  static const FishKind c_kinds[kKindCount];

  // A fish of the type (1113, 1114, 1135, 1136) and the current sea-life
  // variant, not started, configured for its kind at scale 0.
  explicit FishEntity(int type);
  // Deletes both models.
  ~FishEntity() override;

  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;
  // Sends MSG_FISH_GONE; dying deletes both models.
  uint8_t SetAlive(bool alive) override;

  // From its edge of the half (left or right), at a random height under the
  // water, at cruise speed, drawn shifted in depth by drawDepth.
  void Enter(bool leftHalf, float drawDepth);
  void Leave() { m_leaving = 1; }
  void SetAttractor(const ZVector3& point);
  void ClearAttractor() { m_attracted = 0; }
  // Shrinks first; on with the side whose boat it will chase.
  void SetPiranhaMode(bool on, int targetSide);
  const ZVector3& GetHeading() const { return m_heading; }

  // The school: the touching fish's heading over its distance, the
  // separation and the cohesion sums.
  void AddNeighbour(const FishEntity& other);
  // Bursts away along the direction (not while attracted; the direction
  // only at cruise speed).
  void Dart(const ZVector3& direction);
  // A piranha's bite of a boat within reach.
  void Bite(BaseEntity* boat);
  // "CuteAnimal", an exploding fish at its place, dead.
  void Explode();
  using BaseEntity::Explode;

  // The row of (type, variant): the first that matches, else the type's
  // variant-1 row, else the first row.
  static const FishKind& FindKind(int type, int variant);
  // The sea-life variant new fish read (1 at program start).
  static void SetSeaLifeVariant(int variant) { c_seaLifeVariant = variant; }
  static int GetSeaLifeVariant() { return c_seaLifeVariant; }
  static void ResetStatics() { c_seaLifeVariant = 1; }
  // The side reader of the family: 0 for a left-half fish, else 1.
  static int ReadSide(const BaseEntity* entity);

  const FishKind& GetKind() const { return *m_kind; }
  int GetFishType() const { return m_type; }
  int GetVariant() const { return m_variant; }
  float GetYaw() const { return m_yaw; }
  float GetPitch() const { return m_pitch; }
  void SetYawPitch(float yaw, float pitch);
  float GetSpeed() const { return m_speed; }
  float GetCruiseSpeed() const { return m_cruiseSpeed; }
  float GetBurstSpeed() const { return m_burstSpeed; }
  const ZVector3& GetWantedDirection() const { return m_wantedDirection; }
  void SetWantedDirection(const ZVector3& direction) { m_wantedDirection = direction; }
  const ZVector3& GetAvoidance() const { return m_avoidance; }
  int GetNeighbourCount() const { return m_neighbourCount; }
  bool IsAttracted() const { return m_attracted != 0; }
  bool IsLeaving() const { return m_leaving != 0; }
  bool IsLeftHalf() const { return m_leftHalf != 0; }
  bool KeepsToHalf() const { return m_keepToHalf != 0; }
  bool IsPiranha() const { return m_piranha != 0; }
  int GetPiranhaTarget() const { return m_piranhaTarget; }
  float GetScaleFactor() const { return m_scaleFactor; }
  float GetGrowthRate() const { return m_growthRate; }
  float GetSeaDepth() const { return m_seaDepth; }
  float GetDrawDepth() const { return m_drawDepth; }
  int GetBites() const { return m_bites; }
  int32_t GetNormalModel() const { return m_normalModel; }
  int32_t GetPiranhaModel() const { return m_piranhaModel; }

 private:
  void Reconfigure();
  void RollDart(int ms);
  void UpdateAnimation();
  void ComputeAvoidance();
  void Steer(int ms);
  ZVector3 Flock() const;
  void ClearNeighbours();
  void Turn(int ms);
  void UpdateHeading();
  void SlowDown(int ms);
  void Move(int ms);
  void ClampToBounds();
  void UpdateGrowth(int ms);
  void Draw();
  void DeleteModels();

  const FishKind* m_kind = nullptr;
  ZVector3 m_separationSum{0.0f, 0.0f, 0.0f};
  ZVector3 m_alignmentSum{0.0f, 0.0f, 0.0f};
  ZVector3 m_cohesionSum{0.0f, 0.0f, 0.0f};
  int32_t m_neighbourCount = 0;
  float m_yaw = 0.0f;
  float m_pitch = 0.0f;
  ZVector3 m_heading{0.0f, 0.0f, 1.0f};
  ZVector3 m_wantedDirection{0.0f, 0.0f, 0.0f};
  float m_speed = 0.0f;
  float m_cruiseSpeed = 0.0f;
  float m_burstSpeed = 0.0f;
  uint8_t m_attracted = 0;
  float m_seaDepth = 0.0f;
  ZVector3 m_attractor{0.0f, 0.0f, 0.0f};
  ZVector3 m_avoidance{0.0f, 0.0f, 0.0f};
  uint8_t m_leaving = 0;
  int32_t m_animationHandle = -1;
  uint8_t m_leftHalf = 0;
  float m_climbSpeed = 0.0f;
  uint8_t m_keepToHalf = 0;
  int32_t m_dartTimer = 0;
  int32_t m_type;
  int32_t m_variant;
  float m_drawDepth = 0.0f;
  int32_t m_normalModel = -1;
  int32_t m_piranhaModel = -1;
  uint8_t m_piranha = 0;
  float m_growthRate = 0.0f;
  float m_scaleFactor = 0.0f;
  int32_t m_piranhaTarget = 0;
  int32_t m_bites = 0;

  static int c_seaLifeVariant;
};

class ExplodingFishEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1603;
  static constexpr uint32_t kResource = 0x2040068;
  static constexpr int kRenderBin = 23;
  static constexpr float kLostY = -270.0f;

  ExplodingFishEntity() = default;
  ~ExplodingFishEntity() override;
  const char* GetName() override;
  void Update(int ms) override;

  // Thrown up out of the water from the position (z 0), one of the sprite's
  // 8 frames, spinning.
  void Launch(const ZVector3& position);

  const ZVector3& GetSpin() const { return m_spin; }
  int GetElapsed() const { return m_elapsed; }
  static void ResetStatics() { c_binSet = false; }

 private:
  void Swim(int ms);

  ZVector3 m_spin{0.0f, 0.0f, 0.0f};
  uint8_t m_splashedOut = 0;
  uint8_t m_splashedIn = 0;
  uint32_t m_bubbleTimer = 0;
  int32_t m_elapsed = 0;

  static bool c_binSet;
};

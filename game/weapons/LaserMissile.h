// The beam of the laser weapon (entity type 1317, "Laser Missile"): a
// BaseMissile by class that never flies. It is a ray from the muzzle along
// the aim (SetDirection); during its first frames the ray gathers every
// contact of the collision pass with the divider, land blocks, stars,
// targets, characters, crates and parachutes. On the update after its
// first pass (at the latest its second update) it works out the beam in one
// step:
// - the stopper is the nearest contact beyond minDistance among: the
//   divider met from the front (its normal against the beam), an anchor or
//   bouncy block, and, for a beam made by a reflection only, a character
//   (the earlier gathered of two at one distance);
// - every other contact strictly between minDistance and the stopper is hit:
//   blocks pop (not in a chain), stars, targets and crates shatter,
//   parachutes burst (a block exactly at the stopper's distance stays);
// - at the stopper the divider and a bouncy block reflect the beam into a
//   new LaserMissile from the stopping point, an anchor block just stops it,
//   and a character takes a missile strike;
// - the Land Task is told to forget the popped blocks
//   (MSG_FORGET_DEAD_BLOCKS), sparks fly at both ends of the beam, and the
//   beam model (clipped at 700 long) is shaped, placed and shown thinning
//   out over 500 ms, after which the missile dies.
// It plays "LaserBeamLoop" until it goes. It takes no contacts once its beam
// is worked out. The spark record is shared by every beam and filled, with
// the beam model's render bin, at the first construction of the program's
// run (ResetStatics puts that back).
//
// Changes from the plain design:
// - A reflected beam starts on the surface it left; with no minimum
//   distance, rounding could let it meet the same block again and reflect
//   once more every frame until the entity arena ran out. A reflected beam
//   ignores contacts nearer than 1 unit, and a chain reflects at most 16
//   times (the 16th reflected beam stops at its stopper like an anchor
//   block).
#pragma once

#include <cstdint>

#include "entities/ParticleParams.h"
#include "weapons/RayMissile.h"

class LaserMissile : public RayMissile {
 public:
  static constexpr int kTypeId = 1317;
  static constexpr uint32_t kBeamModel = 0x10400c6;   // "Graphs\laser.zuv"
  static constexpr int kBeamBin = 19;
  static constexpr uint32_t kSparkSprite = 0x20400af;  // "Images\blkhvcs.tga"
  static constexpr int kBeamMs = 500;
  static constexpr float kNoStop = 1000000.0f;
  static constexpr float kDrawnLength = 700.0f;
  static constexpr float kReflectedMinDistance = 1.0f;
  static constexpr int kMaxReflections = 16;

  // Gathering; "LaserBeamLoop" playing.
  LaserMissile();
  // Stops the loop.
  ~LaserMissile() override;

  // Gathering, the beam worked out, or the beam thinning out (see above).
  void Update(int ms) override;
  // While gathering and alive: contacts with the listed types are kept.
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  void SetMinDistance(float distance) { m_minDistance = distance; }
  // A beam made by the reflection number n of its chain (1 for the first).
  void SetReflection(int n);

  bool IsArmed() const { return m_armed; }
  bool IsReflected() const { return m_reflected; }
  int GetReflection() const { return m_reflection; }
  float GetMinDistance() const { return m_minDistance; }
  int GetBeamTimeMs() const { return m_beamTimeMs; }
  // The length of the drawn beam once worked out.
  float GetBeamLength() const { return m_beamLength; }
  int GetLoopSound() const { return m_loopSound; }

  static const ParticleParams& GetSparkParams() { return c_sparkParams; }
  // Program start: the record and the render bin are set again by the next
  // construction.
  static void ResetStatics();

 private:
  // The one step that works the beam out.
  void Resolve();
  // Whether the gathered contact may stop the beam travelling along u.
  bool CanStop(const Contact& contact, const ZVector3& u) const;
  // A contact strictly within the beam.
  void Hit(BaseEntity* entity);
  // A land block in the beam pops (not in a chain).
  static void PopBlock(BaseEntity* block);
  // The stopper's part at distance h along u.
  void Stop(const Contact& contact, const ZVector3& u, float h);
  // The beam model's transform from the stored rotation, scale and middle.
  void WriteBeamTransform();

  bool m_armed = false;
  float m_minDistance = 0.0f;
  int32_t m_beamTimeMs = 0;
  bool m_reflected = false;
  int32_t m_loopSound = 0;
  int32_t m_reflection = 0;
  float m_beamLength = 0.0f;

  static ParticleParams c_sparkParams;
  static bool c_firstMade;
};

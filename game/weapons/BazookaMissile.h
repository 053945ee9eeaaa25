// The rocket of the bazooka (entity type 1316, "Bazooka Missile"): a
// BaseMissile with the base's flight, gravity 300 and 5000 ms life that
// - shows the model of its weapon colour (1 yellow ... 5 orange, scale
//   0.12), turned every frame to point along its velocity; a colour outside
//   1-5 leaves it invisible but flying;
// - plays "BazookaFire" from its creation, panned with it;
// - leaves a trail: one particle 10 units behind it every frame, through one
//   particle record that every bazooka missile shares and fills again;
// - carries a radius collision checker of radius 9 (category 0, collides
//   with the divider and missiles) that passes its contacts on, so the
//   divider meets it at 9 instead of its own 3 (its own mask leaves the
//   divider out) and other missiles at 9 as well as at 3;
// - explodes on a land block as a colour flare (kind 4) when the block has
//   its colour or is a rainbow block, else as a splat (kind 1), and bounces
//   silently off a bouncy block; explodes as a flare on a star, target or
//   crate; explodes in mid-air (kind 1, no colour) when its life runs out in
//   flight; leaving through an off-screen bound makes no explosion.
//
// A character that it touches takes a missile strike (the character reads
// the missile's side through the side reader registered here).
//
// Kept as designed: a missile that leaves through an off-screen bound drops
// its flight-sound handle without stopping the sound, which plays to its
// end ("BazookaFire" does not loop, and the audio manager drops finished
// sounds). Every other end stops it (a block or pickup hit at once, the
// others in the destructor).
//
// Change from the plain design: the checker is kept by its entity handle, so
// a checker removed first (a purge of every entity) is not used afterwards.
#pragma once

#include <cstdint>

#include "entities/ParticleParams.h"
#include "weapons/BaseMissile.h"

class BazookaMissile : public BaseMissile {
 public:
  static constexpr int kTypeId = 1316;
  static constexpr float kModelScale = 0.12f;
  static constexpr float kCheckerRadius = 9.0f;
  static constexpr uint16_t kCheckerCollidesWith = 576;  // the divider and missiles
  static constexpr uint16_t kOwnCollidesWith = 3453;     // the base mask without the divider
  static constexpr int kTrailPeriodMs = 5;
  static constexpr uint32_t kTrailSprite = 0x20400a2;  // "Images\drops.tga"

  // The base missile; the shared trail record filled again; "BazookaFire"
  // playing; its checker made.
  BazookaMissile();
  // Kills the checker and stops a flight sound still held.
  ~BazookaMissile() override;

  // The flight step, then the sound's pan, the trail, the turn along the
  // velocity and the checker's place.
  void Update(int ms) override;
  // A new arc from the point; the checker moves there too.
  void SetPosition(float x, float y, float z) override;
  const char* GetName() override;
  // The mid-air explosion when the life ran out in flight; the flight
  // sound is given up (not stopped) when the missile is no longer in flight.
  void Detonate() override;
  void OnHitBlock(BaseEntity* block, const ZVector3* point, const ZVector3* normal) override;
  void OnHitPickup(BaseEntity* pickup, const ZVector3* point, const ZVector3* normal) override;
  // Flight sound stopped, a colour flare, Detonate.
  void OnImpact(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  void OnHitSpare(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  // The model of the colour (none outside 1-5).
  void SetColour(int colour) override;

  int GetFlightSound() const { return m_flightSound; }

  // The trail record every bazooka missile shares.
  static const ParticleParams& GetTrailParams() { return c_trailParams; }
  // Program start: the trail record's defaults.
  static void ResetStatics() { c_trailParams.Reset(); }

 private:
  void StopFlightSound();

  int32_t m_trailCountdownMs = kTrailPeriodMs;
  int32_t m_trailPeriodMs = kTrailPeriodMs;
  int32_t m_flightSound = 0;

  static ParticleParams c_trailParams;
};

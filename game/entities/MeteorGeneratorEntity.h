// The meteor shower: a generator (entity type 1149, "MeteorGeneratorEntity")
// that rains cosmic meteors (1103, "Cosmic Meteor") and light flashes (1139)
// on the play field for twenty seconds. The Weather Task's own draw never
// makes it; whoever asks the factory for 1149 starts it, and the Weather
// Task then reports the meteor shower as the weather. The generator asks for
// the firestorm music (MSG_MUSIC_FIRESTORM) when made; its destructor posts
// MSG_WEATHER_ENDED. Every whole 60 ms it makes a meteor with probability
// 0.1 and, independently, a flash with probability 0.1.
//
// A cosmic meteor is a falling object that flies in a straight line from a
// point on the arc of radius 340 above the field, down across it at 400-800
// units a second, with the tracked "Meteor" sound panned along. Whenever
// more than 10 ms have gathered in flight it leaves a fire trail particle
// and a smoke puff and does nothing else that update; any other update it
// spins. It hurts every boat it touches, in every update of the contact
// (20 damage, "CannonballHitBoat"); in the water it splashes with steam
// ("SplashWithSteam", a steam puff at the point) and sinks towards -100 a
// second, spinning, its sideways speed shrinking with its vertical speed.
// The bottom bound or the round's end removes it.
//
// Change from the plain design: in an update that starts with a vertical
// speed of 0 (or whose ratio is not finite), the sideways speed is kept (the
// rule vx = vx x vy / vyBefore divided by zero and gave an infinite or
// undefined speed).
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"
#include "entities/FallingObjectEntity.h"
#include "entities/ParticleParams.h"

class CosmicMeteorEntity : public FallingObjectEntity {
 public:
  static constexpr int kTypeId = 1103;
  static constexpr uint32_t kModel = 0x104001e;
  static constexpr uint32_t kTrailSprite = 0x2040020;
  static constexpr uint32_t kSmokeSprite = 0x2020023;
  static constexpr int kModelBin = 16;
  static constexpr int kParticleBin = 19;
  static constexpr float kRadius = 15.0f;
  static constexpr float kStartArc = 340.0f;
  static constexpr int kDamage = 20;
  static constexpr int kEmitAfterMs = 10;
  static constexpr int kSteamType = 1141;

  // Flying from a random point of the arc, the model at its size, the
  // "Meteor" sound, trail and smoke set up.
  CosmicMeteorEntity();
  const char* GetName() override;
  // The flight; a trail and smoke when more than 10 ms have gathered, else
  // the spin and the sinking's sideways slowing.
  void Update(int ms) override;
  // The base's splash, then a steam puff at the point.
  void OnHitWater(const ZVector3& point) override;
  // "CannonballHitBoat" and 20 damage to the boat's side, every time.
  void OnBoatContact(BaseEntity* boat) override;

  const ParticleParams& GetTrailRecord() const { return m_trailRecord; }
  const ParticleParams& GetSmokeRecord() const { return m_smokeRecord; }
  int GetEmitTimer() const { return m_emitTimer; }
  float GetSize() const { return m_size; }
  const ZVector3& GetSpin() const { return m_spin; }

  // Program start: the next meteor sets the render bins again.
  static void ResetStatics() { c_binsSet = false; }

 private:
  void SetUpTrail();
  void SetUpSmoke();
  void EmitTrail();
  void EmitSmoke();

  ParticleParams m_trailRecord;
  ParticleParams m_smokeRecord;
  int32_t m_emitTimer = 0;
  float m_size = 2.0f;
  ZVector3 m_spin{0.0f, 0.0f, 0.0f};  // radians per second

  static bool c_binsSet;
};

class MeteorGeneratorEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1149;
  static constexpr int kLifeMs = 20000;
  static constexpr int kSpawnEveryMs = 60;
  static constexpr float kMeteorChance = 0.1f;
  static constexpr float kFlashChance = 0.1f;
  static constexpr int kFlashType = 1139;

  // No collision; MSG_MUSIC_FIRESTORM.
  MeteorGeneratorEntity();
  // MSG_WEATHER_ENDED.
  ~MeteorGeneratorEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  int GetElapsed() const { return m_elapsed; }

 private:
  int32_t m_elapsed = 0;
  int32_t m_spawnTimer = 0;
};

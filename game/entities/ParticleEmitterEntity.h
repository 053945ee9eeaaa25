// A glowing star that flies a ballistic path for two seconds and leaves a
// trail of particle bursts (entity type 1324, "Particle Emitter"): gravity
// 300 units per second per second, the horizontal speed slightly damped;
// a burst of two sparkles whenever its emit timer drops below 0 (every
// 150 ms and a frame); it removes itself at the first update that takes
// its life below 0. Its creator sets its position, velocity (units per
// second) and rotation. No code of the game requests the type. It never
// collides.
//
// Each emitter keeps its own burst record; its sparkles fade at a rate
// drawn once per emitter. The first emitter of the program's run sets the
// render bins of the star and the sparkles.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/ParticleParams.h"

class ParticleEmitterEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1324;
  static constexpr uint32_t kStarSprite = 0x2040095;
  static constexpr uint32_t kSparkleSprite = 0x2040096;
  static constexpr int kLifeMs = 2000;
  static constexpr int kEmitIntervalMs = 150;

  ParticleEmitterEntity();
  void Update(int ms) override;
  const char* GetName() override;

  const ParticleParams& GetBurst() const { return m_burst; }
  int GetLife() const { return m_life; }

  // Program start: the next emitter sets the render bins again.
  static void ResetStatics();

 private:
  int m_emitTimer = kEmitIntervalMs;
  int m_emitInterval = kEmitIntervalMs;
  ParticleParams m_burst;
  int m_life = kLifeMs;
  float m_gravity = 300.0f;
};

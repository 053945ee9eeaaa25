// Six puffs of smoke (entity type 1128, "Smoke"), one whenever more than
// 50 ms have passed, then it is gone; a lightning bolt that zaps an
// unshielded character leaves one. Each puff is a new random grey. All
// smoke shares one particle record, filled (and the puffs' render bin and
// depth state set) by the first smoke of the program's run.
#pragma once

#include <cstdint>

#include "entities/BurstEmitterEntity.h"

struct ParticleParams;

class SmokeEntity : public BurstEmitterEntity {
 public:
  static constexpr int kTypeId = 1128;
  static constexpr uint32_t kPuffSprite = 0x2020023;

  SmokeEntity();
  const char* GetName() override;

  static const ParticleParams& GetBurst();
  // Program start: the next smoke fills the record again.
  static void ResetStatics();

 protected:
  // Draws the puff's grey, then sends it.
  void Emit() override;
};

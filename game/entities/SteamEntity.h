// Seven puffs of steam (entity type 1141, "Steam"), one whenever more than
// 40 ms have passed, then it is gone; a cosmic meteor that hits the water
// leaves one at the impact. The puffs rise from 30 above the entity. All
// steam shares one particle record, filled (and the puffs' render bin set)
// by the first steam of the program's run.
#pragma once

#include <cstdint>

#include "entities/BurstEmitterEntity.h"

struct ParticleParams;

class SteamEntity : public BurstEmitterEntity {
 public:
  static constexpr int kTypeId = 1141;
  static constexpr uint32_t kPuffSprite = 0x204001D;

  SteamEntity();
  const char* GetName() override;

  static const ParticleParams& GetBurst();
  // Program start: the next steam fills the record again.
  static void ResetStatics();

 protected:
  void Emit() override;
};

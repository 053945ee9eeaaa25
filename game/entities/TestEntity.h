// A model at a fixed spot for trying out the scene (entity type 1100,
// "Test"): a jellyfish at scale 0.07, turned a quarter about y, that stands
// at the entity's position (-100, -180, 0 unless moved). No code of the
// game requests the type. It never collides.
//
// Decision where the design is silent: the entity starts at the model's
// spot, so that the first update (which puts the model at the entity's
// position) does not move it to the origin.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class TestEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1100;
  static constexpr uint32_t kModel = 0x109005F;

  TestEntity();
  // Puts the model at the entity's position.
  void Update(int ms) override;
  const char* GetName() override;
};

// Two spare projectiles of the missile family that no weapon fires; they
// stand ready for game data that names them.
//
// AnimalMissile (entity type 1315, "Animal Missile"): a BaseMissile of
// radius 8 (category 64, colliding with everything, 0x7fff) that spins
// about z at a random rate between -4.0 and about 3.73 radians a second and
// squeaks ("CuteAnimal") whenever it bounces. Its half scale and one of four
// frames at random go to its instance, which it does not create itself;
// everything else (flight, 5000 ms life, bounces, splats on blocks, boats
// and characters) is BaseMissile's. It is not one of the missile types that
// BaseEntity::IsMissileType counts.
//
// PostalMissile ("Postal Missile"): a BaseMissile with nothing of its own;
// the factory has no type id for it.
//
// Change from the plain design: the animal missile writes nothing to an
// instance while it has none (the design wrote its scale, frame and
// rotation to an unset handle, a "Resource not found" line each time).
#pragma once

#include "weapons/BaseMissile.h"

class AnimalMissile : public BaseMissile {
 public:
  static constexpr int kTypeId = 1315;
  static constexpr float kRadius = 8.0f;
  static constexpr uint16_t kCollidesWith = 0x7fff;
  static constexpr float kScale = 0.5f;

  AnimalMissile();
  // The flight, then the spin.
  void Update(int ms) override;
  const char* GetName() override;
  // "CuteAnimal".
  void OnBounced() override;

  float GetSpinRate() const { return m_spinRate; }

 private:
  float m_spinRate = 0.0f;  // radians per second
};

class PostalMissile : public BaseMissile {
 public:
  PostalMissile();
  ~PostalMissile() override;
  const char* GetName() override;
};

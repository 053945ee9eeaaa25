// The shot of the shotgun weapon (entity type 1318, "Shotgun Missile"): a
// BaseMissile by class that never flies. It is a ray from the muzzle along
// the aim (SetDirection) that lives for one collision pass and one update:
// the pass gathers its contacts with the divider, land blocks, stars,
// targets, crates and parachutes; its first update takes the nearest of
// them strictly ahead of the muzzle, acts on it once, and the missile dies.
// The shot does not pass through blocks: it hits the first thing on its
// line.
// - A land block: a bouncy block stops the shot silently. Any other gives
//   a colour flare (kind 4, full size) at the contact point when its colour
//   type (or the colour the missile struck first) is the shot's colour or
//   rainbow, else a colour splat (kind 1) at half size, and the Land Task
//   is told the block was struck by this missile (MSG_BLOCK_STRUCK).
// - A star, target or crate bursts, with a half-size splat at the contact.
// - The divider: a half-size splat at the contact.
// - A parachute: handed the missile.
// A shot without contacts vanishes silently. It relies on the frame's order
// (the collision pass before the entity walk): a shot made while a fire
// press is handled is tested in that frame's pass and resolved in that
// frame's entity update; one first updated before any pass resolves nothing.
//
// Change from the plain design: MSG_BLOCK_STRUCK names the missile by its
// entity handle (a 32-bit place), never by a pointer cut to 32 bits.
#pragma once

#include "weapons/RayMissile.h"

class ShotgunMissile : public RayMissile {
 public:
  static constexpr int kTypeId = 1318;
  static constexpr float kNoContact = 1000000.0f;
  static constexpr float kSplatScale = 0.5f;

  ShotgunMissile();
  ~ShotgunMissile() override;

  // The nearest contact ahead acted on; then the missile dies.
  void Update(int ms) override;
  // Contacts with the listed types are kept (whether alive or not).
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

 private:
  // The shot's effect on what it hit first.
  void Strike(BaseEntity* entity, const ZVector3& at);
};

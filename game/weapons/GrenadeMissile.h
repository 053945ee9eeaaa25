// The grenade of the grenade weapon (entity type 1319, "Grenade Missile"):
// a thrown BaseMissile that never goes off on contact. It flies the base's
// arc (gravity 300, 5000 ms of life, the fall below -300, the water entry:
// in the sea it sinks slowly and still goes off there), spins about z with
// its sideways speed, and bounces off land blocks, boats, the divider,
// targets, crates and other missiles. It goes off when its life ends, when
// its thrower presses fire again (the character detonates its oldest
// missile in flight when that is a grenade), or on a parachute: a colour
// splat at scale 2, the blocks around it painted in its colour
// (MSG_PAINT_BLOCKS, 5 block sizes) and a damage circle of radius 30 and
// damage 25. A fish that it touches sets it off through the base's fish
// rule instead: the mine explosion and a damage circle, no painting.
//
// Masks: category 64 and collides-with 1853 (the base's mask without
// missiles and pickups); SetThrowPoint narrows it to 525 (water, fish, land
// blocks, divider), so boats, targets, crates, parachutes and other missiles
// meet it only through their own masks. A radius collision checker of
// radius 9 (category 0, collides-with the divider and missiles) follows it
// and passes its contacts on. A boat is bounced off when it is the other
// side's, or the grenade's own while the grenade comes towards it; the
// bounce is silent.
//
// The model shows the colour (1 yellow ... 5 orange) at scale 0.15; any
// other colour shows the weight model.
//
// The grenade tells the weapon that threw it when it is done (the weapon
// then finishes and has its holder stow it). Change from the plain design:
// the weapon is kept by its entity handle and told at most once; a weapon
// that goes while its grenade flies cuts the link first (ForgetWeapon), so
// no grenade calls into a weapon being deleted.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "weapons/BaseMissile.h"

class GrenadeWeapon;

class GrenadeMissile : public BaseMissile {
 public:
  static constexpr int kTypeId = 1319;
  static constexpr float kModelScale = 0.15f;
  static constexpr uint16_t kOwnCollidesWith = 1853;
  static constexpr uint16_t kThrownCollidesWith = 525;
  static constexpr float kCheckerRadius = 9.0f;
  static constexpr uint16_t kCheckerCollidesWith = 576;  // the divider and missiles
  static constexpr float kSplatScale = 2.0f;
  static constexpr float kPaintReach = 5.0f;  // block sizes
  static constexpr float kDamageRadius = 30.0f;
  static constexpr int kDamage = 25;

  // The grenade model of a colour code (1-5), else the weight model; the
  // grenade weapon's sprite uses the same.
  static uint32_t ModelOf(int colour);

  // The base missile with the grenade's masks and life, no weapon, its
  // checker made.
  GrenadeMissile();
  // Kills the checker.
  ~GrenadeMissile() override;

  // The spin, the base's flight step, the checker after it.
  void Update(int ms) override;
  const char* GetName() override;
  // The fish rule: the base's explosion and damage circle, the weapon told.
  void Explode(float radius, int side, int damage) override;
  // While alive: the weapon told, the colour splat, the blocks painted, the
  // base's Detonate, the damage circle.
  void Detonate() override;
  // A bounce.
  void OnHitBlock(BaseEntity* block, const ZVector3* point, const ZVector3* normal) override;
  // The model of the colour.
  void SetColour(int colour) override;
  // A silent bounce when the boat counts (the base's approach rule).
  void OnHitBoat(BaseEntity* boat, const ZVector3* point, const ZVector3* normal) override;

  // Where the thrower let go: the mask narrows to 525.
  void SetThrowPoint(const ZVector3& point);
  void SetWeapon(GrenadeWeapon* weapon);
  // The weapon is going: the grenade calls nothing back any more.
  void ForgetWeapon() { m_weapon.Reset(); }
  GrenadeWeapon* GetWeapon() const;

 private:
  // OnMissileDone of the weapon, once.
  void TellWeaponDone();

  EntityRef m_weapon;
};

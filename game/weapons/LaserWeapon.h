// The laser (entity type 1623, "Laser Weapon"): a direct weapon with two
// shots that fires the moment fire is pressed, without charging. Each shot
// is a LaserMissile from the holder's weapon position towards the
// crosshair (velocity ten times the crosshair's offset from the weapon);
// the press sends MSG_WEAPON_USED (21110) with the side and plays
// "LaserBeamAttack" there. After the first shot the laser aims again, after
// the second it is spent (7). It has a crosshair and no power bar, so the
// crosshair stays through both shots; a press while the crosshair is unlit
// fires nothing. Releasing fire does nothing. The factory sets no colour:
// the base's random colour stays until the holder gives it one.
//
// Put away in the hand (PutAway, by the holder while one shot is left) it
// shrinks to 0.1 and hides its crosshair; taken out it is 1 and shows the
// crosshair unless it has fired. It may be swapped away only while fresh.
// The computer player (LaserWeaponAI.cpp) fires it up twice in an
// emergency, and for any other step from the outer end of its safe range
// inwards at 45 and then 30 degrees.
//
// Change from the plain design: without a crosshair (killed by a purge of
// every entity) a press fires along the weapon's aim from its own position
// instead of reading a crosshair that is gone; a beam's direction without
// length is taken as straight up.
#pragma once

#include "weapons/BaseWeapon.h"

class LaserWeapon : public BaseWeapon {
 public:
  static constexpr int kTypeId = 1623;
  static constexpr uint32_t kSprite = 0x10400cb;
  static constexpr float kProbeRadius = 1.0f;
  static constexpr float kPutAwayScale = 0.1f;
  // The beam's velocity per unit of the crosshair's offset.
  static constexpr float kSpeedFactor = 10.0f;

  // A crosshair, the sprite, two shots.
  LaserWeapon();
  ~LaserWeapon() override;

  const char* GetName() override;
  bool IsHandHeld() override;
  // The press: the base's charge, then with a lit (or no) crosshair and a
  // shot left, one beam; aiming again, or spent after the last.
  void StartCharging() override;
  // Nothing: the laser fires on the press.
  void Fire() override;
  float GetAIProbeRadius() override;
  // Only while both shots are left.
  bool CanSwap() override;
  bool HandleAIInstruction(PlayerTask& player) override;
  void PutAway() override;
  void TakeOut() override;
};

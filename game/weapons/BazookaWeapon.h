// The bazooka (entity types 1302 and 1625-1629, "Bazooka Weapon"): the
// default direct weapon and every entry of the default weapon list. The
// character aims it with its crosshair, holds fire to charge its power bar
// and releases to fire one BazookaMissile from the muzzle along the aim,
// at speed charge / divisor (the power bar's divisor, game value 5001100;
// speed 10 without a bar); a bar left to fill fires by itself. One shot:
// Fire leaves it finished, and its holder discards it.
//
// Type 1302 takes its colour from its holder (the weapon list's colour;
// until then the random colour of the base) and may not be stored; types
// 1625-1629 are the crate bazookas in red, green, purple, orange and yellow,
// which the factory colours and marks storable (through the crate-weapon
// hook registered here).
//
// Firing sends MSG_WEAPON_USED (21110) with the side and asks the side's
// damage factor (MSG_GET_DAMAGE_FACTOR, 21119; 1.0 when nobody answers),
// which becomes the missile's explosion scale: double damage that starts
// later does not change a missile in flight.
//
// The computer player (BazookaWeaponAI.cpp): a shot at a block counts the
// colours of the block and its occupied neighbours (unless the block has
// the bazooka's colour already); targets are hit through the weapon base's
// step machines with the quick target check, opponents through the
// divider; a bazooka to be disposed of is fired at a reachable anchor block
// of the own half (searched once per bazooka) or off to the side, and an
// emergency shot goes up, inwards near the ends of the movement range.
//
// Change from the plain design: an aim direction without length is taken as
// straight up where Fire normalises it (it multiplied by 1 / 0).
#pragma once

#include "weapons/BaseWeapon.h"

class BazookaWeapon : public BaseWeapon {
 public:
  static constexpr int kTypeId = 1302;
  static constexpr uint32_t kSprite = 0x2040098;
  static constexpr int kRenderBin = 18;
  static constexpr float kSpeedWithoutBar = 10.0f;
  static constexpr float kProbeRadius = 3.0f;

  // A crosshair and a power bar at the weapon, its sprite; one use.
  BazookaWeapon();
  ~BazookaWeapon() override;

  const char* GetName() override;
  bool IsHandHeld() override;
  bool IsStorable() override;
  // Only while charging: the missile, MSG_WEAPON_USED, the damage factor,
  // the base part, finished.
  void Fire() override;
  float GetAIProbeRadius() override;
  bool CanSwap() override;
  // The counts by colour type of the target block and its occupied
  // neighbour cells in the own half's grid; all 0 for a block of the
  // bazooka's colour.
  int EvaluateShot(PlayerTask* player, BaseEntity* target, int counts[kShotCounts]) override;
  bool HandleAIInstruction(PlayerTask& player) override;

  void SetStorableFlag(bool storable) { m_storableFlag = storable; }
  bool IsDisposeSearchDone() const { return m_disposeSearchDone; }
  void SetDisposeSearchDone(bool done) { m_disposeSearchDone = done; }

 private:
  // "Dispose Of Weapon" (the top removed) and "Emergency Fire".
  void AIDispose(PlayerTask& player);
  void AIEmergencyFire(PlayerTask& player);

  bool m_storableFlag = false;
  bool m_disposeSearchDone = false;
};

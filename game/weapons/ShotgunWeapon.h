// The shotgun (entity types 1304 and 1632-1636, "Shotgun Weapon"): a direct
// weapon with two shots that fires the moment fire is pressed. Each shot
// puffs smoke at the muzzle (the projected pivot marker) and makes a
// ShotgunMissile there whose ray runs along the aim; the press sends
// MSG_WEAPON_USED (21110) with the side and plays "ShotgunShot" at the
// muzzle. After the first shot it aims again but needs 1000 ms to reload: a
// press meanwhile fires nothing and spends nothing. The reload plays
// "ShotgunReload" at the holder's weapon and sets the state back to aiming
// whatever it was. After the second shot it is spent (7). It has a
// crosshair and no power bar; releasing fire does nothing.
//
// Type 1304 takes its colour from its holder (the weapon list's); 1632-1636
// are red, green, purple, orange and yellow, coloured by the factory. Put
// away in the hand (PutAway, by the holder while one shot is left) it
// shrinks to 0.01 and hides its crosshair; taken out it is 1 and shows the
// crosshair unless it has fired. It may be swapped away only before its
// first shot.
// The computer player (ShotgunWeaponAI.cpp): a shot at a block counts the
// block's colour; a target is faced, aimed at and fired at once the aim is
// above it; disposing of it, an emergency and a shot through the divider
// fire it as they are.
//
// Changes from the plain design:
// - An aim direction without length fires straight up, as for the bazooka.
// - The computer player also fires when its aim lies less than its aiming
//   tolerance (game value 6000004) below the target: re-aiming there would
//   count as done at once, and the same aim was asked for again in every
//   frame.
#pragma once

#include <cstdint>

#include "entities/ParticleParams.h"
#include "weapons/BaseWeapon.h"

class ShotgunWeapon : public BaseWeapon {
 public:
  static constexpr int kTypeId = 1304;
  static constexpr uint32_t kSprite = 0x1040082;
  static constexpr uint32_t kSmokeSprite = 0x20400d0;
  static constexpr int kSmokeBin = 19;
  static constexpr int kReloadMs = 1000;
  static constexpr float kProbeRadius = 1.0f;
  static constexpr float kPutAwayScale = 0.01f;
  // The length of the ray's direction as the weapon hands it over.
  static constexpr float kRayLength = 10.0f;

  // The smoke record, a crosshair, the sprite, two shots, loaded.
  ShotgunWeapon();
  ~ShotgunWeapon() override;

  // The base update, then the reload.
  void Update(int ms) override;
  const char* GetName() override;
  bool IsHandHeld() override;
  // The press: the base's charge, then with a lit (or no) crosshair, a shot
  // left and loaded, one shot.
  void StartCharging() override;
  // Nothing: the shotgun fires on the press.
  void Fire() override;
  float GetAIProbeRadius() override;
  // Only while both shots are left.
  bool CanSwap() override;
  int EvaluateShot(PlayerTask* player, BaseEntity* target, int counts[kShotCounts]) override;
  bool HandleAIInstruction(PlayerTask& player) override;
  void PutAway() override;
  void TakeOut() override;

  bool IsLoaded() const { return m_loaded; }
  int GetReloadCountdownMs() const { return m_reloadCountdownMs; }
  const ParticleParams& GetSmokeParams() const { return m_smokeParams; }

 private:
  int32_t m_reloadCountdownMs = -1;
  bool m_loaded = true;
  ParticleParams m_smokeParams;
};

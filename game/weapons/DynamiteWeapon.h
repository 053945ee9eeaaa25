// The dynamite (entity types 1307 and 1646-1650, "Dynamite Weapon"): a
// thrown weapon (ThrownWeapon) with a lit fuse. From the moment it exists
// its fuse burns down from 5 seconds in every state (also put away), its
// sprite plays "Burn" (started again whenever it ends), a spark flies from
// the fuse tip (the sprite's "ParticleLocator" node) every 100 ms while the
// throw is to come, and "FuseLoop" loops, panned with it. The character
// aims it (charging needs no lit crosshair), charges its power bar and
// throws: the throw makes a DynamiteMissile at the muzzle (the projected
// pivot marker) that carries the rest of the fuse, the fuse sound and the
// side's damage factor (MSG_GET_DAMAGE_FACTOR) as its explosion scale, and
// posts MSG_WEAPON_USED (so the message goes out twice per throw: at the
// release of fire, and posted when the missile is made). A fuse that runs
// out while the stick is still held throws it at once from the holder's
// hand, in whatever state the weapon is.
//
// The factory gives 1646-1650 colour 0 and the weapon list gives 1307
// colour 0 too, so a dynamite normally has no colour (a white crosshair).
// Put away in the hand (PutAway) it shrinks to 0.1 and hides its
// crosshair; taken out it is 1 and shows the crosshair unless it has fired.
// It may not be swapped away.
// The computer player (DynamiteWeaponAI.cpp): targets are hit through the
// weapon base's step machines (without the quick target check), opponents
// through the divider; disposing of it, an emergency and destroying the own
// blocks throw it at full charge high up.
//
// Kept as designed: a dynamite never aimed has no throw direction, so its
// self-throw drops the stick at rest from the muzzle; without a power bar
// the throw speed is 0.
#pragma once

#include <cstdint>

#include "entities/ParticleParams.h"
#include "weapons/ThrownWeapon.h"

class DynamiteMissile;

class DynamiteWeapon : public ThrownWeapon {
 public:
  static constexpr int kTypeId = 1307;
  static constexpr uint32_t kSprite = 0x1040084;  // "Graphs\dynamite.zuv"
  static constexpr float kFuseSeconds = 5.0f;
  static constexpr float kPutAwayScale = 0.1f;
  static constexpr int kSparkPeriodMs = 100;

  // The spark record, a crosshair and a power bar, the burning sprite, one
  // use, a 5 s fuse and its sound.
  DynamiteWeapon();
  // Stops a fuse sound it still holds.
  ~DynamiteWeapon() override;

  // The base update, the fuse, the self-throw, the "Burn" animation and the
  // sparks.
  void Update(int ms) override;
  const char* GetName() override;
  // Aiming becomes charging without looking at the crosshair; then the
  // base's charge.
  void StartCharging() override;
  // The throw: one missile at the muzzle (its coordinates are not used),
  // then EndThrow.
  void Launch(float x, float y, float z) override;
  bool CanSwap() override;
  bool HandleAIInstruction(PlayerTask& player) override;
  void PutAway() override;
  void TakeOut() override;
  // The fuse left, which bounds the holder's throw delay.
  float GetRemainingFuse() override;

  float GetFuseSeconds() const { return m_fuseSeconds; }
  int GetFuseSound() const { return m_fuseSound; }
  DynamiteMissile* GetMissile() const;
  const ParticleParams& GetSparkParams() const { return m_sparkParams; }

 private:
  float m_fuseSeconds = kFuseSeconds;
  int32_t m_burnAnimation = -1;
  int32_t m_fuseSound = 0;
  int32_t m_sparkCountdownMs = kSparkPeriodMs;
  ParticleParams m_sparkParams;
};

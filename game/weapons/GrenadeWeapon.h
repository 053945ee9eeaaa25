// The grenade (entity types 1305 and 1639-1643, "Grenade Weapon"): a thrown
// weapon (ThrownWeapon) with two grenades. The character aims it, charges
// its power bar and throws; the throw makes a GrenadeMissile at the
// holder's throw position, which the holder records as its missile in
// flight (MSG_ADD_MISSILE, 21111) and which the player can set off in
// flight with a second press of fire. When the grenade has gone off it
// tells the weapon (OnMissileDone): the holder forgets the missile
// (MSG_REMOVE_MISSILE, 21112), the weapon finishes and its holder is told to
// stow it (MSG_STOW_WEAPON, 21120).
//
// Type 1305 takes its colour from its holder (the weapon list's); 1639-1643
// are red, green, purple, orange and yellow, coloured by the factory. It has
// no sprite until the first SetColour, which makes the grenade model of that
// colour (the weight model outside 1-5) at scale 1.5; later colours change
// the crosshair only. Its shape meets nothing.
//
// Put away in the hand (PutAway, by the holder while a thrown grenade
// flies) it shrinks to 0.1 and hides its crosshair; taken out it is 1.5 and
// shows the crosshair unless it has fired.
// The computer player (GrenadeWeaponAI.cpp) throws it straight up at full
// charge for any step and sets it off in flight with a second press.
//
// Change from the plain design: a grenade weapon deleted while its grenade
// flies first cuts the grenade's link to itself, then tells the holder the
// grenade is gone (MSG_REMOVE_MISSILE, so its count of missiles in flight
// still falls) and sets the grenade off; the plain design set it off first,
// and the grenade's notice then reached the weapon being deleted.
#pragma once

#include "weapons/ThrownWeapon.h"

class GrenadeMissile;

class GrenadeWeapon : public ThrownWeapon {
 public:
  static constexpr int kTypeId = 1305;
  static constexpr float kSpriteScale = 1.5f;
  static constexpr float kPutAwayScale = 0.1f;

  // A crosshair and a power bar; two grenades; no sprite yet; no contacts.
  GrenadeWeapon();
  // A grenade still in flight is let go (see above) and set off.
  ~GrenadeWeapon() override;

  const char* GetName() override;
  // The base's charge; then, with a grenade of this weapon in flight after
  // a throw, that grenade goes off.
  void StartCharging() override;
  // The throw: a grenade at the point (one at a time), then EndThrow.
  void Launch(float x, float y, float z) override;
  // The first call makes the sprite of the colour.
  void SetColour(int colour) override;
  bool CanSwap() override;
  bool HandleAIInstruction(PlayerTask& player) override;
  void PutAway() override;
  void TakeOut() override;

  // The grenade went off: see above.
  void OnMissileDone(GrenadeMissile* missile);
  GrenadeMissile* GetGrenade() const;
};

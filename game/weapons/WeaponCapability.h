// How good a weapon is for each purpose of the computer player's decisions
// (six ratings, 0 to about 1), and the three weapons of a player that the
// decisions weigh: the held one, the next one of the weapon list and the
// one on top of the weapon stack.
//
// Fill rates a weapon type with its class's six rating functions (one row
// per weapon class in ComputerPlayerWeaponRatings.cpp): constants for most,
// and for the bazooka's attack and the utilities' utility a value computed
// from the game (the divider, the boat's health, the sea life, the bonus
// modes, the weather, ...) for the rated player.
//
// Change from the plain design: a type without a rating row (the phone call
// 1529, an unknown id) rates all six 0; the plain design left the record as
// it was, so a held phone kept the previous weapon's ratings.
#pragma once

#include <cstdint>

class ComputerPlayerState;
class PlayerTask;

struct WeaponCapability {
  float attack = 0.0f;          // Attack Opponent
  float createCombos = 0.0f;    // Create Combos
  float triggerCombos = 0.0f;   // Trigger Combos
  float throughDivider = 0.0f;  // Destroy Stars and Destroy Crates
  float destroyBlocks = 0.0f;   // Destroy My Blocks
  float utility = 0.0f;         // Activate Utility

  // The six ratings of the weapon type for the player (type 0 or a type
  // without ratings: all 0). The analyst is the computer player that rates:
  // the analysis queries a rating needs run through it (for the player's
  // half and bounds).
  void Fill(int typeId, PlayerTask& player, ComputerPlayerState& analyst);
  bool operator==(const WeaponCapability&) const = default;
};

// One player's weapons as the last refresh found them.
struct WeaponSlots {
  static constexpr int kHeld = 0;
  static constexpr int kNext = 1;
  static constexpr int kStacked = 2;
  static constexpr int kSlots = 3;

  // Entity type id (0: empty) and value (the colour 1-5 of a coloured
  // weapon) of the held, next and stacked weapon.
  int32_t type[kSlots] = {0, 0, 0};
  int32_t value[kSlots] = {0, 0, 0};
  // The held weapon's IsStorable answer.
  uint8_t heldStorable = 0;
  WeaponCapability capability[kSlots];
};

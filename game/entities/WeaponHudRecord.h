// The data of MSG_HUD_WEAPON_UPDATE (25120): what a character's weapon
// panel on the HUD shows. The character fills it and sends it when one of
// the three weapons changed; the HUD task hands it to the panel of the
// record's player index. Eight int32 in this order.
#pragma once

#include <cstdint>

struct WeaponHudRecord {
  int32_t side = 0;
  // 1 when the held weapon changed other than by a swap.
  int32_t changed = 0;
  // The top of the weapon stack (0, 0 when empty).
  int32_t stackedType = 0;
  int32_t stackedColour = 0;
  // The held weapon (0, 0 when none, fired or used up).
  int32_t heldType = 0;
  int32_t heldColour = 0;
  // The weapon list's entry at the character's list index.
  int32_t nextType = 0;
  int32_t nextColour = 0;

  bool operator==(const WeaponHudRecord&) const = default;
};
static_assert(sizeof(WeaponHudRecord) == 8 * 4);

// The pad layout chooser of a player (entity type 1534, "State Text"): an
// option chooser whose option is player 0's or player 1's scheme (game
// values 1000209 and 1000210). Applying a scheme stores it and writes the
// player's fire and swap bindings for the pad (scheme 0: fire button 6,
// swap 5; 1: fire 6, swap 3; 2: fire 3, swap 1), then asks the front end to
// refresh the pad rows (MSG_FE_REFRESH_MAPPER).
//
// Changes from the plain design:
// - SetPlayer keeps the player it has for players other than 0 and 1 (the
//   schemes and bindings exist only for those two).
#pragma once

#include <cstdint>

#include "frontend/StateText.h"

class ControlSchemeText : public StateText {
 public:
  static constexpr int kTypeId = 1534;
  static constexpr int kFirstScheme = 1000209;  // + player

  ControlSchemeText();
  ~ControlSchemeText() override;

  // The player (0 or 1); its stored scheme (0 when absent) is shown.
  void SetPlayer(int player);
  // Stores the scheme and writes the player's pad bindings of fire and
  // swap (nothing for schemes other than 0-2); posts MSG_FE_REFRESH_MAPPER.
  void ApplyScheme(int scheme);

  int GetPlayer() const { return m_player; }

  // The pad binding of the player for an action: its press message, stored
  // under the press id (press) and under the next id (release).
  static void WritePadBinding(int player, int pressMessage, int pressId, int button);

 private:
  int32_t m_player = 0;
};

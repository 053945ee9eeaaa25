// The vibration switch of a player (entity type 1535, "State Text"): an
// option chooser whose option is player 0's or player 1's vibration
// setting (game values 1000211 and 1000212, 0 off, 1 on).
//
// Changes from the plain design:
// - SetPlayer keeps the player it has for players other than 0 and 1 (the
//   settings exist only for those two).
#pragma once

#include <cstdint>

#include "frontend/StateText.h"

class VibrationText : public StateText {
 public:
  static constexpr int kTypeId = 1535;
  static constexpr int kFirstSetting = 1000211;  // + player

  VibrationText();
  ~VibrationText() override;

  // The player (0 or 1); its stored setting (0 when absent) is shown.
  void SetPlayer(int player);
  // Stores 1 (on) or 0 and shows it.
  void SetVibration(bool on);

  int GetPlayer() const { return m_player; }

 private:
  int32_t m_player = 0;
};

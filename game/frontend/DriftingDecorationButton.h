// A cloud drifting across the back of the menus (entity type 1517,
// "Button"): one of (2, 3, 24)-(2, 3, 26) at scale 2.2, on a row between y
// 240 and 379 at z -290, moving right at 38 to 80 units a second (higher
// rows faster) with a gentle wave in y; past x 850 it comes back at -850 on
// its row. Its picture, row, start and speed come from three random numbers
// of the platform runtime, drawn in that order: a (row and speed), b
// (picture), d (start). It is active at once, vanishes as soon as it is
// told to leave, and stands still while the game is paused. The first one
// of the run puts the three pictures into render bin 1 without depth
// writing.
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class DriftingDecorationButton : public Button {
 public:
  static constexpr int kTypeId = 1517;
  static constexpr uint32_t kFirstPicture = 0x2030018;  // (2, 3, 24)
  static constexpr float kScale = 2.2f;
  static constexpr float kWrapX = 850.0f;

  DriftingDecorationButton();
  ~DriftingDecorationButton() override;

  // Leaving: not alive. Otherwise drifts and wraps; the picture follows.
  void Update(int ms) override;
  // Nothing: it stands still while the game is paused.
  void PausedUpdate(int ms) override;
};

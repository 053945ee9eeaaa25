// The frame behind the menus' items (entity type 1505, "Background
// Button"): a Button showing (1, 3, 1) at scale 5.9. It arrives as a
// Button; when it leaves it rises (24 units a second faster each second, but
// at least 6 units a frame) and is released once above y 700, without
// MSG_BUTTON_GONE (it is not one of a screen's counted widgets). The first
// one of the run puts (1, 3, 1) into render bin 29.
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class BackgroundButton : public Button {
 public:
  static constexpr int kTypeId = 1505;
  static constexpr uint32_t kFrame = 0x1030001;  // (1, 3, 1)
  static constexpr int kFrameBin = 29;
  static constexpr float kScale = 5.9f;
  static constexpr float kSlowestRise = 6.0f;

  BackgroundButton();
  ~BackgroundButton() override;

  const char* GetName() override;
  // After the leave delay: rises; released above y 700.
  void UpdateLeaving(int ms) override;
  // Clears the alive flag.
  void Release() override;

  // Value and scale back to 5.9.
  void ResetScale();
};

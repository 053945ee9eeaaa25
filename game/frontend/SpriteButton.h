// The divider between the two teams (entity type 1522, "Button"): a Button
// showing "Images\teamdiv.tga" (0x203000D, render bin 30) that fades out
// over its 400 ms leave delay instead of flying off, then posts
// MSG_BUTTON_GONE and releases itself.
//
// Changes from the plain design:
// - A leave delay set above 400 ms keeps the sprite opaque until 400 ms
//   are left (the alpha is capped at 255 instead of wrapping round).
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class SpriteButton : public Button {
 public:
  static constexpr int kTypeId = 1522;
  static constexpr uint32_t kSprite = 0x203000D;  // "Images\teamdiv.tga"
  static constexpr int kSpriteBin = 30;
  static constexpr int kFadeMs = 400;

  SpriteButton();
  ~SpriteButton() override;

  // The leave delay counts down with the sprite's alpha (remaining x 255 /
  // 400); below 0 it posts MSG_BUTTON_GONE and releases.
  void UpdateLeaving(int ms) override;
};

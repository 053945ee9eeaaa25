// A button whose picture turns slowly about z (entity type 1526): the
// rays behind a match's winner. It turns 0.01 a frame, whatever the frame
// time, and leaves at once when the screen changes (MSG_BUTTON_GONE, then
// released).
//
// Changes from the plain design:
// - A second SetSprite deletes the picture before it instead of leaving it
//   behind.
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class SpinningButton : public Button {
 public:
  static constexpr int kTypeId = 1526;
  static constexpr float kSpinPerFrame = 0.01f;

  SpinningButton();
  ~SpinningButton() override;

  // Button::Update; with a picture, the spin angle grows by 0.01 and the
  // picture takes the rotation (0, 0, angle).
  void Update(int ms) override;
  // Posts MSG_BUTTON_GONE with this button and releases it.
  void UpdateLeaving(int ms) override;

  // Render bin 1 for the resource, the picture from it, scale (1.5, 1.5,
  // 1.5), the angle back to 0.
  void SetSprite(uint32_t resourceId);

  float GetSpinAngle() const { return m_spinAngle; }

 private:
  float m_spinAngle = 0.0f;
};

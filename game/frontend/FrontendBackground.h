// The full-screen picture behind the menus (entity type 1500, "Frontend
// Background"): a Button that shows a picture at (0, 0, -300), scaled to
// fill the screen, and never moves. It counts as arrived (state 2) 1000 ms
// after its arrive delay has run out, and goes at once when it leaves,
// without MSG_BUTTON_GONE (it is not one of a screen's counted widgets).
//
// Changes from the plain design:
// - SetPicture on a background that shows one replaces it (the old
//   instance is deleted, not lost).
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class FrontendBackground : public Button {
 public:
  static constexpr int kTypeId = 1500;
  static constexpr int kSettleMs = 1000;

  FrontendBackground();
  ~FrontendBackground() override;

  // The instance takes the position and scale, then the state's update.
  void Update(int ms) override;
  const char* GetName() override;
  // The arrive delay runs down; 1000 ms past 0 the state becomes 2.
  void UpdateArriving(int ms) override;
  // Releases at once.
  void UpdateLeaving(int ms) override;
  // Clears the alive flag (the instance goes with the entity).
  void Release() override;

  // Shows the picture (a new instance) at (0, 0, -300) with scale
  // (6.65, 3.36, 1.4).
  void SetPicture(uint32_t resource);
};

// The trophy of a completed route (entity type 1525, "Button"): a Button
// showing the cup model ((1, 3, 70), render bin 39). Once its start delay
// has passed it plays the clip "cup_a"; each time the graphics manager
// reports the clip playing as finished, it plays "cup_b" (clips play once
// and end, so "cup_b" follows itself for as long as the cup is shown).
//
// Changes from the plain design:
// - A clip the model lacks leaves no animation to wait for: the cup stops
//   there instead of asking after a clip that never played every frame.
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class CupButton : public Button {
 public:
  static constexpr int kTypeId = 1525;
  static constexpr uint32_t kCup = 0x1030046;  // (1, 3, 70)
  static constexpr int kCupBin = 39;

  CupButton();
  ~CupButton() override;

  // Button::Update, then the clips.
  void Update(int ms) override;

  void SetStartDelay(int ms) { m_startDelay = ms; }
  int32_t GetPhase() const { return m_phase; }
  int32_t GetAnimation() const { return m_animation; }

 private:
  void Play(const char* clip);

  int32_t m_animation = -1;
  int32_t m_startDelay = 0;
  int32_t m_elapsed = 0;
  int32_t m_phase = 0;
};

// The title logo (entity type 1506, "Logo"): two halves side by side
// ((2, 3, 17) left, the Button's own instance, and (2, 3, 18) right, 127.5
// units either side of the position), optionally wobbling about z
// (0.2 x sin over 2 s). The first logo of the run to become active unblocks
// the menus (MSG_FE_UNBLOCK_INPUT), and so does every logo that starts
// leaving. It leaves by sliding away from the centre in y, 22 units a
// second faster each second, and reports MSG_BUTTON_GONE beyond |y| 550.
// The first logo of the run puts both halves into render bin 41 without
// depth writing.
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class Logo : public Button {
 public:
  static constexpr int kTypeId = 1506;
  static constexpr uint32_t kLeftHalf = 0x2030011;   // (2, 3, 17)
  static constexpr uint32_t kRightHalf = 0x2030012;  // (2, 3, 18)
  static constexpr int kHalfBin = 41;
  static constexpr float kHalfOffset = 127.5f;
  static constexpr int kWobbleMs = 2000;

  // Both halves at (0, 550, 0); value 0.9.
  Logo();
  // Deletes the right half.
  ~Logo() override;

  // Button::Update; the first activity of the run unblocks; the wobble;
  // the halves follow.
  void Update(int ms) override;
  const char* GetName() override;
  // Unblocks the menus, stops, then Button::StartLeaving.
  void StartLeaving() override;
  // After the leave delay: away from the centre in y; beyond |y| 550
  // MSG_BUTTON_GONE and Release.
  void UpdateLeaving(int ms) override;
  // Clears the alive flag and deletes the right half.
  void Release() override;

  void SetWobble(bool wobble) { m_wobble = wobble; }
  int32_t GetRightHalf() const { return m_rightHalf; }
  int32_t GetWobbleTime() const { return m_wobbleTime; }

 private:
  void DeleteRightHalf();

  int32_t m_rightHalf = -1;
  bool m_wobble = false;
  int32_t m_wobbleTime = 0;
};

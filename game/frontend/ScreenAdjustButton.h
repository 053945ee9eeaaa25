// The screen-position setting (entity type 1156): a picture of a
// television ("Images\move_tv.tga") with four arrows around it and a hint
// ("- " and game text 3000026 beside a controller-button picture) that
// fades in while the player adjusts.
//
// Fire toggles adjusting; 17121 puts both offsets back to 0. While
// adjusting, the direction presses and releases set and clear held
// directions (1 left, 2 right, 4 up, 8 down) that move the offsets by one
// every other update: up adds to y, down takes from y, left adds to x,
// right takes from x. Not adjusting, input goes to the Button's handling
// (the focus moves to a neighbour). The offsets are kept within -31..31 in
// game values 1000207 (x) and 1000208 (y) and applied by moving the picture
// by (-x, -y) (GameApp::SetScreenOffset); every new button applies the
// stored ones.
//
// The held directions are cleared in every update in which the Input Task
// reports no button held, and its held-button query always answers no: so
// only fire, the reset and leaving change anything, and since
// SetScreenOffset moves nothing with the Direct3D screen, the offsets are
// stored and passed on but the picture does not move.
//
// Motion: with the focus and adjusting, the arrows swing (50 + 15 x
// sin(phase), the phase running between 0 and 1 at 0.002 a ms) and the
// picture rests; with the focus and not adjusting, the picture pulses
// (scale 1 + 0.2 x sin(phase)) and the arrows rest; without the focus both
// rest (their phases fall back to 0).
//
// Changes from the plain design:
// - The hint text is an EntityRef: a text the world deleted is not touched.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TextEntity;

class ScreenAdjustButton : public Button {
 public:
  static constexpr int kTypeId = 1156;
  static constexpr uint32_t kPicture = 0x2030065;     // "Images\move_tv.tga"
  static constexpr uint32_t kHintMarker = 0x2030067;  // "Images\psx_btns.tga"
  static constexpr uint32_t kArrow = 0x203000E;       // "Images\arrows.tga"
  static constexpr int kPictureBin = 41;
  static constexpr int kGameValueOffsetX = 1000207;
  static constexpr int kGameValueOffsetY = 1000208;
  static constexpr int kGameValueHint = 3000026;
  static constexpr int kLargestOffset = 31;
  enum Arrow : int { kArrowLeft = 0, kArrowUp = 1, kArrowRight = 2, kArrowDown = 3 };
  enum Held : int32_t { kHeldLeft = 1, kHeldRight = 2, kHeldUp = 4, kHeldDown = 8 };

  // The picture, the arrows, the stored offsets applied, the hint text and
  // its marker (both transparent until adjusting).
  ScreenAdjustButton();
  // Deletes what Release has not.
  ~ScreenAdjustButton() override;

  void Update(int ms) override;
  Button* HandleInput(Message* message) override;
  // Deletes the picture and the arrows, kills the hint text, deletes the
  // marker, clears the alive flag.
  void Release() override;

  // Both offsets 0, applied.
  void ResetOffset();

  bool IsAdjusting() const { return m_adjusting; }
  int32_t GetHeld() const { return m_held; }
  int32_t GetOffsetX() const { return m_offsetX; }
  int32_t GetOffsetY() const { return m_offsetY; }
  int32_t GetHintAlpha() const { return m_hintAlpha; }
  int32_t GetArrow(int i) const { return m_arrows[i]; }
  int32_t GetHintMarker() const { return m_hintMarker; }
  TextEntity* GetHintText() const;

 private:
  // Clamps both offsets, stores them and moves the picture.
  void ApplyOffsets();
  void SetHintAlpha(int32_t alpha);
  // The arrows' distance from the middle.
  float SwingArrows(int ms);
  float RelaxArrows(int ms);
  void PulsePicture(int ms);
  void RelaxPicture(int ms);
  void SetPictureScale();
  void DeleteParts();

  bool m_adjusting = false;
  int32_t m_hintMarker = -1;
  EntityRef m_hintText;
  int32_t m_hintAlpha = 0;
  int32_t m_held = 0;
  uint32_t m_frameCounter = 0;
  int32_t m_arrows[4] = {-1, -1, -1, -1};
  float m_arrowPhase = 0.0f;
  bool m_arrowPhaseRising = false;
  bool m_picturePhaseRising = false;
  float m_picturePhase = 0.0f;
  int32_t m_offsetX = 0;
  int32_t m_offsetY = 0;
};

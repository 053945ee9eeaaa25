// A face with two coloured markers beside it (entity type 1532, named
// "Button"): the face (2, 3, 65) is the button's picture, the markers are
// frames 1 and 0 of (2, 3, 14) in red (255, 10, 40), 75 units to the right
// of the face, 35 below and 35 above. All three are drawn in render bin 35.
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class TwoSpriteButton : public Button {
 public:
  static constexpr int kTypeId = 1532;
  static constexpr uint32_t kFace = 0x02030041;    // (2, 3, 65)
  static constexpr uint32_t kMarker = 0x0203000E;  // (2, 3, 14)
  static constexpr int kBin = 35;
  static constexpr float kMarkerDx = 75.0f;
  static constexpr float kMarkerDy = 35.0f;

  TwoSpriteButton();
  // Deletes the markers.
  ~TwoSpriteButton() override;

  // The Button's update; the markers follow the face.
  void Update(int ms) override;
  // The Button's release, then the markers go.
  void Release() override;

  int32_t GetMarker(int which) const { return m_markers[which]; }

 private:
  void DeleteMarkers();

  int32_t m_markers[2] = {-1, -1};
};

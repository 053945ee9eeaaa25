// A marker sailing across the campaign map (entity type 1521, "Button"):
// one of three pictures ((2, 3, 8), (2, 3, 9), (2, 3, 10) by kind) moving
// right at its own speed (30, 20 or 36 units a second) on its own line,
// bobbing in y and stretching a little as it goes, coming back at x -380
// once past 380. It leaves at once when the screen changes
// (MSG_BUTTON_GONE, not alive).
//
// Changes from the plain design:
// - SetKind on a marker that shows a picture replaces it (the old instance
//   is deleted, not lost).
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class MapMarker : public Button {
 public:
  static constexpr int kTypeId = 1521;
  static constexpr float kWrapX = 380.0f;

  MapMarker();
  ~MapMarker() override;

  // Replaces the Button's: sails and wraps; the picture follows.
  void Update(int ms) override;
  // Not alive, MSG_BUTTON_GONE, the picture deleted.
  void StartLeaving() override;

  // The picture, start and speed of the kind (0, 1, anything else).
  void SetKind(int kind);
};

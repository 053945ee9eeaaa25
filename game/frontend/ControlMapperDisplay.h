// The console-pad variant of a control-mapper row (entity type 1158): the
// row plus a picture of the pad ((2, 3, 103), render bin 41) and a third
// text (text 3100201, 44 units right of the row). It shows the display
// player's press binding by its button number: the shoulder buttons 0-3 as
// the texts "L2", "R2", "L1", "R1" (the pad picture hidden), the face
// buttons 4-7 as frames 1, 3, 0, 2 of the pad picture (the key text
// hidden); any other number shows the picture as it was and hides the key
// text.
//
// Changes from the plain design:
// - SetPlayer keeps the display player it has for players other than 0
//   and 1 (the bindings exist only for those two).
// - The third text is an EntityRef: a text the world already deleted (a
//   purge) is not touched.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/ControlMapperButton.h"

class ControlMapperDisplay : public ControlMapperButton {
 public:
  static constexpr int kTypeId = 1158;
  static constexpr uint32_t kPadPicture = 0x2030067;  // (2, 3, 103)
  static constexpr int kPadBin = 41;
  static constexpr int kHintText = 3100201;

  // The row with the pad picture.
  ControlMapperDisplay();
  // Kills the third text.
  ~ControlMapperDisplay() override;

  // The row's update; the third text follows.
  void Update(int ms) override;
  // The third text goes, then the row's Release.
  void Release() override;
  // The display player (0 or 1), then SetControl with the current action.
  void SetPlayer(int player) override;
  // The row's SetControl; the third text (made the first time); then the
  // pad display of the display player's binding.
  void SetControl(int pressMessage) override;

  // SetControl with the current action.
  void Refresh();

  int GetDisplayPlayer() const { return m_displayPlayer; }
  TextEntity* GetHintText() const;

 private:
  void ShowPad();

  int32_t m_displayPlayer = 0;
  EntityRef m_hint;
};

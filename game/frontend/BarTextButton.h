// The " VS" item of the game-type screen (entity type 1667, "Text Button"):
// a text button whose caption " VS" (bar centred, first font) stands
// between two player pictures ("Images\cpuboy.tga", 0x203000C; the left
// shows frame 0, the right frame 0 or 1 as the screen chooses). Each update
// the pictures stand 50 x pulse scale left and right of the button (1
// nearer the viewer), bobbing with the caption, tilted by
// (pulse - 0.8) x 2.4 - 0.3 outwards, at 0.8 x the pulse scale.
//
// The first one of the run puts 0x203000F into render bin 31, 0x203000C and
// 0x203000E into 41 and 0x2030010 into 32.
#pragma once

#include <cstdint>

#include "frontend/TextButton.h"

class BarTextButton : public TextButton {
 public:
  static constexpr int kTypeId = 1667;
  static constexpr uint32_t kPicture = 0x203000C;  // "Images\cpuboy.tga"
  static constexpr float kPictureScale = 0.8f;

  // The text button with " VS" and the two pictures.
  BarTextButton();
  // Deletes the pictures.
  ~BarTextButton() override;

  // TextButton::Update, then the pictures.
  void Update(int ms) override;
  // Deletes its own sprite and the pictures, then TextButton::Release.
  void Release() override;

  // The right picture shows frame 0 or frame 1.
  void UseFirstFrame();
  void UseSecondFrame();

  int32_t GetLeftPicture() const { return m_left; }
  int32_t GetRightPicture() const { return m_right; }

 private:
  void DeletePictures();

  int32_t m_left = -1;
  int32_t m_right = -1;
};

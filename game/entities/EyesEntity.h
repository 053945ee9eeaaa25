// A pair of eyes in the dark (entity type 1142, "Eyes"): while the solar
// eclipse darkens the sea they stand in for a character and its boat (which
// the Player Task hides meanwhile), 30 above the player's boat, looking the
// way it moved since the last frame and blinking for 200 ms at random (1 %
// a frame). No collision.
//
// Start hides the side's player (MSG_HIDE_PLAYER); Stop shows it again
// (MSG_SHOW_PLAYER) and ends the eyes.
//
// Change from the plain design: when no Player Task answers the position
// query, the eyes stay where they are (the design read an unwritten
// buffer).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class EyesEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1142;
  static constexpr uint32_t kSprite = 0x204001F;
  static constexpr int kRenderBin = 30;
  // Sprite frames.
  static constexpr int kFrameAhead = 0;
  static constexpr int kFrameClosed = 1;
  static constexpr int kFrameLeft = 2;
  static constexpr int kFrameRight = 3;

  // Open, not started; the first construction of the program's run sets the
  // sprite's render bin.
  EyesEntity();
  ~EyesEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  void Start(int side);
  void Stop();

  int GetSide() const { return m_side; }
  bool IsOpen() const { return m_open != 0; }
  uint32_t GetBlinkTime() const { return m_blinkTime; }

  // Program start: the next construction sets the sprite up again.
  static void ResetStatics() { c_spriteSetUp = false; }

 private:
  int32_t m_side = 0;
  uint8_t m_open = 1;
  uint32_t m_blinkTime = 0;

  static bool c_spriteSetUp;
};

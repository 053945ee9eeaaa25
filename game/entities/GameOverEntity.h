// The game-over text (entity type 1601, "Game Over"): the game value
// 3000048 (the current language's game-over words) centred at (0, 0, 30),
// growing by 1.5 of its size a second up to the largest size that fits the
// screen, and going from its start colours to its peak colours in its
// first second, holding them and going back to them in its last. After
// 6 s it removes itself and ends the game: it posts MSG_END_OF_GAME_CLEANUP
// and the front end's screen by game type (15005 the title after a debug
// game, 15020 the high-score entry after a tournament, 15060 the map after
// any other).
// Its construction posts the end-of-round music (16013). The Game Logic
// Task shows it at the end of a tournament. It never collides.
//
// The text is an entity of its own (TextEntity 1124) that the display
// kills when its alive flag is cleared.
//
// Changes from the plain design:
// - The words stop growing at the size at which their ink, outline and
//   all, leaves 40 units of the play field (a sixteenth of the screen's
//   width, 50 pixels of 800) clear at each side of the screen as seen from
//   the camera, for the words of every language: grown to 10 times their
//   size the words ran off the screen after a second (the French as soon
//   as they could be seen).
// - The colours reach their peak in the first second, hold it and go back
//   to the start in the last second, instead of peaking only at 3 s: the
//   words were translucent for most of their life (1.67:1 on the sea).
// - The outline's peak is an opaque dark red (150, 30, 40, 255) instead of
//   a light red at half opacity (255, 100, 100, 128), so that the peak
//   fill reads on it at 6.7:1 over whatever lies behind (on the light red
//   it read at 2.3:1 at best).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class TextEntity;

class GameOverEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1601;
  static constexpr int kTextValue = 3000048;
  static constexpr int kShowMs = 6000;
  static constexpr uint8_t kFillStart[4] = {25, 255, 25, 1};
  static constexpr uint8_t kFillPeak[4] = {255, 220, 255, 255};
  static constexpr uint8_t kOutlineStart[4] = {0, 0, 0, 0};
  static constexpr uint8_t kOutlinePeak[4] = {150, 30, 40, 255};
  // How long the colours take to reach their peak and to go back.
  static constexpr int kFadeMs = 1000;
  // The screen's width and the room kept clear at each side, in text
  // units of the play field (z = 0).
  static constexpr float kScreenWidth = 640.0f;
  static constexpr float kSideMargin = 40.0f;

  GameOverEntity();
  void Update(int ms) override;
  const char* GetName() override;
  // Clearing the flag kills the text too.
  uint8_t SetAlive(bool alive) override;

  TextEntity* GetText() const;
  int GetTimeLeft() const { return m_timeLeft; }
  // The scale the text is shown at: the grown scale, at most the largest.
  float GetTextScale() const;
  // The largest scale at which the words fit the screen with its margins.
  float GetLargestScale() const { return m_largestScale; }

 private:
  EntityRef m_text;
  int m_timeLeft = kShowMs;
  float m_textScale = 1.0f;
  float m_largestScale = 1.0f;
};

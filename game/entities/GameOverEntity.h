// The game-over text (entity type 1601, "Game Over"): the game value
// 3000048 (the current language's game-over words) centred at (0, 0, 30),
// growing by 1.5 of its size a second and pulsing from its start colours
// to its peak colours at 3 s and back by 6 s. Then it removes itself and
// ends the game: it posts MSG_END_OF_GAME_CLEANUP and the front end's
// screen by game type (15005 the title after a debug game, 15020 the
// high-score entry after a tournament, 15060 the map after any other).
// Its construction posts the end-of-round music (16013). The Game Logic
// Task shows it at the end of a tournament. It never collides.
//
// The text is an entity of its own (TextEntity 1124) that the display
// kills when its alive flag is cleared.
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
  static constexpr uint8_t kOutlinePeak[4] = {255, 100, 100, 128};

  GameOverEntity();
  void Update(int ms) override;
  const char* GetName() override;
  // Clearing the flag kills the text too.
  uint8_t SetAlive(bool alive) override;

  TextEntity* GetText() const;
  int GetTimeLeft() const { return m_timeLeft; }
  float GetTextScale() const { return m_textScale; }

 private:
  EntityRef m_text;
  int m_timeLeft = kShowMs;
  float m_textScale = 1.0f;
};

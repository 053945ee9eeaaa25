// One character of the character-select grid (entity type 1511), on which
// every player taking part moves a cursor of their own: the front end
// routes each player's input (its param is the player, 0-3) to the widget
// that player rests on. A character is shown by its tag marker (frame of
// the strip (2, 3, 22), or the single sprite (2, 3, 42) above index 7) in
// a ring of the tag colour; an overlay per player shows who rests on it:
// one player's steadily, several players' in turn every 0.25 s, and the
// free overlay (1, 3, 27) while nobody does.
//
// SetCharacter gives the select message and the character type (1201-
// 1209); the character is available while it is unlocked (bit type - 1200
// of game value 7000014), else its marker is black with the lock (frame 8
// of the strip) over it. Select posts the
// select message with the player and stores the type in game value
// 5000021 + player ("MenuSelect"); an unavailable character gives
// "MenuDuff" and keeps the cursor. A direction moves the player's cursor to
// the neighbour that way, disabled or not ("MenuMove"). Gaining a player's
// cursor sends MSG_FE_SET_PLAYER_TAG with the player and the character
// number, so that the player's name tag shows the character.
//
// Leaving, the buttons drop off the screen after their leave delay (32
// units a second faster every second) and post MSG_BUTTON_GONE beyond y
// 300 or -300. The first one of the run sets its sprites' render bins.
//
// Changes from the plain design:
// - Players outside 0-3 are ignored: their input gives the button itself
//   and their focus changes nothing (the plain design indexes its four
//   players' flags and game value 5000021 + player with them).
// - A character type outside 1200-1231 is never available (the bit test
//   would shift past the value).
// - The sprites are deleted when the button goes also when it was never
//   released (a purge).
// - A locked character shows a lock over its black marker (the plain design
//   showed the black marker alone, which tells a player nothing).
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class CharacterSelectButton : public Button {
 public:
  static constexpr int kTypeId = 1511;
  static constexpr uint32_t kFreeOverlay = 0x0103001B;    // (1, 3, 27)
  static constexpr uint32_t kFirstOverlay = 0x0103001C;   // (1, 3, 28) + player
  static constexpr uint32_t kRing = 0x02030020;           // (2, 3, 32)
  static constexpr float kOverlayScale = 3.98f;
  static constexpr float kRingScale = 1.5f;
  static constexpr float kMarkerScale = 1.3f;
  // The strip's frame that shows a lock, and how much nearer than the
  // marker it is drawn.
  static constexpr int kLockFrame = 8;
  static constexpr float kLockNearer = 1.0f;
  static constexpr float kCycleSeconds = 0.25f;
  static constexpr int kGameValueUnlocked = 7000014;
  static constexpr int kGameValueCharacterType = 5000021;  // + player
  static constexpr int kFirstCharacterType = 1200;
  static constexpr float kFallAcceleration = 32.0f;
  static constexpr float kGoneBeyondY = 300.0f;

  CharacterSelectButton();
  // Deletes what the button still has.
  ~CharacterSelectButton() override;

  // The Button's update; the overlays of the players resting on it take
  // turns; overlays and ring follow the button.
  void Update(int ms) override;
  Button* HandleInput(Message* message) override;
  // The player's cursor arrives (or leaves); arriving tells the front end
  // the player's character number.
  void SetFocus(bool focused, int player = 0) override;
  // Falls off the screen after the leave delay.
  void UpdateLeaving(int ms) override;
  // Deletes its sprites; not alive.
  void Release() override;

  // Its own virtual operation, after the Button's.
  // The select message and the character type (its parameter).
  virtual void SetCharacter(int selectMessage, int characterType);

  // The marker of the tag index (0-7 the strip's frames, above 7 the single
  // sprite); the ring in its tag colour.
  void SetTagIndex(int tagIndex);

  bool IsJoined(int player) const { return player >= 0 && player < 4 && m_joined[player]; }
  int GetShownPlayer() const { return m_shownPlayer; }
  int32_t GetCharacterNumber() const { return m_characterNumber; }
  bool IsAvailable() const { return m_available; }
  int32_t GetOverlay(int player) const { return m_overlays[player]; }
  int32_t GetFreeOverlay() const { return m_freeOverlay; }
  int32_t GetRing() const { return m_ring; }
  int32_t GetLock() const { return m_lock; }

 private:
  static bool IsPlayer(int player) { return player >= 0 && player < 4; }
  void DeleteSprites();

  uint8_t m_joined[4] = {0, 0, 0, 0};
  int32_t m_overlays[4] = {-1, -1, -1, -1};
  int32_t m_freeOverlay = -1;
  float m_cycleTimer = 0.0f;
  uint8_t m_shownPlayer = 0;
  int32_t m_ring = -1;
  int32_t m_lock = -1;
  int32_t m_characterNumber = 0;
  bool m_available = false;
};

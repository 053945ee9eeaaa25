// A set piece for showing models and animations (entity type 1112,
// "DummyCB"). The program constant kSetPieceTheme (13) chooses what it
// shows; the factory builds that theme, and no code of the game requests
// the type. Theme 13 shows the "WipeIn" model at scale 50 and replays its
// clip whenever it has ended, for as long as it lives.
//
// The other themes, which the constant does not select:
//   0, 1  a fish model at (-100, -200, 0) that plays "Fish_Move" every
//         second (a second timer re-arms itself every 3 s);
//   2     no sprite; a burst of 100 particles every 10 s;
//   3     no sprite; a timer that only re-arms itself every second;
//   4     a character model (scale 0.1, turned a quarter about y) with an
//         empty node hung on its "CharHand" and a grenade icon kept there;
//         Up and Down step its "Move" clip's time, Right and Left its scale,
//         by 0.01 a frame;
//   5     a sprite at scale 0.5, mirrored in x while Space is held;
//   6     a model whose colour fades from one stored colour to the next,
//         each fade 5 s long, twenty fades in all;
//   7, 8, 11  a model looping one clip ("LTreeSource" at scale 2,
//         "Jellyfish_Move", "SinkPrep");
//   9     a sprite at scale 2 stepping through eight frames every 500 ms;
//   10    a model and a copy looping "Fishermans_Friend_Clip" (the copy at
//         half rate), with an icon hung on each one's "locator1" while
//         Space is held;
//   12    no sprite; its two clips are asked of the missing instance (the
//         manager logs that it has none).
// Keys are read through the Input Task (MSG_INPUT_GET_KEY_STATE).
//
// Three extra instances (the copy, nodes and icons above) are shared by all
// set pieces, program-wide; a set piece that goes deletes those that exist.
// It never collides.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

// The set piece the game shows.
constexpr int kSetPieceTheme = 13;

class DummyCBEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1112;
  static constexpr int kThemes = 14;
  static constexpr int kExtraSprites = 3;
  // Keys (DirectInput codes).
  static constexpr int kKeyUp = 200;
  static constexpr int kKeyDown = 208;
  static constexpr int kKeyLeft = 203;
  static constexpr int kKeyRight = 205;
  static constexpr int kKeySpace = 57;

  // Builds the theme's set-up (0-13; any other builds nothing).
  explicit DummyCBEntity(int theme = kSetPieceTheme);
  // Deletes the shared extra instances that exist and removes both timers.
  ~DummyCBEntity() override;
  void Update(int ms) override;
  const char* GetName() override;
  void OnTimer(int messageId) override;

  int GetTheme() const { return m_theme; }
  int32_t GetAnimationHandle() const { return m_animation; }
  int32_t GetTimer() const { return m_timer; }
  int32_t GetSecondTimer() const { return m_secondTimer; }
  int GetRemainingSteps() const { return m_remainingSteps; }
  static int32_t GetExtraSprite(int index) { return c_extraSprites[index]; }

  // Program start: no shared extra instances.
  static void ResetStatics();

 private:
  // Replays the theme's looping clip(s) that have ended.
  void Loop();
  // Arms the theme's timer(s) on the first update.
  void ArmTimers();
  bool KeyHeld(int key) const;
  void StepKeys();
  void HangIcons(bool held);
  void Fade(int ms);

  int m_theme;
  int32_t m_animation = -1;
  int32_t m_secondAnimation = -1;
  int32_t m_timer = -1;
  int32_t m_secondTimer = -1;
  int32_t m_remainingSteps = 20;
  bool m_firstUpdatePending = true;
  // Theme 4's clip time and scale, theme 6's time into its fade, theme 9's
  // frame.
  float m_clipTime = 0.0f;
  float m_modelScale = 0.1f;
  int m_fadeMs = 0;
  int m_frame = 0;

  static int32_t c_extraSprites[kExtraSprites];
};

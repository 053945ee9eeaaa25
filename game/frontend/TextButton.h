// A menu item with a caption on a bar (entity type 1133, "Text Button"): a
// Button that owns a MenuText (type 1125) and animates it. The base of the
// bar-and-pictures item, the option chooser, the team start button, the
// accept button of the control mapper and the dialogs' buttons.
//
// Every update the caption follows the button, bobbing 0.4 x sin(bob phase)
// in z (the phase grows 0.005 a millisecond), drawn at base scale x pulse
// scale (the Button's value field, 0.8 at rest) in the current colour.
// - With the focus it pulses: the pulse phase swings between 0 and 0.7 s,
//   the pulse scale follows (sin(a) + 1) x 0.15 + 0.8 from 0.8 to 1.1 and
//   back every 1.4 s, and the colour and outline move towards white and the
//   pulsed outline (161, 124, 76, 128) as the scale grows.
// - Without it the pulse relaxes towards 0.8 at rate 6 a second, the colour
//   and outline fading back with it, keeping the phase that matches the
//   look so that a new pulse starts from it.
// - A disabled button shows the disabled colours (203, 137, 66, 255 with
//   outline 128, 68, 29, 100) whatever its focus.
// Colour steps are per channel, each product truncated towards zero.
//
// The button owns its caption: Release kills it (the destructor too, when
// the button goes without a Release).
//
// Changes from the plain design:
// - The caption is kept as an EntityRef: one the world already deleted (a
//   purge) is not touched.
// - The bar can be tinted (SetBarTint; the plain design's bar is always
//   white), so that a caption in a player's colour reads on a dark bar.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class MenuText;

class TextButton : public Button {
 public:
  static constexpr int kTypeId = 1133;
  static constexpr uint8_t kNormalColour[4] = {255, 216, 129, 255};
  static constexpr uint8_t kFocusColour[4] = {255, 229, 172, 255};
  static constexpr uint8_t kDisabledColour[4] = {203, 137, 66, 255};
  static constexpr uint8_t kDisabledOutline[4] = {128, 68, 29, 100};
  static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
  static constexpr uint8_t kNormalOutline[4] = {0, 0, 0, 255};
  static constexpr uint8_t kPulsedOutline[4] = {161, 124, 76, 128};
  static constexpr float kRestingPulse = 0.8f;
  static constexpr float kLargestPhase = 0.7f;

  // The Button at (-500, 500, 400) and its caption there; pulse scale 0.8.
  TextButton();
  ~TextButton() override;

  // While alive: Button::Update, the pulse or its relaxing, the disabled
  // colours, the bob; the caption takes the position, colour and scale.
  void Update(int ms) override;
  const char* GetName() override;
  // Shows or hides the caption.
  void SetVisible(bool visible) override;
  // Kills the caption and clears the alive flag.
  void Release() override;
  // Button::SetFocus; the caption takes the focus or the normal colour.
  void SetFocus(bool focused, int index = 0) override;

  // The caption: its bar alignment, the text (letter spacing 1) in the
  // font, the button's position and rotation, the current colour, the
  // scale and the bar in its tint with the current colour's alpha. False
  // without a caption.
  bool SetText(const char* text, int barAlignment, int font);
  // The same with the text game value of the id; false (nothing changes)
  // when the id has no text.
  bool SetTextId(int textId, int barAlignment, int font);
  // The base scale; the caption is drawn at base x pulse.
  void SetBaseScale(float scale);
  // The bar's tint (red, green, blue; white, the start, shows the bar as
  // drawn), kept for later texts; the caption's bar takes it at once.
  void SetBarTint(const uint8_t* rgb);
  const uint8_t* GetBarTint() const { return m_barTint; }

  MenuText* GetText() const;
  float GetPulseScale() const { return m_value; }
  float GetPulsePhase() const { return m_pulsePhase; }
  float GetBobPhase() const { return m_bobPhase; }
  const uint8_t* GetCurrentColour() const { return m_currentColour; }
  // The bob phase, in radians (the screens stagger their buttons).
  void SetBobPhase(float phase) { m_bobPhase = phase; }

 protected:
  // The caption at base x pulse on every axis.
  float DrawnScale() const { return m_baseScale * m_value; }
  void Pulse(int ms);
  void Relax(int ms);

  EntityRef m_text;
  uint8_t m_normalColour[4];
  uint8_t m_focusColour[4];
  uint8_t m_currentColour[4];
  uint8_t m_barTint[3] = {255, 255, 255};
  bool m_pulseRising = false;
  float m_pulsePhase = 0.0f;
  float m_bobPhase = 0.0f;
};

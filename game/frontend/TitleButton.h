// A caption of the menus (entity type 1501, "Title Button"): one text
// entity (type 1124) that follows the button and flashes between two
// colours while the button has the focus. Screens use it for titles and as
// the label of a chooser or slider.
//
// Flash: the phase grows by the frame time in seconds; past 1 the text
// shows colour A and the phase starts again at 0; up to 0.5 it is
// A + t x (B - A) with t = 2 x phase, beyond it B + t x (A - B) with
// t = 2 x (phase - 0.5), per channel with each product truncated towards
// zero. Without the focus the flash stops where it is.
//
// The button owns its text: Release kills it (and so does the destructor
// when the button goes without a Release). Its removal is announced
// (MSG_ENTITY_REMOVED).
//
// Changes from the plain design:
// - The text is kept as an EntityRef: a text the world has already deleted
//   (a purge) is not touched.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TextEntity;

class TitleButton : public Button {
 public:
  static constexpr int kTypeId = 1501;
  static constexpr uint8_t kFlashA[4] = {233, 116, 15, 255};
  static constexpr uint8_t kFlashB[4] = {247, 163, 1, 255};

  // The Button at (-500, 500, 400) and its text there, started; scale
  // (1, 1, 1), value 1.
  TitleButton();
  ~TitleButton() override;

  bool AnnounceRemoval() override;
  // Button::Update, the flash while focused, then the text takes the
  // position and the scale.
  void Update(int ms) override;
  const char* GetName() override;
  // Shows or hides the text.
  void SetVisible(bool visible) override;
  // Kills the text and clears the alive flag.
  void Release() override;

  // The text with the alignment and font (letter spacing 1) at the
  // button's position and rotation, in white; false without a text.
  bool SetText(const char* text, int alignment, int font);
  // The same with the text game value of the id; false when it is missing.
  bool SetTextId(int textId, int alignment, int font);
  // The text's colour, while the button is not leaving.
  void SetTextColour(const uint8_t* rgba);
  // The text's outline colour.
  void SetTextSecondColour(const uint8_t* rgba);
  // Stores both flash colours and shows A.
  void SetFlashColours(const uint8_t* a, const uint8_t* b);

  TextEntity* GetText() const;
  float GetFlashPhase() const { return m_flashPhase; }

 private:
  void Flash(int ms);

  EntityRef m_text;
  float m_flashPhase = 0.0f;
  uint8_t m_flashA[4];
  uint8_t m_flashB[4];
};

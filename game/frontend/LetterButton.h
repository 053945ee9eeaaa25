// One key of the name-entry grid (entity type 1507, "Button"): a Button
// showing one letter (a centred text entity in 240, 243, 187; white while
// focused) whose select message, MSG_FE_ENTRY_ADD_CHAR, carries the letter.
//
// Changes from the plain design:
// - The text is an EntityRef: a text the world already deleted (a purge) is
//   not touched.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TextEntity;

class LetterButton : public Button {
 public:
  static constexpr int kTypeId = 1507;
  static constexpr uint8_t kLetterColour[4] = {240, 243, 187, 255};
  static constexpr uint8_t kFocusedColour[4] = {255, 255, 255, 255};

  // The Button with its text at the origin; select message
  // MSG_FE_ENTRY_ADD_CHAR.
  LetterButton();
  // Kills the text.
  ~LetterButton() override;

  // Button::Update; the text follows with the focus's colour.
  void Update(int ms) override;
  // Kills the text and clears the alive flag.
  void Release() override;

  // The letter and the select parameter; the text shows it.
  void SetLetter(uint8_t letter);
  void SetTextScale(float scale) { m_textScale = scale; }

  uint8_t GetLetter() const { return m_letter; }
  TextEntity* GetText() const;

 private:
  EntityRef m_text;
  float m_textScale = 1.0f;
  uint8_t m_letter = 0;
};

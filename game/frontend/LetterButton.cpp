/*
 * A Button for one letter key. The constructor creates a text entity held by an EntityRef and sets
 * the select message. SetLetter stores the letter as the select parameter and styles the text.
 * Each Update recolours the text by focus and moves it with the button. The destructor and Release
 * both kill the text.
 */
#include "frontend/LetterButton.h"

#include "frontend/TextEntity.h"
#include "frontend/WidgetParts.h"
#include "tasks/EntityRegistry.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeLetterButton(int) { return new LetterButton(); }
const EntityRegistration c_registration({LetterButton::kTypeId}, &MakeLetterButton);
}  // namespace

LetterButton::LetterButton() {
  const ZVector3 origin(0.0f, 0.0f, 0.0f);
  // GetText returns the text through this reference, and SetLetter and Update skip the text
  // whenever that gives null.
  m_text = EntityRef(CreateEntityAt(TextEntity::kTypeId, origin, origin, origin));
  m_selectMessage = MSG_FE_ENTRY_ADD_CHAR;
}

LetterButton::~LetterButton() { KillPart(m_text); }

TextEntity* LetterButton::GetText() const { return m_text.Get<TextEntity>(); }

void LetterButton::Release() {
  KillPart(m_text);
  SetAlive(false);
}

void LetterButton::SetLetter(uint8_t letter) {
  m_letter = letter;
  m_selectParam = letter;
  TextEntity* text = GetText();
  if (!text) return;
  text->Start();
  text->SetAlignment(TextEntity::kAlignCentre);
  // The buffer holds the letter and then a terminator, so the text shows exactly one character.
  const char string[2] = {static_cast<char>(letter), '\0'};
  text->SetText(string, 0, 1.0f);
  text->SetPosition(m_position);
  text->SetRotation(m_rotation);
  text->SetScale(m_textScale, m_textScale, m_textScale);
  text->SetColour(kLetterColour);
}

void LetterButton::Update(int ms) {
  Button::Update(ms);
  TextEntity* text = GetText();
  if (!IsAlive() || !text) return;
  text->SetColour(m_focused ? kFocusedColour : kLetterColour);
  text->SetPosition(m_position);
  text->SetScale(m_textScale, m_textScale, m_textScale);
}

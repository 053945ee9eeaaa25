/*
 * Ties a menu caption to one TextEntity, which it creates at construction and holds through an
 * EntityRef. Every use resolves the text with GetText and does nothing when it is gone. Update
 * runs the Button's update, advances the flash colour while focused, and then copies the position
 * and scale to the text. The setters forward the string and the colours. The text is killed by
 * Release or by the destructor, whichever still finds it.
 */
#include "frontend/TitleButton.h"

#include <cstring>

#include "ZString.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"

namespace {

constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

BaseEntity* MakeTitleButton(int) { return new TitleButton(); }
const EntityRegistration c_registration({TitleButton::kTypeId}, &MakeTitleButton);

// from + trunc(t x (to - from)).
uint8_t Blend(uint8_t from, uint8_t to, float t) {
  // Example: from 233 to 247 at t = 0.5 gives 233 + 7 = 240; when to is below from, the negative
  // step is also truncated toward zero.
  const int step = static_cast<int>(t * static_cast<float>(to - from));
  return static_cast<uint8_t>(from + step);
}

}  // namespace

TitleButton::TitleButton() {
  std::memcpy(m_flashA, kFlashA, sizeof m_flashA);
  std::memcpy(m_flashB, kFlashB, sizeof m_flashB);
  m_position = ZVector3(kStartX, kStartY, kStartZ);
  m_rotation = ZVector3(0.0f, 0.0f, 0.0f);
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  // If creation fails, m_text stays empty and every text operation does nothing.
  if (BaseEntity* text = CreateEntityAt(TextEntity::kTypeId, m_position, m_rotation, m_velocity)) {
    text->Start();
    m_text = EntityRef(text);
  }
  m_scale = ZVector3(1.0f, 1.0f, 1.0f);
  m_value = 1.0f;
}

TitleButton::~TitleButton() {
  if (BaseEntity* text = m_text.Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
}

bool TitleButton::AnnounceRemoval() { return true; }

const char* TitleButton::GetName() { return "Title Button"; }

TextEntity* TitleButton::GetText() const { return dynamic_cast<TextEntity*>(m_text.Get()); }

void TitleButton::Flash(int ms) {
  TextEntity* text = GetText();
  // The frame time in milliseconds becomes seconds, so one cycle lasts about one second.
  m_flashPhase += static_cast<float>(ms) * 0.001f;
  uint8_t colour[4];
  // A phase just over 1, such as 1.02, snaps to colour A and restarts at 0 rather than carrying
  // the remainder.
  if (m_flashPhase > 1.0f) {
    std::memcpy(colour, m_flashA, sizeof colour);
    m_flashPhase = 0.0f;
  } else if (m_flashPhase <= 0.5f) {
    // Example: phase 0.25 gives t = 0.5, halfway from A to B.
    const float t = m_flashPhase * 2.0f;
    for (int i = 0; i < 4; ++i) colour[i] = Blend(m_flashA[i], m_flashB[i], t);
  } else {
    const float t = (m_flashPhase - 0.5f) * 2.0f;
    for (int i = 0; i < 4; ++i) colour[i] = Blend(m_flashB[i], m_flashA[i], t);
  }
  if (text) text->SetColour(colour);
}

void TitleButton::Update(int ms) {
  Button::Update(ms);
  if (m_focused) Flash(ms);
  if (TextEntity* text = GetText()) {
    text->SetPosition(m_position);
    text->SetScale(m_scale);
  }
}

void TitleButton::SetVisible(bool visible) {
  if (TextEntity* text = GetText()) text->SetVisible(visible);
}

void TitleButton::Release() {
  if (BaseEntity* text = m_text.Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
  // The reference is reset after the kill, so the destructor does not kill the text a second time.
  m_text.Reset();
  SetAlive(false);
}

bool TitleButton::SetText(const char* string, int alignment, int font) {
  TextEntity* text = GetText();
  if (!text) return false;
  text->SetAlignment(alignment);
  text->SetText(string, font, 1.0f);
  text->SetPosition(m_position);
  text->SetRotation(m_rotation);
  text->SetColour(kWhite);
  return true;
}

bool TitleButton::SetTextId(int textId, int alignment, int font) {
  ZString* string = nullptr;
  if (!g_GameDataStore || !g_GameDataStore->GetString(textId, &string) || !string) return false;
  // A copy: the store's text may move when a text value is added.
  const ZString copy(*string);
  return SetText(copy, alignment, font);
}

void TitleButton::SetTextColour(const uint8_t* rgba) {
  TextEntity* text = GetText();
  // Colour changes are ignored from kButtonLeaving on.
  if (text && m_state < kButtonLeaving) text->SetColour(rgba);
}

void TitleButton::SetTextSecondColour(const uint8_t* rgba) {
  if (TextEntity* text = GetText()) text->SetSecondColour(rgba);
}

void TitleButton::SetFlashColours(const uint8_t* a, const uint8_t* b) {
  std::memcpy(m_flashA, a, sizeof m_flashA);
  std::memcpy(m_flashB, b, sizeof m_flashB);
  // Colour A is shown through SetTextColour, so it is also skipped while the button is leaving.
  SetTextColour(m_flashA);
}

/*
 * Owns a MenuText caption and, on each Update, drives its colour, outline, scale and bobbing
 * position from the focus and disabled flags. Pulse and Relax share m_value, m_pulsePhase and
 * m_pulseRising, so a change of focus continues from the current look instead of jumping. The
 * setters push their change to the caption at once when it exists, and Update then overwrites
 * position, colour and scale every frame.
 */
#include "frontend/TextButton.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "ZString.h"
#include "frontend/MenuText.h"
#include "frontend/WidgetParts.h"
#include "tasks/EntityRegistry.h"

namespace {

BaseEntity* MakeTextButton(int) { return new TextButton(); }
const EntityRegistration c_registration({TextButton::kTypeId}, &MakeTextButton);

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// from + trunc(t x (to - from)), channel by channel.
void Blend(const uint8_t* from, const uint8_t* to, float t, uint8_t* out) {
  // Example: focus green 229 blended to white at t 0.5 gives 229 + 13 = 242; outline alpha 255
  // blended to 128 gives 255 + trunc(-63.5) = 192.
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(from[i] + static_cast<int>(t * static_cast<float>(to[i] - from[i])));
}

}  // namespace

TextButton::TextButton() {
  std::memcpy(m_normalColour, kNormalColour, sizeof m_normalColour);
  std::memcpy(m_focusColour, kFocusColour, sizeof m_focusColour);
  // The current colour starts as the normal one, matching an unfocused button.
  std::memcpy(m_currentColour, kNormalColour, sizeof m_currentColour);
  m_value = kRestingPulse;
  m_position = ZVector3(kStartX, kStartY, kStartZ);
  m_rotation = ZVector3(0.0f, 0.0f, 0.0f);
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  // The caption starts at the button's start position; if its creation fails, every caption use is
  // skipped through GetText.
  m_text = EntityRef(CreateEntityAt(MenuText::kTypeId, m_position, m_rotation, m_velocity));
}

TextButton::~TextButton() { KillPart(m_text); }

const char* TextButton::GetName() { return "Text Button"; }

MenuText* TextButton::GetText() const { return dynamic_cast<MenuText*>(m_text.Get()); }

void TextButton::SetVisible(bool visible) {
  if (MenuText* text = GetText()) text->SetVisible(visible);
}

void TextButton::Release() {
  KillPart(m_text);
  SetAlive(false);
}

void TextButton::SetFocus(bool focused, int) {
  Button::SetFocus(focused, 0);
  std::memcpy(m_currentColour, focused ? m_focusColour : m_normalColour, sizeof m_currentColour);
  if (MenuText* text = GetText()) text->SetColour(m_currentColour);
}

bool TextButton::SetText(const char* string, int barAlignment, int font) {
  MenuText* text = GetText();
  if (!text) return false;
  text->SetAlignment(barAlignment);
  text->SetText(string, font, 1.0f);
  text->SetPosition(m_position);
  text->SetRotation(m_rotation);
  text->SetColour(m_currentColour);
  const float scale = DrawnScale();
  text->SetScale(scale, scale, scale);
  // The bar's alpha comes from the current colour, so a disabled or fading text keeps its bar in
  // step.
  const uint8_t bar[4] = {m_barTint[0], m_barTint[1], m_barTint[2], m_currentColour[3]};
  text->SetBarColour(bar);
  return true;
}

void TextButton::SetBarTint(const uint8_t* rgb) {
  std::memcpy(m_barTint, rgb, sizeof m_barTint);
  if (MenuText* text = GetText()) {
    const uint8_t* current = text->GetBarColour();
    // Keeps the bar's present alpha and changes only its tint.
    const uint8_t bar[4] = {m_barTint[0], m_barTint[1], m_barTint[2], current[3]};
    text->SetBarColour(bar);
  }
}

bool TextButton::SetTextId(int textId, int barAlignment, int font) {
  ZString text;
  return GetGameText(textId, &text) && SetText(text, barAlignment, font);
}

void TextButton::SetBaseScale(float scale) {
  m_baseScale = scale;
  if (MenuText* text = GetText()) {
    const float drawn = DrawnScale();
    text->SetScale(drawn, drawn, drawn);
  }
}

void TextButton::Pulse(int ms) {
  const float step = static_cast<float>(ms) * 0.001f;
  if (m_pulseRising) {
    m_pulsePhase += step;
    // The phase bounces between 0 and 0.7, so a full swing up and back takes 1.4 s of frame time.
    if (m_pulsePhase >= kLargestPhase) {
      m_pulsePhase = kLargestPhase;
      m_pulseRising = false;
    }
  } else {
    m_pulsePhase -= step;
    if (m_pulsePhase <= 0.0f) {
      m_pulsePhase = 0.0f;
      m_pulseRising = true;
    }
  }
  // Phase 0 gives a = 4.712, sin -1, value 0.8. Phase 0.7 gives 7.854, wrapped to 1.571, sin 1,
  // value 1.1. So t runs from 0 to 1.
  float a = m_pulsePhase * 1.4285715f * std::numbers::pi_v<float> + 4.712389f;
  if (a > kTwoPi) a -= kTwoPi;
  m_value = (std::sin(a) + 1.0f) * 0.5f * 0.3f + kRestingPulse;
  const float t = (m_value - kRestingPulse) * 3.3333333f;
  Blend(m_focusColour, kWhite, t, m_currentColour);
  uint8_t outline[4];
  Blend(kNormalOutline, kPulsedOutline, t, outline);
  if (MenuText* text = GetText()) text->SetSecondColour(outline);
}

void TextButton::Relax(int ms) {
  m_pulseRising = true;
  uint8_t outline[4];
  // e is taken before the decay, so this frame's colour matches the value the frame began with.
  if (m_value > kRestingPulse) {
    const float e = (m_value - kRestingPulse) * 3.3333333f;
    // The gap to rest shrinks by ms x 0.006 of itself: at 16 ms, by 9.6%. A frame longer than
    // about 167 ms overshoots below rest, and the next call snaps the value to rest.
    m_value -= (m_value - kRestingPulse) * static_cast<float>(ms) * 0.001f * 6.0f;
    Blend(m_normalColour, kWhite, e, m_currentColour);
    Blend(kNormalOutline, kPulsedOutline, e, outline);
    // Storing the matching phase lets a new focus resume the pulse from the current scale, rising.
    m_pulsePhase = e * kLargestPhase;
  } else {
    m_value = kRestingPulse;
    std::memcpy(m_currentColour, m_normalColour, sizeof m_currentColour);
    std::memcpy(outline, kNormalOutline, sizeof outline);
    m_pulsePhase = 0.0f;
  }
  if (MenuText* text = GetText()) text->SetSecondColour(outline);
}

void TextButton::Update(int ms) {
  if (!IsAlive()) return;
  Button::Update(ms);
  if (m_focused) {
    Pulse(ms);
  } else {
    Relax(ms);
  }
  MenuText* text = GetText();
  // Applied after the pulse so that the disabled colours win; Pulse and Relax rewrite the colour
  // every frame in any case.
  if (m_disabled) {
    std::memcpy(m_currentColour, kDisabledColour, sizeof m_currentColour);
    if (text) text->SetSecondColour(kDisabledOutline);
  }
  // At 0.005 a millisecond, one full bob takes about 1257 ms.
  m_bobPhase += static_cast<float>(ms) * 0.005f;
  if (m_bobPhase > kTwoPi) m_bobPhase -= kTwoPi;
  if (!text) return;
  text->SetPosition(m_position + ZVector3(0.0f, 0.0f, 0.4f * std::sin(m_bobPhase)));
  text->SetColour(m_currentColour);
  const float scale = DrawnScale();
  text->SetScale(scale, scale, scale);
}

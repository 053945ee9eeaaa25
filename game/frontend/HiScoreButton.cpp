/*
 * One row of a high-score table: the constructor makes the name and score text entities, and
 * Update moves the row through its states and places both texts each frame. An arriving row holds
 * at its target until its delay runs out. It then becomes active with its time reset to 0, and
 * FadeIn fades the colours and glides the row toward its drift target. SetHighlight only picks the
 * colours FadeIn fades toward, so a change made after the fade has ended shows at the next
 * arrival.
 */
#include "frontend/HiScoreButton.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "frontend/TextEntity.h"
#include "frontend/WidgetParts.h"
#include "tasks/EntityRegistry.h"

namespace {

// The registry builds this class for type 1508; the int argument is ignored.
BaseEntity* MakeHiScoreButton(int) { return new HiScoreButton(); }
const EntityRegistration c_registration({HiScoreButton::kTypeId}, &MakeHiScoreButton);

constexpr uint8_t kClear[4] = {0, 0, 0, 0};
constexpr uint8_t kHighlightFill[4] = {255, 255, 255, 255};
constexpr uint8_t kHighlightOutline[4] = {0, 0, 0, 255};
constexpr uint8_t kNameFill[4] = {255, 178, 0, 255};
constexpr uint8_t kNameOutline[4] = {46, 13, 0, 255};
constexpr uint8_t kScoreFill[4] = {255, 233, 137, 255};
constexpr uint8_t kScoreOutline[4] = {120, 55, 30, 255};

// start + trunc((to - start) x p), channel by channel.
void Fade(const uint8_t* start, const uint8_t* to, float p, uint8_t* out) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(start[i] + static_cast<int>(static_cast<float>(to[i] - start[i]) * p));
}

// 2 x sin(2 pi x (offset mod period) / period), the remainder with the sign
// of the dividend.
float Bob(int offset, int period) {
  // Example: offset 250 with period 1000 gives phase 250 and 2 x sin(pi/2) = 2. A negative offset
  // gives a negative phase, which stays on the same sine curve.
  const int phase = offset % period;
  return 2.0f * std::sin(2.0f * std::numbers::pi_v<float> * static_cast<float>(phase) / static_cast<float>(period));
}

}  // namespace

HiScoreButton::HiScoreButton() {
  m_rotation = ZVector3(0.0f, 0.0f, 0.0f);
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  m_position = ZVector3(500.0f, 500.0f, 0.0f);
  m_value = 0.5f;
  for (EntityRef* ref : {&m_name, &m_score}) {
    // A failed create or cast leaves the reference empty, so the getters return null and every
    // later use checks for it.
    auto* text = dynamic_cast<TextEntity*>(CreateEntityAt(TextEntity::kTypeId, m_position, m_rotation, m_velocity));
    if (!text) continue;
    text->Start();
    *ref = EntityRef(text);
  }
  if (TextEntity* name = GetNameText()) name->SetAlignment(TextEntity::kAlignRight);
  if (TextEntity* score = GetScoreText()) score->SetAlignment(TextEntity::kAlignLeft);
  for (TextEntity* text : {GetNameText(), GetScoreText()}) {
    if (!text) continue;
    // Both texts start transparent, so nothing shows before FadeIn's first step.
    text->SetColour(kClear);
    text->SetSecondColour(kClear);
  }
  // This fills the four target colour arrays, which FadeIn reads; it must run before the first
  // fade.
  SetHighlight(false);
  for (TextEntity* text : {GetNameText(), GetScoreText()})
    if (text) text->SetScale(m_textScale, m_textScale, m_textScale);
}

HiScoreButton::~HiScoreButton() {
  KillPart(m_name);
  KillPart(m_score);
}

TextEntity* HiScoreButton::GetNameText() const { return m_name.Get<TextEntity>(); }
TextEntity* HiScoreButton::GetScoreText() const { return m_score.Get<TextEntity>(); }

void HiScoreButton::Release() {
  KillPart(m_name);
  KillPart(m_score);
  SetAlive(false);
}

void HiScoreButton::SetEntry(const HighScoreTable::Place& entry) {
  if (TextEntity* name = GetNameText()) name->SetText(entry.name, 0, 1.0f);
  TextEntity::PrintF(GetScoreText(), "%d", entry.score);
}

void HiScoreButton::SetHighlight(bool highlight) {
  std::memcpy(m_nameFill, highlight ? kHighlightFill : kNameFill, 4);
  std::memcpy(m_nameOutline, highlight ? kHighlightOutline : kNameOutline, 4);
  std::memcpy(m_scoreFill, highlight ? kHighlightFill : kScoreFill, 4);
  std::memcpy(m_scoreOutline, highlight ? kHighlightOutline : kScoreOutline, 4);
}

void HiScoreButton::FadeIn() {
  if (m_fadeDone) return;
  // Example: m_time 500 gives p 0.5, so the row is halfway to its drift target at the arc's top,
  // 50 units up in z. Clamping to 1 makes the last step land exactly on the drift target.
  float p = static_cast<float>(m_time) * 0.001f;
  if (p >= 1.0f) {
    p = 1.0f;
    m_fadeDone = true;
  }
  uint8_t fill[4], outline[4];
  if (TextEntity* name = GetNameText()) {
    Fade(kFillStart, m_nameFill, p, fill);
    Fade(kOutlineStart, m_nameOutline, p, outline);
    name->SetColour(fill);
    name->SetSecondColour(outline);
  }
  if (TextEntity* score = GetScoreText()) {
    Fade(kFillStart, m_scoreFill, p, fill);
    Fade(kOutlineStart, m_scoreOutline, p, outline);
    score->SetColour(fill);
    score->SetSecondColour(outline);
  }
  m_position = m_target + (m_driftTarget - m_target) * p;
  m_position.z += kArcHeight * std::sin(p * std::numbers::pi_v<float>);
}

void HiScoreButton::Update(int ms) {
  if (!IsAlive()) return;
  m_time += ms;
  switch (m_state) {
    case kButtonArriving:
      // The time keeps counting during the delay, so it is reset when the state switches and the
      // fade starts from 0.
      m_position = m_target;
      m_arriveDelay -= ms;
      if (m_arriveDelay <= 0) {
        m_state = kButtonActive;
        m_time = 0;
        m_fadeDone = false;
      }
      break;
    case kButtonLeaving:
    case kButtonLeavingAfterSelect:
      Button::UpdateLeaving(ms);
      break;
    default:
      break;
  }
  // UpdateLeaving may clear the alive flag, and the texts must not be placed after that.
  if (!IsAlive()) return;
  if (m_state == kButtonNone || m_state == kButtonActive) FadeIn();
  TextEntity* name = GetNameText();
  if (m_focused && name) name->SetColour(kFocusedName);
  // The two bobs add up to an offset between -4 and 4 in z.
  const float bob = Bob(static_cast<int>(m_position.x) + m_time, 1000) +
                    Bob(static_cast<int>(m_position.y) + m_time, 2048);
  if (name) name->SetPosition(m_position.x - 10.0f, m_position.y, m_position.z + bob);
  if (TextEntity* score = GetScoreText()) score->SetPosition(m_position.x + 10.0f, m_position.y, m_position.z + bob);
}

/*
 * One credits line that rises and fades. The constructor makes a centred text that starts fully
 * transparent. Setup sets the path, the text and the lifetime. Each Update adds to the elapsed
 * time, moves the line along the path by the fraction t gone, and sets the fill and outline alpha
 * from t. The first update in the arriving state clears the colours, puts the line at its start
 * and makes it active. Once the elapsed time exceeds the lifetime, the line turns leaving and not
 * alive, which kills its text.
 */
#include "frontend/CreditTextLine.h"

#include <cmath>
#include <numbers>

#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/Task.h"

namespace {
BaseEntity* MakeCreditTextLine(int) { return new CreditTextLine(); }
const EntityRegistration c_registration({CreditTextLine::kTypeId}, &MakeCreditTextLine);
}  // namespace

namespace {
const uint8_t kClear[4] = {0, 0, 0, 0};
}  // namespace

CreditTextLine::CreditTextLine() {
  if (auto* text = CreateEntityOf<TextEntity>(TextEntity::kTypeId)) {
    text->SetAlignment(TextEntity::kAlignCentre);
    text->SetColour(kClear);
    text->SetSecondColour(kClear);
    m_text = EntityRef(text);
  }
}

CreditTextLine::~CreditTextLine() { KillText(); }

const char* CreditTextLine::GetName() { return "Credit Text Line"; }

TextEntity* CreditTextLine::GetText() const { return m_text.Get<TextEntity>(); }

void CreditTextLine::KillText() {
  if (BaseEntity* text = m_text.Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
  m_text.Reset();
}

uint8_t CreditTextLine::SetAlive(bool alive) {
  // Killing the text before the base call means a dead line leaves no text entity behind.
  if (!alive) KillText();
  return Button::SetAlive(alive);
}

void CreditTextLine::Setup(const ZVector3* start, const ZVector3* end, const char* text, int lifetimeMs) {
  if (start) {
    m_start = *start;
    m_position = *start;
  }
  if (end) m_end = *end;
  if (text)
    if (TextEntity* entity = GetText()) entity->SetText(text, 0, 1.0f);
  m_lifetime = lifetimeMs;
}

void CreditTextLine::Update(int ms) {
  if (!IsAlive()) return;
  m_elapsed += ms;
  if (m_elapsed > m_lifetime) {
    m_state = kButtonLeaving;
    SetAlive(false);
    return;
  }
  // A lifetime of zero or less gives t = 1. For example, 1250 ms of 2500 gives t = 0.5.
  const float t = m_lifetime > 0 ? static_cast<float>(m_elapsed) / static_cast<float>(m_lifetime) : 1.0f;
  TextEntity* text = GetText();
  if (m_state == kButtonArriving) {
    if (text) {
      text->SetColour(kClear);
      text->SetSecondColour(kClear);
    }
    m_state = kButtonActive;
    m_position = m_start;
  }
  if (m_state == kButtonActive) {
    m_position.x = m_start.x + (m_end.x - m_start.x) * t;
    m_position.y = m_start.y + (m_end.y - m_start.y) * t;
    m_position.z = m_start.z + (m_end.z - m_start.z) * t;
    // At t = 0.25, s is about 0.707, so b = 180, and e = 127 (0.5 × 255, truncated); at t = 0.5
    // both alphas reach 255.
    const float s = std::sin(t * std::numbers::pi_v<float>);
    const int b = static_cast<int>(s * 255.0f);
    const int e = static_cast<int>((1.0f - std::fabs(1.0f - 2.0f * t)) * 255.0f);
    const uint8_t fill[4] = {255, 255, 255, static_cast<uint8_t>(b)};
    const uint8_t second[4] = {0, 0, 0, static_cast<uint8_t>(e)};
    if (text) {
      text->SetColour(fill);
      text->SetSecondColour(second);
    }
  }
  if (text) text->SetPosition(m_position);
}

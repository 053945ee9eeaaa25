/*
 * A volume-style button holding a level from 0 to 5, drawn as five bar sprites. The inherited
 * m_value serves as a pulse scale. HandleInput sends left and right to Step, which changes the
 * level and posts the select message, and sends up and down to the neighbours. Update grows or
 * shrinks the pulse, redraws every bar and recolours the label. The label is held through an
 * EntityRef and is dropped when the slider starts leaving.
 */
#include "frontend/Slider.h"

#include <algorithm>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "frontend/TitleButton.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"

namespace {
BaseEntity* MakeSlider(int) { return new Slider(); }
const EntityRegistration c_registration({Slider::kTypeId}, &MakeSlider);
}  // namespace

Slider::Slider() {
  // m_value holds the pulse scale, starting at 1, not the level.
  m_value = 1.0f;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  if (FrontendState::First(FrontendState::kSliderBins)) graphics->SetBin(kBarSprite, kBarBin);
  for (int i = 0; i < kBarCount; ++i) {
    graphics->CreateInstance(kBarSprite, &m_bars[i]);
    // Bar i shows frame i; a failed creation leaves -1 and that bar is skipped everywhere.
    if (m_bars[i] != -1) graphics->SetFrame(m_bars[i], static_cast<uint8_t>(i));
  }
}

Slider::~Slider() {
  if (!g_GraphicalResourceManager) return;
  for (int32_t bar : m_bars)
    if (bar != -1) g_GraphicalResourceManager->DeleteInstance(bar);
}

const char* Slider::GetName() { return "Slider"; }

// Example: 7 becomes 5 and -1 becomes 0.
void Slider::SetValue(int32_t value) { m_level = std::clamp(value, 0, kMaxValue); }

void Slider::SetLabel(TitleButton* label) { m_label = EntityRef(label); }

TitleButton* Slider::GetLabel() const { return dynamic_cast<TitleButton*>(m_label.Get()); }

void Slider::StartLeaving() {
  Button::StartLeaving();
  // With the reference reset, Update no longer recolours the label.
  m_label.Reset();
}

void Slider::Step(int delta) {
  const int32_t level = std::clamp(m_level + delta, 0, kMaxValue);
  // Example: at level 5, a right press plays no sound but still posts 5.
  if (level != m_level) {
    m_level = level;
    if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuDuff", &m_position);
  }
  if (g_GameRoot) g_GameRoot->PostMessage(m_selectMessage, m_level, nullptr);
}

Button* Slider::HandleInput(Message* message) {
  if (m_state == kButtonNone) return this;
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return nullptr;
  Direction direction;
  // Messages that are not directions stay with the slider.
  if (!DirectionOf(message->id, &direction)) return this;
  if (direction == kRight || direction == kLeft) {
    Step(direction == kRight ? 1 : -1);
    return this;
  }
  Button* neighbour = GetNeighbour(direction);
  if (!neighbour) return this;
  // The neighbour gains focus before this slider loses it, and it is returned as the new receiver.
  neighbour->SetFocus(true, 0);
  SetFocus(false, 0);
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuMove", &m_position);
  return neighbour;
}

void Slider::Update(int ms) {
  Button::Update(ms);
  const float step = static_cast<float>(ms) * 0.001f;
  float& pulse = m_value;
  if (m_focused) {
    // At 0.001 per ms, the pulse goes from 1 to 1.4 in 400 ms.
    if (pulse < kLargestPulse) pulse += step;
    if (pulse >= kLargestPulse) pulse = kLargestPulse;
  } else {
    if (pulse > 1.0f) pulse -= step;
    if (pulse <= 1.0f) pulse = 1.0f;
  }
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    const ZVector3 scale(pulse, pulse, pulse);
    for (int i = 0; i < kBarCount; ++i) {
      if (m_bars[i] == -1) continue;
      // Example: with the pulse at 1.4, bar 4 sits 100.8 right of the slider.
      const ZVector3 position(m_position.x + static_cast<float>(i) * pulse * kBarSpacing,
                              m_position.y, m_position.z);
      graphics->SetAllItems(m_bars[i], &position, &m_rotation, &scale,
                            i < m_level ? kBrightBar : kDarkBar);
    }
  }
  // The label is recoloured on every update from the focus, as long as its entity still exists.
  if (TitleButton* label = GetLabel()) label->SetTextColour(m_focused ? kLabelFocused : kLabelUnfocused);
}

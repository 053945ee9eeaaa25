/*
 * Keeps up to eight optional option strings and a current index, and shows the current one on the
 * TextButton caption. It posts the select message whenever the index changes through SetOption or
 * input. SetOptionCount must come before SetOptionText, which rejects indices at or above the
 * count. The label is held by reference and only recoloured, never owned.
 */
#include "frontend/StateText.h"

#include <cstring>

#include "ZString.h"
#include "ZuvLog.h"
#include "app/IAudioResources.h"
#include "frontend/MenuText.h"
#include "frontend/TitleButton.h"
#include "frontend/WidgetParts.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeStateText(int) { return new StateText(); }
const EntityRegistration c_registration({StateText::kTypeId}, &MakeStateText);
}  // namespace

StateText::StateText() = default;
StateText::~StateText() = default;

const char* StateText::GetName() { return "State Text"; }

bool StateText::SetOptionCount(uint32_t count) {
  // Asking for more than the maximum still sets the count to 8, so callers that ignore the false
  // result get eight options.
  if (count <= kMaxOptions) {
    m_count = count;
    return true;
  }
  m_count = kMaxOptions;
  return false;
}

bool StateText::SetOptionText(uint32_t index, const char* text) {
  if (index >= m_count) return false;
  // A null text is stored as an empty string, which is shown, unlike an option that was never set.
  m_options[index] = std::string(text ? text : "");
  return true;
}

bool StateText::SetOptionTextId(uint32_t index, int textId) {
  ZString text;
  // The index is checked before the text is looked up, so an out-of-range index costs no lookup.
  return index < m_count && GetGameText(textId, &text) && SetOptionText(index, text);
}

void StateText::ShowOption() {
  // The m_current bound also covers a count that was lowered after the index was set.
  if (m_current < kMaxOptions && m_options[m_current]) SetText(m_options[m_current]->c_str(), MenuText::kBarCentred, 0);
}

void StateText::SetOption(uint32_t index) {
  if (m_count == 0) return;
  // Example: with count 3, index 5 writes a warning and shows option 2.
  if (index >= m_count) {
    g_GlobalApp_LogContext.Warning().PrintF("%s : option %u of %u options - showing the last\n",
                                            GetName(), index, m_count);
    index = m_count - 1;
  }
  m_current = index;
  ShowOption();
  if (g_GameRoot) g_GameRoot->PostMessage(m_selectMessage, static_cast<int>(m_current), nullptr);
}

void StateText::SetOptionFromValue(int valueId) {
  int32_t value = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(valueId, &value);
  // A negative stored value becomes a huge unsigned index, so it shows the last option with a
  // warning.
  SetOption(static_cast<uint32_t>(value));
}

void StateText::SetColours(const uint8_t* rgba) {
  std::memcpy(m_normalColour, rgba, sizeof m_normalColour);
  std::memcpy(m_focusColour, rgba, sizeof m_focusColour);
  ShowOption();
}

void StateText::SetLabel(TitleButton* label) { m_label = EntityRef(label); }

TitleButton* StateText::GetLabel() const { return dynamic_cast<TitleButton*>(m_label.Get()); }

Button* StateText::HandleInput(Message* message) {
  if (m_state == kButtonNone) return this;
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return nullptr;
  Direction direction;
  if (message->id == MSG_INPUT_FIRE_PRESSED) {
    direction = m_horizontal ? kRight : kUp;
  } else if (!DirectionOf(message->id, &direction)) {
    return this;
  }
  // A neighbour takes priority over stepping, so only at a grid edge does the direction step the
  // option.
  if (Button* neighbour = GetNeighbour(direction)) {
    if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuMove", &m_position);
    neighbour->SetFocus(true, 0);
    SetFocus(false, 0);
    return neighbour;
  }
  if (m_count == 0) return this;
  const Direction next = m_horizontal ? kRight : kUp;
  const Direction previous = m_horizontal ? kLeft : kDown;
  if (direction == next) {
    // Example with count 3: next from 2 gives 0, and previous from 0 gives 2. An index left over
    // from a larger count goes to the last option on previous.
    m_current = (m_current + 1) % m_count;
  } else if (direction == previous) {
    m_current = m_current == 0 || m_current >= m_count ? m_count - 1 : m_current - 1;
  }
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuSelect", &m_position);
  ShowOption();
  if (g_GameRoot) g_GameRoot->PostMessage(m_selectMessage, static_cast<int>(m_current), nullptr);
  return this;
}

void StateText::Update(int ms) {
  TextButton::Update(ms);
  // The label keeps its last colour while the button leaves.
  if (!IsAlive() || m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return;
  if (TitleButton* label = GetLabel()) label->SetTextColour(m_focused ? kLabelFocused : kLabelUnfocused);
}

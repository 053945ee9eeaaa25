/*
 * A carousel Button that owns a row of ListItems, one of which (m_current) sits in the centre.
 * AddItem builds the items and sets their arrows, and SelectValue chooses the starting item by
 * value. HandleInput moves m_current left or right and posts the chosen value on fire. Update
 * slides every item each frame; leaving hides the items and counts down m_leaveDelay before
 * reporting gone and releasing.
 */
#include "frontend/ListButton.h"

#include "ZString.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "frontend/WidgetParts.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeListButton(int) { return new ListButton(); }
const EntityRegistration c_registration({ListButton::kTypeId}, &MakeListButton);

constexpr uint32_t kFlagPictures[] = {0x2070024, 0x2070025, 0x2070026, 0x2070027,
                                      0x2070028, 0x2030066, 0x2030068};
}  // namespace

ListButton::ListButton() {
  m_leaveDelay = kLeaveDelay;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // The bins are set once per run, gated by the shared FrontendState flag, and only when a
  // graphics manager exists.
  if (graphics && FrontendState::First(FrontendState::kListButtonBins)) {
    graphics->SetBin(ListItem::kArrows, 39);
    for (uint32_t picture : kFlagPictures) graphics->SetBin(picture, 40);
  }
}

ListButton::~ListButton() = default;

void ListButton::AddItem(int32_t value, int captionTextId, uint32_t picture) {
  ZString caption;
  GetGameText(captionTextId, &caption);
  auto item = std::make_unique<ListItem>();
  item->Set(picture, value, caption);
  // The first item takes the centre with both arrows hidden. Each later item reveals the previous
  // item's right arrow and hides its own, so only the last item lacks one.
  if (m_items.empty()) {
    item->MoveCentre();
    item->HideLeftArrow(true);
    item->HideRightArrow(true);
  } else {
    m_items.back()->HideRightArrow(false);
    item->HideRightArrow(true);
  }
  m_items.push_back(std::move(item));
}

void ListButton::SelectValue(int32_t value) {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i]->GetValue() != value) continue;
    m_current = static_cast<int32_t>(i);
    // Selecting index 2 of 4 sends items 0 and 1 right and item 3 left, then slides item 2 to the
    // centre.
    for (size_t j = 0; j < m_items.size(); ++j) {
      if (j < i) m_items[j]->MoveRight();
      if (j > i) m_items[j]->MoveLeft();
    }
    m_items[i]->MoveCentre();
    return;
  }
}

Button* ListButton::HandleInput(Message* message) {
  if (m_state == kButtonNone) return this;
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return nullptr;
  const int32_t count = static_cast<int32_t>(m_items.size());
  switch (message->id) {
    case MSG_INPUT_RIGHT_PRESSED:
      // With 3 items at m_current 1, right jumps item 1 off to the right and centres item 2. At
      // index 2 nothing happens.
      if (count >= 2 && m_current < count - 1) {
        m_items[m_current]->MoveRight();
        ++m_current;
        m_items[m_current]->MoveCentre();
      }
      return this;
    case MSG_INPUT_LEFT_PRESSED:
      if (count >= 2 && m_current > 0) {
        m_items[m_current]->MoveLeft();
        --m_current;
        m_items[m_current]->MoveCentre();
      }
      return this;
    case MSG_INPUT_FIRE_PRESSED:
      // With no items, m_current 0 equals count, so select posts nothing.
      if (m_current >= count) return this;
      if (g_GameRoot) g_GameRoot->PostMessage(MSG_FE_LANGUAGE_CHOSEN, m_items[m_current]->GetValue(), nullptr);
      if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuSelect");
      return nullptr;
    default:
      return this;
  }
}

void ListButton::Update(int ms) {
  if (!IsAlive()) return;
  for (const auto& item : m_items) item->Update(ms);
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) UpdateMotion(ms);
}

void ListButton::StartLeaving() {
  Button::StartLeaving();
  for (const auto& item : m_items) item->Hide();
}

void ListButton::UpdateLeaving(int ms) {
  for (const auto& item : m_items) item->Hide();
  m_leaveDelay -= ms;
  // With 16 ms frames, the 100 ms delay runs out on the seventh leaving update (100 - 7 x 16 =
  // -12).
  if (m_leaveDelay < 0) {
    PostGone();
    Release();
  }
}

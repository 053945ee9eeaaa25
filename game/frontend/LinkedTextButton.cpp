/*
 * A TextButton that, while active, re-enables itself and then disables itself again if any watched
 * control-mapper row has a shared key, before running the TextButton update.
 */
#include "frontend/LinkedTextButton.h"

#include "frontend/ControlMapperButton.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeLinkedTextButton(int) { return new LinkedTextButton(); }
const EntityRegistration c_registration({LinkedTextButton::kTypeId}, &MakeLinkedTextButton);
}  // namespace

LinkedTextButton::LinkedTextButton() = default;
LinkedTextButton::~LinkedTextButton() = default;

void LinkedTextButton::Watch(ControlMapperButton* row) { m_watched.emplace_back(row); }

void LinkedTextButton::Update(int ms) {
  if (m_state == kButtonActive) {
    SetDisabled(false);
    for (const EntityRef& ref : m_watched) {
      // A reference that gives null fails the check and is skipped.
      auto* row = dynamic_cast<ControlMapperButton*>(ref.Get());
      if (row && row->HasSharedKey()) {
        SetDisabled(true);
        break;
      }
    }
  }
  TextButton::Update(ms);
}

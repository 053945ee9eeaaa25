// The accept item of the control mapper (entity type 1533, "Text Button"):
// a text button that watches the mapper's rows and, while active, is
// disabled as long as one of them has a key that more than one binding
// uses, so the player cannot accept clashing controls.
//
// Changes from the plain design:
// - The watched rows are EntityRefs, not plain pointers; a row the world
//   has deleted is skipped.
#pragma once

#include <vector>

#include "entities/EntityRef.h"
#include "frontend/TextButton.h"

class ControlMapperButton;

class LinkedTextButton : public TextButton {
 public:
  static constexpr int kTypeId = 1533;

  LinkedTextButton();
  ~LinkedTextButton() override;

  // Active: enabled unless a watched row has a shared key; then
  // TextButton::Update.
  void Update(int ms) override;

  void Watch(ControlMapperButton* row);
  size_t GetWatchCount() const { return m_watched.size(); }

 private:
  std::vector<EntityRef> m_watched;
};

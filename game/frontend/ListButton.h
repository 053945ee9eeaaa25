// The language carousel (entity type 1523, "Button"): a Button with a row
// of ListItems (flag pictures with captions), one in the centre. Right
// brings the next item to the centre (the current one jumps off to the
// right), left the previous one; select posts MSG_FE_LANGUAGE_CHOSEN with
// the current item's value (not its index) and plays "MenuSelect". The
// button has no sprite of its own and never leaves state 1 (its update runs
// the items and, once leaving, its own leave, not the Button's motion);
// input works in state 1. Leaving hides the items and, after the leave
// delay (100 ms), posts MSG_BUTTON_GONE.
//
// The first list of the run puts the arrows (2, 3, 14) into render bin 39
// and the flags (2, 7, 36)-(2, 7, 40), (2, 3, 102) and (2, 3, 104) into 40.
//
// Changes from the plain design:
// - Select on a list without items posts nothing (the plain design reads
//   an item that is not there).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/Button.h"
#include "frontend/ListItem.h"

class ListButton : public Button {
 public:
  static constexpr int kTypeId = 1523;
  static constexpr int kLeaveDelay = 100;

  ListButton();
  // Deletes every item.
  ~ListButton() override;

  // Every item slides; once leaving, the button's own leave.
  void Update(int ms) override;
  // States 0: itself; 3 and 4: null. Right and left move through the items
  // (nothing at the ends or with one item), select posts the current
  // item's value and gives null; anything else gives the button itself.
  Button* HandleInput(Message* message) override;
  // Button::StartLeaving, then every item hides.
  void StartLeaving() override;
  // Every item hides; after the leave delay MSG_BUTTON_GONE and Release.
  void UpdateLeaving(int ms) override;

  // A new item with the picture, the value and the text of the text id. The
  // first goes to the centre without arrows; each later one shows the right
  // arrow of the one before and hides its own.
  void AddItem(int32_t value, int captionTextId, uint32_t picture);
  // The first item with the value becomes current in the centre, the items
  // before it jump to the right and those after it to the left. Nothing
  // changes when no item has the value.
  void SelectValue(int32_t value);

  size_t GetItemCount() const { return m_items.size(); }
  ListItem& GetItem(size_t index) const { return *m_items[index]; }
  int32_t GetCurrentIndex() const { return m_current; }

 private:
  std::vector<std::unique_ptr<ListItem>> m_items;
  int32_t m_current = 0;
};

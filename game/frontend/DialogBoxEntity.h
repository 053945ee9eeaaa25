// A confirmation dialog (entity type 1528, "Dialog Box"): a title (a
// TitleButton) and one or two text buttons that the front end opens over a
// screen, feeds with menu input and lets close. It does nothing on its own
// in an update.
//
// Opening it pauses the game (game value 1000001 = 1) unless that was set
// already (a dialog over a menu or another dialog: it then asks the front
// end to hide its widgets, MSG_FE_BROADCAST_SET_VISIBLE with 0). Two-button
// form (SetYesNo): texts 3000012 and 3000013, the focus on the second;
// Escape (MSG_INPUT_ESCAPE) selects the second. One-button form (SetOk):
// text 3100135. A select on a button sends the button's message at once
// and closes the dialog, as does MSG_FE_DIALOG_INPUT; closing lets the
// parts leave, puts 1000001 back to 0 (unless it was set before), shows the
// front end's widgets again and gives the input to the parent dialog, if
// any. OpenChild stacks a new dialog on top, hiding the one below until the
// new one closes; the closing child's parts leave at once.
//
// The title, the buttons, the parent and the child are separate entities;
// the dialog holds them as weak references.
//
// Changes from the plain design:
// - Parts, parent and child are EntityRefs: a part or dialog the world
//   already deleted is skipped.
// - A dialog deleted without Close (a purge at the end of a game) puts game
//   value 1000001 back to 0 unless it was set before the dialog opened, so
//   the game is not left paused; Close itself is unchanged.
// - After a button's select message (sent at once) the dialog goes on only
//   while it still exists, so a message that deletes it cannot leave it
//   running in freed memory.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"
#include "tasks/Message.h"

class Button;
class TextButton;
class TitleButton;

class DialogBoxEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1528;
  static constexpr int kYesText = 3000012;
  static constexpr int kNoText = 3000013;
  static constexpr int kOkText = 3100135;

  // Asks the front end whether it is active and for its screen, pauses the
  // game (or hides the front end's widgets when it was paused) and starts
  // the title's arrival.
  DialogBoxEntity();
  // See the header: 1000001 back to 0 when the dialog never closed.
  ~DialogBoxEntity() override;

  // Nothing: the parts move on their own.
  void Update(int ms) override;
  void PausedUpdate(int ms) override;
  const char* GetName() override;

  // Two buttons: the first sends (firstMessage, firstParam), the second
  // (secondMessage, secondParam); the second has the focus.
  void SetYesNo(int firstMessage, int firstParam, int secondMessage, int secondParam);
  // One button sending (message, param); a second button leaves.
  void SetOk(int message, int param);
  void SetTitle(const char* text);
  void SetTitleScale(float scale);
  // The dialog that takes the next input: this one, its parent once it
  // closed (null without one).
  DialogBoxEntity* HandleInput(Message* message);
  // A new dialog stacked on the topmost of this stack, which hides.
  DialogBoxEntity* OpenChild();
  // Shows or hides the title and the buttons.
  void ShowAll(bool shown);
  // Not alive; the parts leave (at once for a child); 1000001 back to 0
  // unless it was set before; the front end's widgets show again.
  void Close();

  TitleButton* GetTitle() const;
  TextButton* GetFirstButton() const;
  TextButton* GetSecondButton() const;
  Button* GetFocusedButton() const;
  DialogBoxEntity* GetParent() const;
  DialogBoxEntity* GetChild() const;
  bool WasAlreadyInMenu() const { return m_wasAlreadyInMenu; }
  bool IsFrontEndActive() const { return m_frontEndActive; }
  int GetFrontEndScreen() const { return m_frontEndScreen; }
  bool IsTwoButtonMode() const { return m_twoButtons; }
  bool IsOneButtonMode() const { return m_oneButton; }

 private:
  // The button (made when missing) with its text, message, way in and
  // arrival.
  TextButton* PrepareButton(EntityRef& ref, int textId, int message, int param, const ZVector3& from,
                            const ZVector3& to, int arriveDelay);
  void SetFocused(Button* button);
  // The paused flag back to 0, unless it was set before the dialog opened.
  void Unpause();

  EntityRef m_title;
  EntityRef m_first;
  EntityRef m_second;
  bool m_wasAlreadyInMenu = false;
  bool m_frontEndActive = false;
  int32_t m_frontEndScreen = 0;
  bool m_twoButtons = false;
  bool m_oneButton = false;
  EntityRef m_focused;
  EntityRef m_child;
  EntityRef m_parent;
  bool m_closed = false;
};

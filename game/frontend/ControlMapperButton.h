// One row of the control-mapping screen (entity type 1512, "Button"): the
// name of an action (move left, right, up, down, fire, swap) on the left
// and the name of the key or button bound to it for the current player on
// the right. Releasing fire on the row starts waiting for a key: the key
// text shows the prompt (text 3000081) and every binding group (12, then
// the players' 0-3) is switched off, so that the Input Task reports key
// events (MSG_KEY_UP with the five-word control description) instead of
// bound actions. The next such event becomes the player's press and release
// binding of the action (game values 5000 + 1000 x player + the action's
// offset, kind 7, persistent: the store re-registers them with the Input
// Task); the players' groups stay off and the menus' (12) come back, and 50
// ms later MSG_FE_SET_CONTROL_SCHEME is sent with the player. While
// waiting, nothing else is taken.
//
// The key text asks the Input Task for the control's name (17107) and how
// many bindings of players 0-3 use it (17111): used once, it shows in the
// player's colour; shared, in white (HasSharedKey reports it). A binding is
// named in those messages by a handle of the kernel's handle table
// (kGameObjectControlBinding), registered for the send only.
//
// The row owns its two texts: Release kills them (the destructor too, when
// it goes without a Release).
//
// Changes from the plain design:
// - Only players 0 and 1 have bindings here: SetPlayer with another player
//   keeps the player the row has (the plain design writes out of bounds).
// - While waiting, a MSG_KEY_UP without data is ignored and the row keeps
//   waiting (the plain design copies 20 bytes from it).
// - The bindings are passed to the Input Task as handles for the send, not
//   as pointers cut to 32 bits.
// - The texts are EntityRefs: a text the world already deleted (a purge)
//   is not touched.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"
#include "tasks/ControlBinding.h"

class TextEntity;

class ControlMapperButton : public Button {
 public:
  static constexpr int kTypeId = 1512;
  static constexpr int kPlayers = 2;
  static constexpr int kFirstBindingId = 5000;  // + 1000 x player + the action's offset
  static constexpr int kPromptText = 3000081;
  static constexpr uint8_t kTextColour[4] = {255, 216, 129, 255};
  static constexpr uint8_t kKeyColour[4] = {255, 0, 0, 255};
  static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
  static constexpr uint8_t kPlayerColours[4][4] = {
      {208, 31, 32, 255}, {12, 118, 202, 255}, {0, 146, 46, 255}, {155, 34, 204, 255}};
  // The front end's menu binding group and the players' groups 0-3.
  static constexpr int kMenuBindings = 12;

  // The two texts; value 0.5; player 0, no action.
  ControlMapperButton();
  // Kills the texts.
  ~ControlMapperButton() override;

  // Button::Update; the texts and the instance follow, larger and nearer
  // while focused, the label white while focused.
  void Update(int ms) override;
  // See the header: waiting takes only a key event; otherwise directions
  // navigate, a fire release starts waiting, anything else gives the row.
  Button* HandleInput(Message* message) override;
  // Kills the texts, deletes the instance, clears the alive flag.
  void Release() override;

  // Its own virtual operations, after Button's.
  // The player whose binding the row shows (0 or 1; others are ignored).
  virtual void SetPlayer(int player);
  // The action by its press message (17000, 17002, 17004, 17006, 17008,
  // 17012): both players' bindings and the label; then the key. Another id
  // logs "Unrecognised control mapper button type!" and loads nothing.
  virtual void SetControl(int pressMessage);

  // Whether player 0's or player 1's press binding uses a control that more
  // than one binding uses.
  bool HasSharedKey();

  int GetPlayer() const { return m_player; }
  int GetAction() const { return m_action; }
  bool IsWaitingForKey() const { return m_waiting; }
  const ControlBinding& GetPressBinding(int player) const { return m_bindings[player & 1].press; }
  const ControlBinding& GetReleaseBinding(int player) const { return m_bindings[player & 1].release; }
  int GetPressId(int player) const { return m_bindings[player & 1].pressId; }
  TextEntity* GetLabelText() const;
  TextEntity* GetKeyText() const;

 protected:
  // The key text shows the name of the current player's press binding and
  // takes its colour.
  void ShowKey();
  void ShowKeyColour();
  // How many bindings of players 0-3 use the control of the binding (0 when
  // nobody answers).
  static int CountUsers(ControlBinding& binding);

  struct PlayerBindings {
    int32_t pressId = 0;
    ControlBinding press{};
    int32_t releaseId = 0;
    ControlBinding release{};
  };

  int32_t m_player = 0;
  int32_t m_action = 0;
  int32_t m_lastKey = 0;
  bool m_waiting = false;
  EntityRef m_label;
  EntityRef m_key;
  PlayerBindings m_bindings[kPlayers];

 private:
  void StartWaiting();
  void TakeControl(const InputEvent& control);
};

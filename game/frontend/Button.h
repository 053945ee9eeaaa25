// The base of every front-end widget (entity type 1524 builds a plain
// "Button"): an entity that flies onto the screen to its target, takes menu
// input while it holds the focus, sends its select message and flies away
// when the screen changes.
//
// Its owner (the front end's screen builder) creates it through the entity
// factory, sets its target, delays, select message and parameter, flags and
// neighbours, then calls StartArriving. The front end hands every menu
// input message to the focused button's HandleInput and keeps what it
// returns as the new focus (null: no widget takes input any more).
//
// States (ButtonState): 0 none (no motion; input returns the button
// itself), 1 arriving (after its arrive delay it eases a tenth of the way
// per 10 ms towards the target, and becomes active once every axis is
// within 0.005), 2 active, 3 leaving, 4 leaving after select (it held the
// focus when it started to leave). A leaving button waits its leave delay,
// then accelerates away in z (60 a second) and up or down in y (16 above
// the middle, 17 below); once |z| exceeds 500 it posts MSG_BUTTON_GONE with
// itself as data and releases itself (its instance deleted, not alive), and
// the world deletes it at the end of the frame. Velocities are per frame and
// the accelerations per second, so the leave flight depends on the frame
// rate (the application bounds the frame time); it is kept so.
//
// The world owns a button's memory. Neighbours are weak references
// (EntityRef): a neighbour the world has deleted counts as none.
//
// Changes from the plain design:
// - Neighbours are EntityRefs, not plain pointers, so a button whose
//   neighbour was deleted never calls into freed memory.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"
#include "tasks/Message.h"

enum ButtonState : int32_t {
  kButtonNone = 0,
  kButtonArriving = 1,
  kButtonActive = 2,
  kButtonLeaving = 3,
  kButtonLeavingAfterSelect = 4,
};

class Button : public BaseEntity {
 public:
  static constexpr int kTypeId = 1524;
  // Neighbour directions, in the order the button keeps them.
  enum Direction : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };
  // The float game value through which the focused button moves the front
  // end's view (-0.05 x its y), and the start-up position of every button.
  static constexpr int kGameValueView = 2000004;
  static constexpr float kStartX = -500.0f;
  static constexpr float kStartY = 500.0f;
  static constexpr float kStartZ = 400.0f;
  static constexpr int kDefaultLeaveDelay = 210;

  // State 0 at (-500, 500, 400), no rotation or velocity, scale (1, 1, 1),
  // no collision shape; select message MSG_BUTTON_SELECTED with 0.
  Button();
  ~Button() override;

  // While alive: the state's motion (UpdateArriving, UpdateLeaving or
  // UpdateLeavingAfterSelect), then the instance (when there is one) takes
  // the position and scale.
  void Update(int ms) override;
  // Update: menus keep moving while the game is paused.
  void PausedUpdate(int ms) override;
  const char* GetName() override;

  // Its own virtual operations, after BaseEntity's.
  // The button that holds the focus afterwards, or null. States 0 give the
  // button itself, 3 and 4 null; with input-only-when-active, any state but
  // 2 gives the button itself. Select (17008) sends the select message with
  // its parameter at once, plays "MenuSelect" at the button and gives the
  // button itself when it keeps the focus after a select, else null. A
  // direction (17004 up, 17006 down, 17002 left, 17000 right) to a usable
  // neighbour plays "MenuMove" at the neighbour, moves the focus there and
  // gives the neighbour; without one (none, or disabled) the button itself
  // and no sound. Anything else gives the button itself.
  virtual Button* HandleInput(Message* message);
  // State 4 when focused, else 3; a negative z velocity becomes 0 and the
  // x and y velocities turn round.
  virtual void StartLeaving();
  // State 1.
  virtual void StartArriving();
  // Deletes the instance (when there is one) and clears the alive flag.
  virtual void Release();
  // Stores the focus; gaining it while active, with focus-moves-view set
  // and the game not paused (game value 1000001 not 1), sets the front
  // end's view (game value 2000004 = -0.05 x y). The index is for the
  // widgets that keep one focus per player.
  virtual void SetFocus(bool focused, int index = 0);
  virtual void SetDisabled(bool disabled);
  virtual void UpdateLeaving(int ms);
  virtual void UpdateArriving(int ms);
  // The base's leaves as UpdateLeaving does.
  virtual void UpdateLeavingAfterSelect(int ms);

  // Neighbours: any may be null.
  void SetNeighbours(Button* left, Button* right, Button* up, Button* down);
  void SetNeighbour(Direction direction, Button* neighbour);
  // The neighbour in that direction while it lives, else null.
  Button* GetNeighbour(Direction direction) const;

  // What the owner sets before StartArriving.
  void SetTarget(const ZVector3& target) { m_target = target; }
  void SetTarget(float x, float y, float z) { m_target = ZVector3(x, y, z); }
  const ZVector3& GetTarget() const { return m_target; }
  void SetArriveDelay(int ms) { m_arriveDelay = ms; }
  void SetLeaveDelay(int ms) { m_leaveDelay = ms; }
  int GetArriveDelay() const { return m_arriveDelay; }
  int GetLeaveDelay() const { return m_leaveDelay; }
  void SetDelays(int arriveMs, int leaveMs) {
    m_arriveDelay = arriveMs;
    m_leaveDelay = leaveMs;
  }
  void SetSelectMessage(int messageId, int param = 0) {
    m_selectMessage = messageId;
    m_selectParam = param;
  }
  int GetSelectMessage() const { return m_selectMessage; }
  int GetSelectParam() const { return m_selectParam; }
  void SetFocusMovesView(bool moves) { m_focusMovesView = moves; }
  void SetInputOnlyWhenActive(bool only) { m_inputOnlyWhenActive = only; }
  void SetKeepsFocusAfterSelect(bool keeps) { m_keepsFocusAfterSelect = keeps; }
  // The float the widgets use as a scale or a step.
  void SetButtonValue(float value) { m_value = value; }
  float GetButtonValue() const { return m_value; }
  void SetBaseScale(float scale) { m_baseScale = scale; }
  float GetBaseScale() const { return m_baseScale; }
  // The entity's scale, which Update hands the instance.
  void SetScaleVector(const ZVector3& scale) { m_scale = scale; }

  ButtonState GetState() const { return m_state; }
  bool IsFocused() const { return m_focused; }
  bool IsDisabled() const { return m_disabled; }
  bool IsInputOnlyWhenActive() const { return m_inputOnlyWhenActive; }
  bool KeepsFocusAfterSelect() const { return m_keepsFocusAfterSelect; }

 protected:
  // The arrive easing of the base, one frame of ms towards the target;
  // true once every axis is within 0.005 of it.
  bool EaseTowards(const ZVector3& target, float rate, int ms);
  // Posts MSG_BUTTON_GONE with this button as data.
  void PostGone();
  // The motion of the arriving and leaving states (UpdateArriving,
  // UpdateLeaving, UpdateLeavingAfterSelect); nothing in the others.
  void UpdateMotion(int ms);
  // The direction of a menu control's press (17004 up, 17006 down, 17002
  // left, 17000 right); false for any other message.
  static bool DirectionOf(int messageId, Direction* direction);

  bool m_focusMovesView = true;
  bool m_focused = false;
  bool m_disabled = false;
  bool m_inputOnlyWhenActive = false;
  bool m_keepsFocusAfterSelect = false;
  int32_t m_selectMessage;
  int32_t m_selectParam = 0;
  float m_value = 0.0f;
  float m_baseScale = 1.0f;
  int32_t m_leaveDelay = kDefaultLeaveDelay;
  int32_t m_arriveDelay = 0;
  ButtonState m_state = kButtonNone;
  ZVector3 m_target{0.0f, 0.0f, 0.0f};
  EntityRef m_neighbours[4];
};

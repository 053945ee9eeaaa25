// The script object type "Button": a control with two to four pictures (its
// states) that changes picture as the mouse presses, releases, enters and
// leaves it, or as its keys go down and up, and runs the script's actions on
// those events. The mode fixes how the states follow each other:
//   0 push button, 1 toggle, 2 set by the script, 3 push button with a
//   highlight, 4 toggle with pressed pictures, 5 highlight button.
// Each state is a CRPBtnState, a sprite object of its own in the display
// list; the button itself draws nothing. A button is never moveable.
// The states take no group: a button may outlive its group, and they would
// keep a link to the freed group.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CRPGraphicalObject.h"
#include "CRPMultipleCompressedSprite.h"

// One picture of a button, with its place against the button's position and
// the state each event leads to from it (-1: none).
class CRPBtnState : public CRPMultipleCompressedSprite {
 public:
  CRPBtnState(const CObjectInit& init, const CPictureRecord& picture) : CRPMultipleCompressedSprite(init, picture) {}

  // False while inactive; with pixel-precise detection an opaque pixel of
  // the picture; otherwise the clipping rectangle and the rectangle.
  bool HitTest(int32_t x, int32_t y) override;

  POINT m_stateOffset{0, 0};
  int32_t m_keyPressTarget = -1;
  int32_t m_keyReleaseTarget = -1;
  int32_t m_mouseDownTarget = -1;
  int32_t m_mouseUpTarget = -1;
  int32_t m_enterHeldTarget = -1;
  int32_t m_leaveHeldTarget = -1;
  int32_t m_enterTarget = -1;
  int32_t m_leaveTarget = -1;
};

class CRPButton : public CRPGraphicalObject {
 public:
  static constexpr int32_t kMsgSetState = 210;
  static constexpr int32_t kMsgGetState = 211;
  static constexpr int32_t kMsgSetStateName = 212;
  static constexpr int32_t kMsgGetStateName = 213;
  static constexpr int32_t kMsgDisplayDefault = 214;
  static constexpr int32_t kMsgFilter = 259;
  static constexpr int32_t kModeCount = 6;

  // One key of the button: a virtual-key code or a character.
  struct CKeyEntry {
    uint8_t code = 0;
    bool isVirtual = false;
  };

  // Kind 20, the rectangle (-1, -1, -1, -1), the second state as the
  // rectangle state.
  CRPButton();
  // Erased (repainting as KillErase says) while a display exists; the
  // states go with it.
  ~CRPButton() override;

  void ReceiveMessage(const CMessageRecord& msg) override;
  // Checks the mode and the state numbers (with their boxes), then, with 0,
  // makes the states, their transitions, the place and the keys.
  void Init(int32_t flag) override;
  // The repeat: every Delay milliseconds while pressed, actD (actUI when
  // actD is 0).
  void Update() override;
  // Due when the repeat delay of a held button ends.
  uint32_t MsUntilDue(uint32_t now) const override;
  void OnMouseDownInside() override;
  void OnMouseDownOutside() override;
  void OnMouseUpInside() override;
  void OnMouseUpOutside() override;
  void SetZ(int32_t z, bool repaint) override;
  bool HitTest(int32_t x, int32_t y) override;
  void MoveTo(int32_t x, int32_t y, bool repaint) override;
  void Display(bool repaint) override;
  int32_t EraseIfAt(int32_t x, int32_t y, bool repaint) override;
  void Erase(bool repaint) override;

  // Shows state n in place of the current one (no action runs). False for a
  // number outside the states made or equal to the current state.
  bool SetState(int32_t state);
  // The state at the index; null outside the states made.
  CRPBtnState* GetState(int32_t index) const;
  int32_t GetStateCount() const { return static_cast<int32_t>(m_states.size()); }
  int32_t GetCurrentState() const { return m_currentState; }
  const std::vector<CKeyEntry>& Keys() const { return m_keys; }
  bool IsMouseHeld() const { return m_mouseHeld; }
  bool IsHovering() const { return m_hovering; }
  bool IsKeyHeld() const { return m_keyHeld; }

  // Fields the parameter block fills.
  std::string m_resFile;
  std::vector<std::string> m_stateNames;
  int32_t m_mode = 0;
  int32_t m_stateCount = 0;
  int32_t m_currentState = 0;
  int32_t m_rectState = 1;
  int16_t m_keyCount = 0;
  std::vector<int32_t> m_keyCodes;
  std::vector<int32_t> m_keyVirtual;
  int16_t m_actD = 0;
  uint8_t m_repeat = 0;

 private:
  // The set-up's first step: false when the state number is out of range.
  bool CheckSetUp();
  void MakeStates();
  void SetUpTargets();
  void PlaceStates();
  void BuildKeys();
  CRPBtnState* CurrentState() const { return GetState(m_currentState); }
  // The button's rectangle becomes the rectangle state's.
  void TakeRectStateRect();
  void HoverEnter();
  void HoverLeave();
  void KeyPress();
  void KeyRelease();
  void OnKeyMessage(const CMessageRecord& msg);

  std::vector<std::unique_ptr<CRPBtnState>> m_states;
  std::vector<CKeyEntry> m_keys;
  bool m_mouseHeld = false;
  uint32_t m_keptScanCode = 0;
  bool m_hovering = false;
  bool m_keyHeld = false;
};

// The parameter block of "Button": the graphical object's keys and the
// button's own.
class CRPButtonParam : public CRPGraphicalObjectParam {
 public:
  CRPButtonParam();
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  CRPButton* Button() const { return static_cast<CRPButton*>(m_template.get()); }

  int16_t m_resFileSlot = -1;
  int16_t m_stateSlot = -1;
  int16_t m_modeSlot = -1;
  int16_t m_stateCountSlot = -1;
  int16_t m_stateNumberSlot = -1;
  int16_t m_rectStateSlot = -1;
  int16_t m_keyCountSlot = -1;
  int16_t m_keySlot = -1;
  int16_t m_virKeySlot = -1;
  int16_t m_actDSlot = -1;
  int16_t m_repeatSlot = -1;
};

class CInterpRPButton : public CInterpRPObject {
 public:
  CInterpRPButton() : CInterpRPObject("Button") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};

// Key objects (script type "Key"): run an action when a key goes down and
// another when it comes up. A key is a virtual-key code or a character, and
// may require Shift, Control and Alt to be held or up.
#pragma once

#include <cstdint>
#include <memory>

#include "CInterpRPObject.h"
#include "CRPObject.h"
#include "CRPObjectParam.h"

class CRPKey : public CRPObject {
 public:
  // Kind 3, id 0, active, status 1; Repeat 1, requirements -1, no actions.
  CRPKey();

  // Key down (8), key up (9) and character (160); others go to the base.
  void ReceiveMessage(const CMessageRecord& msg) override;
  // A release that the window never sees (it was inactive) leaves no key
  // pressed.
  void OnAppDeactivate() override { m_pressed = 0; }

  // Press: once while held when Repeat is 0, on every auto-repeat when 1.
  void OnDown();
  void OnUp();

  int32_t m_pressed = 0;
  int32_t m_repeat = 1;
  uint8_t m_key = 0;
  uint8_t m_virtualKey = 0;  // 1: m_key is a virtual-key code; 0: a character
  int16_t m_shift = -1;      // -1 any state, 0 up, 1 held
  int16_t m_control = -1;
  int16_t m_alt = -1;
  uint32_t m_scanCode = 0;   // of the press of a character key
  int16_t m_downAction = 0;
  int16_t m_upAction = 0;

 private:
  bool ModifiersMatch() const;
  bool AnyRequirement() const { return m_shift != -1 || m_control != -1 || m_alt != -1; }
  void RunAction(int16_t action);
};

class CRPKeyParam : public CRPObjectParam {
 public:
  explicit CRPKeyParam(std::unique_ptr<CRPKey> templateKey);
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  int16_t m_keySlot = -1;
  int16_t m_downSlot = -1;
  int16_t m_virtualKeySlot = -1;
  int16_t m_repeatSlot = -1;
  int16_t m_upSlot = -1;
  int16_t m_shiftSlot = -1;
  int16_t m_controlSlot = -1;
  int16_t m_altSlot = -1;
};

class CInterpRPKey : public CInterpRPObject {
 public:
  CInterpRPKey() : CInterpRPObject("Key") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};

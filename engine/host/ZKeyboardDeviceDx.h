// ZKeyboardDeviceDx: the system keyboard, 256 keys by DirectInput key code,
// acquired exclusively while the window is in the foreground.
#pragma once

#include "ZHostApi.h"
#include "ZInputDeviceDx.h"

class ZHOST_API ZKeyboardDeviceDx final : public ZInputDeviceDx {
  ZUV_DECLARE_CLASS(ZKeyboardDeviceDx)

  ZuvClass* GetClass() override { return &c_class; }

 protected:
  // Being typed a keyboard places this device under type 0 in the manager's lookup.
  int32_t Type() const override { return kInputDeviceKeyboard; }
  const char* Word() const override { return "keyboard"; }
  const DIDATAFORMAT* Format() const override { return &c_dfDIKeyboard; }
  // One byte per key code, the size c_dfDIKeyboard reads.
  DWORD StateSize() const override { return 256; }
  DWORD CooperativeLevel() const override {
    // Exclusive and foreground: the device can be acquired only while the window is in front, and
    // DISCL_NOWINKEY turns the Windows key off meanwhile.
    return DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;
  }
  void StoreInitialState(const uint8_t* data) override;
  bool Apply(DWORD offset, DWORD data, Change* change) override;
  // Keys are the only objects, so callbacks and names for axes or hats are refused.
  bool AllowsKind(int32_t kind) const override { return kind == kInputObjectButton; }
  bool ObjectOffset(int32_t kind, int32_t index, DWORD* offset) const override;

 private:
  ZKeyboardDeviceDx();
  ~ZKeyboardDeviceDx() override = default;
};

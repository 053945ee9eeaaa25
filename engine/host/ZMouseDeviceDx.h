// ZMouseDeviceDx: the system mouse: its buttons and its relative axes x, y
// and wheel (movement counts), shared with other programs while the window
// is in the foreground.
#pragma once

#include "ZHostApi.h"
#include "ZInputDeviceDx.h"

class ZHOST_API ZMouseDeviceDx final : public ZInputDeviceDx {
  ZUV_DECLARE_CLASS(ZMouseDeviceDx)

  ZuvClass* GetClass() override { return &c_class; }

 protected:
  int32_t Type() const override { return kInputDeviceMouse; }
  const char* Word() const override { return "mouse"; }
  const DIDATAFORMAT* Format() const override { return &c_dfDIMouse2; }
  DWORD StateSize() const override { return sizeof(DIMOUSESTATE2); }
  DWORD CooperativeLevel() const override {
    return DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;
  }
  void ReadCapabilities() override;
  void StoreInitialState(const uint8_t* data) override;
  bool Apply(DWORD offset, DWORD data, Change* change) override;
  bool AllowsKind(int32_t kind) const override {
    return kind == kInputObjectButton || kind == kInputObjectRelativeAxis;
  }
  bool ObjectOffset(int32_t kind, int32_t index, DWORD* offset) const override;

 private:
  ZMouseDeviceDx() = default;
  ~ZMouseDeviceDx() override = default;
};

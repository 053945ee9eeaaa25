// ZJoystickDeviceDx: one game controller: 32 buttons, 8 absolute axes (x, y,
// z, rx, ry, rz, slider 0, slider 1) normalised to -1.0 .. 1.0 over the
// range the device reports, and 4 hats in radians clockwise from north
// (-1.0 when centred). Shared with other programs while the window is in
// the foreground.
#pragma once

#include "ZHostApi.h"
#include "ZInputDeviceDx.h"

class ZHOST_API ZJoystickDeviceDx final : public ZInputDeviceDx {
  ZUV_DECLARE_CLASS(ZJoystickDeviceDx)

  static constexpr DWORD kButtons = 32;
  static constexpr DWORD kAxes = 8;
  static constexpr DWORD kHats = 4;

  ZuvClass* GetClass() override { return &c_class; }

  // 2 (value - min) / (max - min) - 1, the differences taken as unsigned
  // 32-bit numbers; 0.0 for a range without width.
  static float NormaliseAxis(DWORD value, LONG min, LONG max);
  // A point-of-view value (hundredths of a degree clockwise from north) in
  // radians; -1.0 for a centred hat (low 16 bits all ones).
  static float HatToRadians(DWORD value);

  bool IsPolledDevice() const { return m_polled; }

 protected:
  int32_t Type() const override { return kInputDeviceController; }
  const char* Word() const override { return "joystick"; }
  const DIDATAFORMAT* Format() const override { return &c_dfDIJoystick; }
  DWORD StateSize() const override { return sizeof(DIJOYSTATE); }
  DWORD CooperativeLevel() const override {
    return DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;
  }
  void ReadCapabilities() override;
  void ReadRanges() override;
  void StoreInitialState(const uint8_t* data) override;
  void BeforeRead() override;
  bool Apply(DWORD offset, DWORD data, Change* change) override;
  bool AllowsKind(int32_t kind) const override {
    return kind == kInputObjectButton || kind == kInputObjectAxis || kind == kInputObjectHat;
  }
  bool ObjectOffset(int32_t kind, int32_t index, DWORD* offset) const override;

 private:
  ZJoystickDeviceDx();
  ~ZJoystickDeviceDx() override = default;

  // The range each axis reported; an axis whose range could not be read
  // keeps 0 .. 0 and reads as centred.
  LONG m_min[kAxes] = {};
  LONG m_max[kAxes] = {};
  bool m_polled = false;
};

/*
 * Gives the game controller its part in the DirectInput device base: reading capabilities and axis
 * ranges, seeding the cached state from a full DIJOYSTATE snapshot, polling before reads when the
 * device needs it, and turning each buffered offset and value into a cached value plus a Change.
 * Offsets follow the DIJOYSTATE layout: eight axes in 4-byte slots from 0, then four hats from
 * DIJOFS_POV(0), then one byte per button. Until ReadRanges has stored a range, an axis keeps 0 ..
 * 0 and normalises to 0.0.
 */
#include "ZJoystickDeviceDx.h"

#include <cstring>
#include <numbers>

#include "ZHostUnit.h"

ZUV_IMPLEMENT_CLASS(ZJoystickDeviceDx, ZJoystickDeviceDx, CLSID_ZJoystickDeviceDx, g_ZHostUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZJoystickDeviceDx)
  ZUV_CHAIN_INTERFACE_MAP(ZInputDevice)
ZUV_END_INTERFACE_MAP()

namespace {

// The float's bit pattern as a 32-bit number, so an axis or hat reading can travel unaltered in a
// Change's unsigned value field.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

}  // namespace

ZJoystickDeviceDx::ZJoystickDeviceDx() {
  m_buttons.assign(kButtons, 0);
  m_axes.assign(kAxes, 0.0f);
  // Hats start at -1.0, the centred value, so a hat not yet read does not look pushed north.
  m_hats.assign(kHats, -1.0f);
}

float ZJoystickDeviceDx::NormaliseAxis(DWORD value, LONG min, LONG max) {
  // Unsigned subtraction keeps the width right even when max - min overflows LONG; for example min
  // -32768 and max 32767 give width 65535, and value 0 gives along 32768, so 2.0 * 32768 / 65535 -
  // 1 is about 0.0000153.
  const uint32_t width = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
  if (width == 0) return 0.0f;
  const uint32_t along = value - static_cast<uint32_t>(min);
  return static_cast<float>(2.0 * along / width - 1.0);
}

float ZJoystickDeviceDx::HatToRadians(DWORD value) {
  // Only the low 16 bits are tested, so both 0xFFFF and 0xFFFFFFFF read as centred.
  if ((value & 0xFFFF) == 0xFFFF) return -1.0f;
  // Hundredths of a degree: a full turn is 36000.
  return static_cast<float>(value * (2.0 * std::numbers::pi / 36000.0));
}

void ZJoystickDeviceDx::ReadCapabilities() {
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(DIDEVCAPS);
  if (SUCCEEDED(m_pDevice->GetCapabilities(&caps))) {
    m_polled = (caps.dwFlags & DIDC_POLLEDDEVICE) != 0;
  }
}

void ZJoystickDeviceDx::ReadRanges() {
  for (DWORD axis = 0; axis < kAxes; ++axis) {
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // The offset 4 * axis is that axis's slot in DIJOYSTATE, where lX .. lRz and both sliders are
    // consecutive LONGs from offset 0.
    range.diph.dwObj = 4 * axis;
    range.diph.dwHow = DIPH_BYOFFSET;
    // An axis the device lacks has no range; that is not an error.
    if (SUCCEEDED(m_pDevice->GetProperty(DIPROP_RANGE, &range.diph))) {
      m_min[axis] = range.lMin;
      m_max[axis] = range.lMax;
    }
  }
}

void ZJoystickDeviceDx::StoreInitialState(const uint8_t* data) {
  DIJOYSTATE state;
  // Copied out of the byte buffer, so the buffer need not be aligned for DIJOYSTATE.
  std::memcpy(&state, data, sizeof(state));
  for (DWORD i = 0; i < kButtons; ++i) m_buttons[i] = state.rgbButtons[i] ? 1 : 0;
  // The order matches the offset order, so index i uses m_min[i] and m_max[i].
  const LONG axes[kAxes] = {state.lX,  state.lY,  state.lZ,           state.lRx,
                            state.lRy, state.lRz, state.rglSlider[0], state.rglSlider[1]};
  for (DWORD i = 0; i < kAxes; ++i) {
    m_axes[i] = NormaliseAxis(static_cast<DWORD>(axes[i]), m_min[i], m_max[i]);
  }
  for (DWORD i = 0; i < kHats; ++i) m_hats[i] = HatToRadians(state.rgdwPOV[i]);
}

void ZJoystickDeviceDx::BeforeRead() {
  // A polled device updates its data only when asked, so it is polled before each read.
  if (m_polled) m_pDevice->Poll();
}

bool ZJoystickDeviceDx::Apply(DWORD offset, DWORD data, Change* change) {
  // Buttons are tested first: their offsets are one byte apart and need not be multiples of 4.
  if (offset >= DIJOFS_BUTTON(0) && offset < DIJOFS_BUTTON(kButtons)) {
    const DWORD button = offset - DIJOFS_BUTTON(0);
    const bool pressed = data != 0;
    m_buttons[button] = pressed ? 1 : 0;
    *change = Change{kInputObjectButton, static_cast<int32_t>(button), pressed ? 1u : 0u};
    return true;
  }
  if (offset % 4 != 0) return false;
  // Below DIJOFS_POV(0) lie the eight axes; offset 20, for example, is axis 5 (rz).
  if (offset < DIJOFS_POV(0)) {
    const DWORD axis = offset / 4;
    m_axes[axis] = NormaliseAxis(data, m_min[axis], m_max[axis]);
    *change = Change{kInputObjectAxis, static_cast<int32_t>(axis), Bits(m_axes[axis])};
    return true;
  }
  // Between the hats and the first button; offset 40, for example, is hat 2.
  if (offset < DIJOFS_BUTTON(0)) {
    const DWORD hat = (offset - DIJOFS_POV(0)) / 4;
    m_hats[hat] = HatToRadians(data);
    *change = Change{kInputObjectHat, static_cast<int32_t>(hat), Bits(m_hats[hat])};
    return true;
  }
  // Aligned offsets past the last button name nothing held here.
  return false;
}

// The inverse of Apply's mapping, bounded by the counts of each kind; a negative index is rejected
// before the unsigned cast could make it large.
bool ZJoystickDeviceDx::ObjectOffset(int32_t kind, int32_t index, DWORD* offset) const {
  if (index < 0) return false;
  const auto i = static_cast<DWORD>(index);
  switch (kind) {
    case kInputObjectButton:
      if (i >= kButtons) return false;
      *offset = DIJOFS_BUTTON(i);
      return true;
    case kInputObjectAxis:
      if (i >= kAxes) return false;
      *offset = 4 * i;
      return true;
    case kInputObjectHat:
      if (i >= kHats) return false;
      *offset = DIJOFS_POV(i);
      return true;
    default:
      return false;
  }
}

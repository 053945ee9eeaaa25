/*
 * Gives the mouse its part in the DirectInput device base: capabilities size the button and
 * relative-axis lists, clamped to what c_dfDIMouse2 holds, and Apply and ObjectOffset map between
 * those lists and the DIMOUSESTATE2 offsets (x, y and wheel at 0, 4 and 8, then eight one-byte
 * buttons).
 */
#include "ZMouseDeviceDx.h"

#include <algorithm>
#include <cstring>

#include "ZHostUnit.h"

ZUV_IMPLEMENT_CLASS(ZMouseDeviceDx, ZMouseDeviceDx, CLSID_ZMouseDeviceDx, g_ZHostUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZMouseDeviceDx)
  ZUV_CHAIN_INTERFACE_MAP(ZInputDevice)
ZUV_END_INTERFACE_MAP()

namespace {
constexpr DWORD kFormatButtons = 8;  // what the mouse data format holds
constexpr DWORD kFormatAxes = 3;
}  // namespace

void ZMouseDeviceDx::ReadCapabilities() {
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(DIDEVCAPS);
  // A failed read leaves zeroed capabilities, so both lists end up empty and ObjectOffset finds no
  // object.
  if (FAILED(m_pDevice->GetCapabilities(&caps))) caps = DIDEVCAPS{};
  // A mouse that reports 12 buttons keeps 8, the most the data format carries.
  m_buttons.assign(std::min(caps.dwButtons, kFormatButtons), 0);
  m_relativeAxes.assign(std::min(caps.dwAxes, kFormatAxes), 0);
}

void ZMouseDeviceDx::StoreInitialState(const uint8_t* data) {
  DIMOUSESTATE2 state;
  std::memcpy(&state, data, sizeof(state));
  // Both loops stop at the list sizes, so only reported buttons and axes are copied.
  for (size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i] = state.rgbButtons[i] ? 1 : 0;
  const int32_t axes[kFormatAxes] = {state.lX, state.lY, state.lZ};
  for (size_t i = 0; i < m_relativeAxes.size(); ++i) m_relativeAxes[i] = axes[i];
}

bool ZMouseDeviceDx::Apply(DWORD offset, DWORD data, Change* change) {
  if (offset == DIMOFS_X || offset == DIMOFS_Y || offset == DIMOFS_Z) {
    // Offsets 0, 4 and 8 become axes 0, 1 and 2.
    const DWORD axis = offset / 4;
    Store(m_relativeAxes, axis, static_cast<int32_t>(data));
    *change = Change{kInputObjectRelativeAxis, static_cast<int32_t>(axis), data};
    return true;
  }
  // All eight format buttons are accepted here, whatever count the capabilities gave.
  if (offset >= DIMOFS_BUTTON0 && offset <= DIMOFS_BUTTON7) {
    const DWORD button = offset - DIMOFS_BUTTON0;
    const bool pressed = data != 0;
    Store<uint8_t>(m_buttons, button, pressed ? 1 : 0);
    *change = Change{kInputObjectButton, static_cast<int32_t>(button), pressed ? 1u : 0u};
    return true;
  }
  return false;
}

bool ZMouseDeviceDx::ObjectOffset(int32_t kind, int32_t index, DWORD* offset) const {
  if (index < 0) return false;
  const auto i = static_cast<size_t>(index);
  // Bounded by the sizes ReadCapabilities chose; a 5-button mouse answers button indices 0 .. 4
  // only.
  if (kind == kInputObjectButton && i < m_buttons.size()) {
    *offset = DIMOFS_BUTTON0 + static_cast<DWORD>(i);
    return true;
  }
  if (kind == kInputObjectRelativeAxis && i < m_relativeAxes.size()) {
    *offset = 4 * static_cast<DWORD>(i);
    return true;
  }
  return false;
}

/*
 * Gives the keyboard its part in the DirectInput device base: the DirectInput key code is both the
 * object index and the data offset, so Apply and ObjectOffset map one to the other within 0 ..
 * 255.
 */
#include "ZKeyboardDeviceDx.h"

#include "ZHostUnit.h"

ZUV_IMPLEMENT_CLASS(ZKeyboardDeviceDx, ZKeyboardDeviceDx, CLSID_ZKeyboardDeviceDx, g_ZHostUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZKeyboardDeviceDx)
  ZUV_CHAIN_INTERFACE_MAP(ZInputDevice)
ZUV_END_INTERFACE_MAP()

ZKeyboardDeviceDx::ZKeyboardDeviceDx() { m_buttons.assign(256, 0); }

void ZKeyboardDeviceDx::StoreInitialState(const uint8_t* data) {
  // As DirectInput gives them: non-zero while pressed.
  m_buttons.assign(data, data + 256);
}

bool ZKeyboardDeviceDx::Apply(DWORD offset, DWORD data, Change* change) {
  // Offsets beyond the 256 key codes are not applied.
  if (offset >= 256) return false;
  const bool pressed = data != 0;
  m_buttons[offset] = pressed ? 1 : 0;
  *change = Change{kInputObjectButton, static_cast<int32_t>(offset), pressed ? 1u : 0u};
  return true;
}

bool ZKeyboardDeviceDx::ObjectOffset(int32_t kind, int32_t index, DWORD* offset) const {
  // Only key buttons exist on this device, so any other kind fails.
  if (kind != kInputObjectButton || index < 0 || index > 255) return false;
  *offset = static_cast<DWORD>(index);
  return true;
}

/*
 * Registers the mouse event class and implements its packed setters: type and button share one
 * byte, each masked to 4 bits so setting one keeps the other. The wheel is held as 16-bit units,
 * 120 per notch, and read back through kNotchesPerUnit. Screen positions are not supported: the
 * setter refuses and the getter zeroes its outputs.
 */
#include "ZMouseEvent.h"

#include <cmath>

#include "ZHostUnit.h"

ZUV_IMPLEMENT_EVENT_CLASS(ZMouseEvent, ZMouseEvent, CLSID_ZMouseEvent, g_ZHostUnit)
ZUV_BEGIN_INTERFACE_MAP(ZMouseEvent)
  ZUV_INTERFACE_ENTRY(IZMouseEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZMouseEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZUserEvent, IZMouseEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZEvent, IZMouseEvent)
ZUV_END_INTERFACE_MAP()

HRESULT ZMouseEvent::SetType(uint32_t type) {
  // A type above 15 keeps only its low 4 bits; 0x13, for example, stores 3.
  m_typeAndButton = static_cast<uint8_t>((m_typeAndButton & 0xF0) | (type & 0x0F));
  return S_OK;
}

HRESULT ZMouseEvent::SetButton(uint32_t button) {
  m_typeAndButton = static_cast<uint8_t>((m_typeAndButton & 0x0F) | ((button & 0x0F) << 4));
  return S_OK;
}

HRESULT ZMouseEvent::GetPosition(int* x, int* y) {
  // Either output may be null and is then skipped.
  if (x) *x = m_x;
  if (y) *y = m_y;
  return S_OK;
}

HRESULT ZMouseEvent::SetScreenPosition(int16_t, int16_t) { return E_NOTIMPL; }

HRESULT ZMouseEvent::GetScreenPosition(int* x, int* y) {
  if (x) *x = 0;
  if (y) *y = 0;
  return E_NOTIMPL;
}

// For example 1.5 notches give 180 units; -0.004 notches give -0.48, truncated to 0; 300 notches
// give 36000, kept at 32767.
HRESULT ZMouseEvent::SetWheel(float notches) {
  // Truncated towards zero; a turn beyond what 16 bits hold keeps the
  // largest value of its direction rather than wrapping around.
  const float units = notches * 120.0f;
  if (std::isnan(units)) {
    m_wheel = 0;
  } else if (units >= 32767.0f) {
    m_wheel = 32767;
  } else if (units <= -32768.0f) {
    m_wheel = -32768;
  } else {
    m_wheel = static_cast<int16_t>(units);
  }
  return S_OK;
}

// For example 180 units read back as about 1.5 notches.
float ZMouseEvent::GetWheel() { return static_cast<float>(m_wheel) * kNotchesPerUnit; }

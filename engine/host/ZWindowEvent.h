// ZWindowEvent: the window was shown, hidden, resized, activated,
// deactivated, or asked to close.
#pragma once

#include "ZEventImpl.h"
#include "ZHostApi.h"

// Each setter stores its value and answers S_OK, and each getter returns the stored value, which
// is zero until set. Nothing is checked, so any modifier and type byte is kept as given.
class ZHOST_API ZWindowEvent final : public ZEventImpl<IZWindowEvent> {
  ZUV_DECLARE_EVENT_CLASS(ZWindowEvent)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT SetModifiers(uint8_t modifiers) override {
    m_modifiers = modifiers;
    return S_OK;
  }
  uint8_t GetModifiers() override { return m_modifiers; }
  HRESULT SetType(uint8_t type) override {
    m_type = type;
    return S_OK;
  }
  uint8_t GetType() override { return m_type; }
  HRESULT SetSize(uint16_t width, uint16_t height) override {
    m_width = width;
    m_height = height;
    return S_OK;
  }
  // A null pointer skips that dimension. The 16-bit values widen to unsigned, so each lies in 0 to
  // 65535.
  HRESULT GetSize(unsigned* width, unsigned* height) override {
    if (width) *width = m_width;
    if (height) *height = m_height;
    return S_OK;
  }

 private:
  ZWindowEvent() = default;
  ~ZWindowEvent() = default;

  uint8_t m_modifiers = 0;
  uint8_t m_type = 0;
  uint16_t m_width = 0;
  uint16_t m_height = 0;
};

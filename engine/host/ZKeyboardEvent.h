// ZKeyboardEvent: a key went down or up. The key is the Win32 virtual-key
// code; the modifiers carry kZEventModifierSystemKey for a system key
// (Alt held).
#pragma once

#include "ZEventImpl.h"
#include "ZHostApi.h"

class ZHOST_API ZKeyboardEvent final : public ZEventImpl<IZKeyboardEvent> {
  ZUV_DECLARE_EVENT_CLASS(ZKeyboardEvent)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT SetModifiers(uint8_t modifiers) override {
    m_modifiers = modifiers;
    return S_OK;
  }
  uint8_t GetModifiers() override { return m_modifiers; }
  HRESULT SetKey(uint32_t code) override {
    m_keyAndDown = static_cast<uint16_t>((m_keyAndDown & kDownBit) | (code & kKeyMask));
    return S_OK;
  }
  uint32_t GetKey() override { return m_keyAndDown & kKeyMask; }
  HRESULT SetDown(uint32_t down) override {
    m_keyAndDown = static_cast<uint16_t>((m_keyAndDown & kKeyMask) | ((down & 1u) ? kDownBit : 0));
    return S_OK;
  }
  bool IsDown() override { return (m_keyAndDown & kDownBit) != 0; }

 private:
  static constexpr uint16_t kKeyMask = 0x7FFF;
  static constexpr uint16_t kDownBit = 0x8000;

  ZKeyboardEvent() = default;
  ~ZKeyboardEvent() = default;

  uint8_t m_modifiers = 0;
  uint16_t m_keyAndDown = 0;  // key code in bits 0-14, down flag in bit 15
};

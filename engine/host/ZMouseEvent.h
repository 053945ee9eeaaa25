// ZMouseEvent: the mouse moved, a button went down, up or was double
// clicked, or the wheel turned. Type and button share one word, 4 bits
// each.
#pragma once

#include "ZEventImpl.h"
#include "ZHostApi.h"

class ZHOST_API ZMouseEvent final : public ZEventImpl<IZMouseEvent> {
  ZUV_DECLARE_EVENT_CLASS(ZMouseEvent)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT SetModifiers(uint8_t modifiers) override {
    m_modifiers = modifiers;
    return S_OK;
  }
  uint8_t GetModifiers() override { return m_modifiers; }
  HRESULT SetType(uint32_t type) override;
  uint32_t GetType() override { return m_typeAndButton & 0x0F; }
  HRESULT SetPosition(int16_t x, int16_t y) override {
    m_x = x;
    m_y = y;
    return S_OK;
  }
  HRESULT GetPosition(int* x, int* y) override;
  HRESULT SetScreenPosition(int16_t x, int16_t y) override;
  HRESULT GetScreenPosition(int* x, int* y) override;
  HRESULT SetWheel(float notches) override;
  float GetWheel() override;
  HRESULT SetButton(uint32_t button) override;
  uint32_t GetButton() override { return (m_typeAndButton >> 4) & 0x0F; }

  // One notch of the wheel is 120 units; this is the factor from units to
  // notches (a little above 1/120, so that a whole number of units turned
  // into notches and back never loses a unit).
  static constexpr float kNotchesPerUnit = 0.008333334f;

 private:
  ZMouseEvent() = default;
  ~ZMouseEvent() = default;

  uint8_t m_modifiers = 0;
  uint8_t m_typeAndButton = 0;  // type in bits 0-3, button in bits 4-7
  int16_t m_x = 0;
  int16_t m_y = 0;
  int16_t m_wheel = 0;  // 120 per notch
};

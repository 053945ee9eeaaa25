// The interfaces of the engine's window and input events. Every event is a
// small reference-counted object made by class id from its class record
// (ZEventClass); listeners select events by that record (GetClass).
//
// Packed fields keep only their own bits: a setter given a wider value keeps
// the low bits and leaves the other fields of the same word as they were.
// Every setter returns 0.
#pragma once

#include <cstdint>

#include "IZTypedObject.h"
#include "ZuvGuid.h"
#include "win/types.h"
#include "win/user.h"

inline constexpr IID IID_IZEvent = ZuvGuid("632C03D6-AC6D-4EE7-B135-361F6C02C720");
// Answered by the events of the user's window and input (keyboard, mouse,
// window), through their IZEvent.
inline constexpr IID IID_IZUserEvent = ZuvGuid("254BFC70-F1A1-4485-A863-60D5A7825C76");
inline constexpr IID IID_IZKeyboardEvent = ZuvGuid("22D07004-10EF-4D00-90E7-DB8E806EAEAB");
inline constexpr IID IID_IZMouseEvent = ZuvGuid("D02650B6-C83D-4CE3-BF9A-747DB26BAB60");
inline constexpr IID IID_IZWindowEvent = ZuvGuid("DB013B13-6439-4642-B401-9433183D27A4");
inline constexpr IID IID_IZSystemEvent = ZuvGuid("2F46FE25-612A-4F3D-847A-9FE9F4AED0AA");
inline constexpr IID IID_IZWin32SystemEvent = ZuvGuid("010A41A0-CA84-4A87-AC57-1B5C1610036C");

inline constexpr CLSID CLSID_ZKeyboardEvent = ZuvGuid("B6661D02-0713-4567-A7FD-D841BF9BD8E2");
inline constexpr CLSID CLSID_ZMouseEvent = ZuvGuid("2ACA0EF3-FFDB-4F0A-AA75-0126378CAAF6");
inline constexpr CLSID CLSID_ZWindowEvent = ZuvGuid("D584562D-B02A-4F26-938B-A66BEB436389");
inline constexpr CLSID CLSID_ZSystemEvent = ZuvGuid("F68ED78F-17CF-4F8F-B971-29A861450540");
inline constexpr CLSID CLSID_ZWin32SystemEvent = ZuvGuid("F244412A-97FA-4F1C-8AAC-08963527ACF6");

// What every event has: a 32-bit value for the user and the window the event
// came from (the renderer's window object; no reference is held).
struct IZEvent : public IZTypedObject {
  // Nothing to prepare; returns 0.
  virtual HRESULT Initialize() = 0;
  virtual int32_t GetUserValue() = 0;
  virtual HRESULT SetUserValue(int32_t value) = 0;
  virtual HRESULT SetWindow(void* window) = 0;
  virtual void* GetWindow() = 0;

 protected:
  ~IZEvent() = default;
};

// Modifier flags of keyboard events.
inline constexpr uint8_t kZEventModifierSystemKey = 0x80;  // Alt held: a system key message

struct IZKeyboardEvent : public IZEvent {
  virtual HRESULT SetModifiers(uint8_t modifiers) = 0;
  virtual uint8_t GetModifiers() = 0;
  // The Win32 virtual-key code, 15 bits.
  virtual HRESULT SetKey(uint32_t code) = 0;
  virtual uint32_t GetKey() = 0;
  // Bit 0 of the value.
  virtual HRESULT SetDown(uint32_t down) = 0;
  virtual bool IsDown() = 0;

 protected:
  ~IZKeyboardEvent() = default;
};

enum ZMouseEventTypeEnum : uint32_t {
  kMouseEventMove = 0,  // a move or a wheel turn
  kMouseEventDoubleClick = 1,
  kMouseEventButtonDown = 2,
  kMouseEventButtonUp = 3
};

enum ZMouseButtonEnum : uint32_t {
  kMouseButtonLeft = 0,
  kMouseButtonMiddle = 1,
  kMouseButtonRight = 2,
  kMouseButtonExtra1 = 4,
  kMouseButtonExtra2 = 5
};

struct IZMouseEvent : public IZEvent {
  // The Win32 MK_ flags of the message, low 8 bits.
  virtual HRESULT SetModifiers(uint8_t modifiers) = 0;
  virtual uint8_t GetModifiers() = 0;
  // 4 bits.
  virtual HRESULT SetType(uint32_t type) = 0;
  virtual uint32_t GetType() = 0;
  // Client coordinates.
  virtual HRESULT SetPosition(int16_t x, int16_t y) = 0;
  virtual HRESULT GetPosition(int* x, int* y) = 0;
  // Not kept by mouse events: the set answers E_NOTIMPL, the get writes 0 to
  // both and answers E_NOTIMPL.
  virtual HRESULT SetScreenPosition(int16_t x, int16_t y) = 0;
  virtual HRESULT GetScreenPosition(int* x, int* y) = 0;
  // In notches; kept in the Win32 units of 120 per notch, signed 16-bit.
  virtual HRESULT SetWheel(float notches) = 0;
  virtual float GetWheel() = 0;
  // 4 bits.
  virtual HRESULT SetButton(uint32_t button) = 0;
  virtual uint32_t GetButton() = 0;

 protected:
  ~IZMouseEvent() = default;
};

enum ZWindowEventTypeEnum : uint8_t {
  kWindowEventShown = 0,
  kWindowEventHidden = 1,
  kWindowEventResized = 2,
  kWindowEventActivated = 3,
  kWindowEventDeactivated = 4,
  kWindowEventCloseRequested = 5
};

struct IZWindowEvent : public IZEvent {
  virtual HRESULT SetModifiers(uint8_t modifiers) = 0;
  virtual uint8_t GetModifiers() = 0;
  virtual HRESULT SetType(uint8_t type) = 0;
  virtual uint8_t GetType() = 0;
  // The new client size of a resize.
  virtual HRESULT SetSize(uint16_t width, uint16_t height) = 0;
  virtual HRESULT GetSize(unsigned* width, unsigned* height) = 0;

 protected:
  ~IZWindowEvent() = default;
};

// An event of the operating system; a plain system event carries nothing.
struct IZSystemEvent : public IZEvent {
 protected:
  ~IZSystemEvent() = default;
};

// A window message, as the message pump took it.
struct IZWin32SystemEvent : public IZSystemEvent {
  virtual HRESULT SetMessage(const MSG* message) = 0;
  virtual const MSG* GetMessage() = 0;

 protected:
  ~IZWin32SystemEvent() = default;
};

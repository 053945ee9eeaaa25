// ZSystemEvent: an event of the operating system, and ZWin32SystemEvent,
// its kind that carries one window message as the pump took it. A plain
// system event answers only for the system-event interface; the Win32 kind
// answers for IZEvent too.
#pragma once

#include "ZEventImpl.h"
#include "ZHostApi.h"

class ZHOST_API ZSystemEvent final : public ZEventImpl<IZSystemEvent> {
  ZUV_DECLARE_EVENT_CLASS(ZSystemEvent)

  ZuvClass* GetClass() override { return &c_class; }

 private:
  ZSystemEvent() = default;
  ~ZSystemEvent() = default;
};

class ZHOST_API ZWin32SystemEvent final : public ZEventImpl<IZWin32SystemEvent> {
  ZUV_DECLARE_EVENT_CLASS(ZWin32SystemEvent)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT SetMessage(const MSG* message) override {
    if (message) m_message = *message;
    return S_OK;
  }
  const MSG* GetMessage() override { return &m_message; }

 private:
  ZWin32SystemEvent() = default;
  ~ZWin32SystemEvent() = default;

  MSG m_message{};
};

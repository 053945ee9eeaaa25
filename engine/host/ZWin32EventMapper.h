// ZWin32EventMapper: turns the messages of the game window into engine
// events (keyboard, mouse and window events, or one system event per
// message with translation off) and pumps the thread's message queue.
// Events made while no listener is given wait in the mapper's queue, each
// with one reference, until a pump hands them on.
#pragma once

#include <deque>

#include "IZEvent.h"
#include "IZWin32EventMapper.h"
#include "ZHostApi.h"
#include "ZuvObject.h"

class ZHOST_API ZWin32EventMapper final : public ZuvObjectRootBase, public IZWin32EventMapper {
  ZUV_DECLARE_CLASS(ZWin32EventMapper)

  HRESULT SetTranslate(bool translate) override {
    m_translate = translate ? 1 : 0;
    return S_OK;
  }
  bool GetTranslate() override { return m_translate != 0; }
  int32_t Pump(IZEventDispatcher* listener) override;
  int32_t HandleMessage(IZEventDispatcher* listener, void* window, HWND hwnd, UINT message,
                        WPARAM wParam, LPARAM lParam) override;
  ZuvClass* GetClass() override { return &c_class; }

  // Events waiting for a pump with a listener.
  int32_t GetQueuedEventCount() const { return static_cast<int32_t>(m_queue.size()); }

 private:
  ZWin32EventMapper();
  ~ZWin32EventMapper();

  // The event of a message with translation on, with the creation
  // reference; null for a message the mapper does not translate.
  IZEvent* Translate(UINT message, WPARAM wParam, LPARAM lParam);
  // The message as a system event, with the creation reference.
  IZEvent* Wrap(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Hands the queued events to the listener, first in first out.
  void Deliver(IZEventDispatcher* listener);

  uint8_t m_translate = 1;
  MSG m_current{};        // the message the pump took last
  bool m_pumping = false;  // m_current is being dispatched
  std::deque<IZEvent*> m_queue;
};

#include "ZWin32EventMapper.h"

#include "IZEventDispatcher.h"
#include "ZHostUnit.h"
#include "ZKeyboardEvent.h"
#include "ZMouseEvent.h"
#include "ZSystemEvent.h"
#include "ZWindowEvent.h"

ZUV_IMPLEMENT_CLASS(ZWin32EventMapper, ZWin32EventMapper, CLSID_ZWin32EventMapper, g_ZHostUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZWin32EventMapper)
  ZUV_INTERFACE_ENTRY(IZWin32EventMapper)
ZUV_END_INTERFACE_MAP()

namespace {

// A new event of the class, through interface I, holding the creation
// reference; null when the class cannot make one.
template <class I>
I* NewEvent(ZuvClass& record, REFIID iid) {
  IUnknown* unknown = record._CreateInstance();
  if (!unknown) return nullptr;
  I* event = nullptr;
  if (FAILED(unknown->QueryInterface(iid, reinterpret_cast<void**>(&event)))) {
    unknown->AddRef();  // not the kind asked for: let it go again
    unknown->Release();
    return nullptr;
  }
  return event;
}

int16_t LowWord(LPARAM value) { return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF); }
int16_t HighWord(LPARAM value) {
  return static_cast<int16_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
}

IZEvent* WindowEvent(uint8_t type) {
  IZWindowEvent* event = NewEvent<IZWindowEvent>(ZWindowEvent::c_class, IID_IZWindowEvent);
  if (event) event->SetType(type);
  return event;
}

IZEvent* KeyEvent(WPARAM key, bool down, uint8_t modifiers) {
  IZKeyboardEvent* event = NewEvent<IZKeyboardEvent>(ZKeyboardEvent::c_class, IID_IZKeyboardEvent);
  if (event) {
    event->SetKey(static_cast<uint32_t>(key));
    event->SetDown(down ? 1 : 0);
    event->SetModifiers(modifiers);
  }
  return event;
}

// A mouse event of the type at the message's position, with the message's
// key flags.
IZMouseEvent* MouseEvent(uint32_t type, WPARAM wParam, LPARAM lParam) {
  IZMouseEvent* event = NewEvent<IZMouseEvent>(ZMouseEvent::c_class, IID_IZMouseEvent);
  if (event) {
    event->SetType(type);
    event->SetPosition(LowWord(lParam), HighWord(lParam));
    event->SetModifiers(static_cast<uint8_t>(wParam & 0xFFFF));
  }
  return event;
}

IZEvent* ButtonEvent(uint32_t type, uint32_t button, WPARAM wParam, LPARAM lParam) {
  IZMouseEvent* event = MouseEvent(type, wParam, lParam);
  if (event) event->SetButton(button);
  return event;
}

// The extra buttons: the message's high word names the button (1 or 2).
uint32_t ExtraButton(WPARAM wParam) { return static_cast<uint32_t>((wParam >> 16) & 0xFFFF) + 3; }

}  // namespace

ZWin32EventMapper::ZWin32EventMapper() = default;

ZWin32EventMapper::~ZWin32EventMapper() {
  for (IZEvent* event : m_queue) event->Release();
  m_queue.clear();
}

int32_t ZWin32EventMapper::Pump(IZEventDispatcher* listener) {
  while (PeekMessageA(&m_current, nullptr, 0, 0, PM_REMOVE)) {
    // The quit stops the pump at once; what was queued waits for the next.
    if (m_current.message == WM_QUIT) return 1;
    TranslateMessage(&m_current);
    const bool wasPumping = m_pumping;
    m_pumping = true;
    DispatchMessageA(&m_current);
    m_pumping = wasPumping;
  }
  Deliver(listener);
  return 0;
}

void ZWin32EventMapper::Deliver(IZEventDispatcher* listener) {
  // Without a listener the events stay queued for a pump that has one.
  if (!listener) return;
  while (!m_queue.empty()) {
    IZEvent* event = m_queue.front();
    m_queue.pop_front();
    listener->QueueEvent(event);
    event->Release();
  }
}

IZEvent* ZWin32EventMapper::Wrap(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  IZWin32SystemEvent* event =
      NewEvent<IZWin32SystemEvent>(ZWin32SystemEvent::c_class, IID_IZWin32SystemEvent);
  if (!event) return nullptr;
  // The message handled, with the time and cursor position of the pump's
  // message when that is the one; a message sent to the window procedure
  // outside the pump gets the time and position of now.
  MSG msg{hwnd, message, wParam, lParam, 0, {0, 0}};
  if (m_pumping && m_current.hwnd == hwnd && m_current.message == message &&
      m_current.wParam == wParam && m_current.lParam == lParam) {
    msg.time = m_current.time;
    msg.pt = m_current.pt;
  } else {
    msg.time = static_cast<DWORD>(GetMessageTime());
    GetCursorPos(&msg.pt);
  }
  event->SetMessage(&msg);
  return event;
}

IZEvent* ZWin32EventMapper::Translate(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      IZWindowEvent* event = NewEvent<IZWindowEvent>(ZWindowEvent::c_class, IID_IZWindowEvent);
      if (event) {
        event->SetType(kWindowEventResized);
        event->SetSize(static_cast<uint16_t>(LowWord(lParam)), static_cast<uint16_t>(HighWord(lParam)));
      }
      return event;
    }
    case WM_ACTIVATE:
      return WindowEvent((wParam & 0xFFFF) == WA_INACTIVE ? kWindowEventDeactivated
                                                          : kWindowEventActivated);
    case WM_CLOSE:
      return WindowEvent(kWindowEventCloseRequested);
    case WM_SHOWWINDOW:
      return WindowEvent(wParam ? kWindowEventShown : kWindowEventHidden);
    case WM_KEYDOWN:
      return KeyEvent(wParam, true, 0);
    case WM_SYSKEYDOWN:
      return KeyEvent(wParam, true, kZEventModifierSystemKey);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return KeyEvent(wParam, false, 0);
    case WM_MOUSEMOVE:
      return MouseEvent(kMouseEventMove, wParam, lParam);
    case WM_LBUTTONDOWN:
      return ButtonEvent(kMouseEventButtonDown, kMouseButtonLeft, wParam, lParam);
    case WM_RBUTTONDOWN:
      return ButtonEvent(kMouseEventButtonDown, kMouseButtonRight, wParam, lParam);
    case WM_MBUTTONDOWN:
      return ButtonEvent(kMouseEventButtonDown, kMouseButtonMiddle, wParam, lParam);
    case WM_XBUTTONDOWN:
      return ButtonEvent(kMouseEventButtonDown, ExtraButton(wParam), wParam, lParam);
    case WM_LBUTTONUP:
      return ButtonEvent(kMouseEventButtonUp, kMouseButtonLeft, wParam, lParam);
    case WM_RBUTTONUP:
      return ButtonEvent(kMouseEventButtonUp, kMouseButtonRight, wParam, lParam);
    case WM_MBUTTONUP:
      return ButtonEvent(kMouseEventButtonUp, kMouseButtonMiddle, wParam, lParam);
    case WM_XBUTTONUP:
      return ButtonEvent(kMouseEventButtonUp, ExtraButton(wParam), wParam, lParam);
    case WM_LBUTTONDBLCLK:
      return ButtonEvent(kMouseEventDoubleClick, kMouseButtonLeft, wParam, lParam);
    case WM_RBUTTONDBLCLK:
      return ButtonEvent(kMouseEventDoubleClick, kMouseButtonRight, wParam, lParam);
    case WM_MBUTTONDBLCLK:
      return ButtonEvent(kMouseEventDoubleClick, kMouseButtonMiddle, wParam, lParam);
    case WM_XBUTTONDBLCLK:
      return ButtonEvent(kMouseEventDoubleClick, ExtraButton(wParam), wParam, lParam);
    case WM_MOUSEWHEEL: {
      // The position is where the message puts it (screen coordinates).
      IZMouseEvent* event = MouseEvent(kMouseEventMove, wParam, lParam);
      if (event) {
        const int16_t units = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
        event->SetWheel(static_cast<float>(units) * ZMouseEvent::kNotchesPerUnit);
      }
      return event;
    }
    default:
      return nullptr;
  }
}

int32_t ZWin32EventMapper::HandleMessage(IZEventDispatcher* listener, void* window, HWND hwnd,
                                         UINT message, WPARAM wParam, LPARAM lParam) {
  IZEvent* event = m_translate ? Translate(message, wParam, lParam)
                               : Wrap(hwnd, message, wParam, lParam);
  if (!event) return 0;
  event->SetUserValue(0);
  event->SetWindow(window);
  if (listener) {
    listener->QueueEvent(event);
  } else {
    event->AddRef();
    m_queue.push_back(event);
  }
  event->Release();
  // The close request still goes to the default procedure, which destroys
  // the window.
  return message == WM_CLOSE ? 0 : 1;
}

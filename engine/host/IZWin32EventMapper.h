// The Win32 event mapper: it owns the thread's message pump and turns the
// window messages that the window procedure offers it into engine events.
#pragma once

#include <cstdint>

#include "ZuvGuid.h"
#include "win/types.h"
#include "win/user.h"

class ZuvClass;
struct IZEventDispatcher;

inline constexpr CLSID CLSID_ZWin32EventMapper = ZuvGuid("3F8881DC-4CEF-47A8-AA1C-88DF0B746A8E");
inline constexpr IID IID_IZWin32EventMapper = ZuvGuid("185C506C-4E07-469C-86C7-26A3B5A164FC");

struct IZWin32EventMapper : public IUnknown {
  // On (the default): messages become keyboard, mouse and window events and
  // other messages are left alone. Off: every message becomes a
  // ZWin32SystemEvent.
  virtual HRESULT SetTranslate(bool translate) = 0;
  virtual bool GetTranslate() = 0;
  // Dispatches every waiting message, then hands the events queued meanwhile
  // to the listener in arrival order. Returns 1 when it met the quit message
  // (and stopped there, leaving the events queued), else 0.
  virtual int32_t Pump(IZEventDispatcher* listener) = 0;
  // Called by the window procedure with each message: makes the matching
  // event, gives it the window and hands it to the listener, or queues it
  // when there is none. Returns 1 when the message was handled (the window
  // procedure then answers 0 without the default procedure), 0 when not.
  virtual int32_t HandleMessage(IZEventDispatcher* listener, void* window, HWND hwnd,
                                UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZWin32EventMapper() = default;
};

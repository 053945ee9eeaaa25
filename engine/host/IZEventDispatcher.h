// The application's side of event delivery: the dispatcher that event
// sources hand their events to, and the listeners it delivers them to. The
// application implements both; the event mapper only calls QueueEvent.
//
// Listeners sit in six lists by priority, 0 served first. A listener's
// filter is an event class record: it receives events of that class and of
// its derived classes; a null filter receives every event. A listener
// answers 1 to let an event go on to the next listener; any other answer
// stops the event there.
#pragma once

#include <cstdint>

#include "IZEvent.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZuvClass;
struct IZWin32EventMapper;

inline constexpr IID IID_IZEventDispatcher = ZuvGuid("DA34F9F3-306B-470D-B650-AE266A9DF972");
inline constexpr IID IID_IZEventListener = ZuvGuid("A19ABBCB-C3D0-4F2C-ACD6-EC2E32DE5F6C");

inline constexpr int32_t kEventListenerPriorities = 6;

struct IZEventListener : public IUnknown {
  virtual HRESULT SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() = 0;
  virtual int32_t HandleEvent(IZEvent* event) = 0;

 protected:
  ~IZEventListener() = default;
};

struct IZEventDispatcher : public IUnknown {
  // Take a reference and insert at the front (back) of the priority's list.
  virtual HRESULT AddListenerFront(IZEventListener* listener, ZuvClass* filter,
                                   int32_t priority) = 0;
  virtual HRESULT AddListenerBack(IZEventListener* listener, ZuvClass* filter,
                                  int32_t priority) = 0;
  // The first entry of the list with that listener and filter; E_FAIL when
  // there is none.
  virtual HRESULT RemoveListener(IZEventListener* listener, ZuvClass* filter,
                                 int32_t priority) = 0;
  virtual int32_t GetListenerCount(int32_t priority) = 0;
  virtual IZEventListener* GetListener(int32_t priority, int32_t index) = 0;
  virtual ZuvClass* GetListenerFilter(int32_t priority, int32_t index) = 0;
  // Sources are pumped, in order, at each dispatch.
  virtual HRESULT AddSourceFront(IZWin32EventMapper* source) = 0;
  virtual HRESULT AddSourceBack(IZWin32EventMapper* source) = 0;
  virtual HRESULT RemoveSource(IZWin32EventMapper* source) = 0;
  virtual int32_t GetSourceCount() = 0;
  virtual IZWin32EventMapper* GetSource(int32_t index) = 0;
  // Takes a reference and appends the event to the queue; returns 0.
  virtual HRESULT QueueEvent(IZEvent* event) = 0;
  // Not provided: answers E_NOTIMPL.
  virtual HRESULT FlushEvents() = 0;
  virtual int32_t GetQueuedEventCount() = 0;
  // Nothing to do between dispatches: answers 0.
  virtual HRESULT Idle() = 0;
  // The first queued event (no reference added), or null.
  virtual IZEvent* PeekEvent() = 0;
  // Pumps the sources, then delivers one queued event.
  virtual int32_t Dispatch() = 0;

 protected:
  ~IZEventDispatcher() = default;
};

// ZuvAppBase: the plain application. It keeps its name, sets up the
// engine's storages (a multi-storage over the default storage becomes the
// default storage) and is the event dispatcher of the program: event
// sources (the window-event mapper) are pumped, the events they make are
// queued and each is handed to the listeners of six priority lists,
// priority 0 first, list order within a priority. The application is
// itself a listener (priority 4, no filter).
//
// A listener with a filter class gets only events of that class or of a
// class derived from it (followed up the parent records); a listener that
// is not enabled is passed over. A listener answering other than 1 stops
// the event. An event is held by its own reference while it is delivered,
// so a handler may pump and dispatch again (the display toggle does): the
// nested dispatch delivers the rest of the queue before the outer handler
// returns.
//
// The object lives on the program's stack: AddRef and Release answer 1.
// Its class record "ZuvAppBase" (unit "ZuvHelp") has no class id and no
// create function: the class is only derived from.
//
// Changes from the plain design:
// - A priority outside 0-5 or a position outside a list is refused (E_INVALIDARG,
//   null) instead of reading past the lists.
// - Create returns the result of OnCreate, so that the program can tell a
//   start-up that failed (no renderer) from one that worked; the plain
//   design returns nothing and runs the main loop regardless.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "IZEventDispatcher.h"
#include "IZWin32EventMapper.h"
#include "ZMultiStorage.h"
#include "ZString.h"
#include "ZuvClass.h"
#include "ZuvConfig.h"
#include "ZuvPtr.h"
#include "app/IZApp.h"

class ZuvAppBase : public IZApp, public IZEventDispatcher, public IZEventListener {
 public:
  static ZuvClass c_class;
  static const _ZUV_INTMAP_ENTRY* _GetEntries();

  ZuvAppBase();
  ~ZuvAppBase() override;
  ZuvAppBase(const ZuvAppBase&) = delete;
  ZuvAppBase& operator=(const ZuvAppBase&) = delete;

  // IUnknown (all three interfaces).
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  // IZApp.
  HRESULT MountFolder(const ZString& name) override;
  HRESULT MountStorage(IZStorage* storage, bool mount) override;
  ZuvClass* GetClass() override { return &c_class; }
  int32_t Run() override { return 0; }
  HRESULT OnCreate() override { return 0; }
  HRESULT Shutdown() override { return 0; }

  // IZEventDispatcher.
  HRESULT AddListenerFront(IZEventListener* listener, ZuvClass* filter, int32_t priority) override;
  HRESULT AddListenerBack(IZEventListener* listener, ZuvClass* filter, int32_t priority) override;
  HRESULT RemoveListener(IZEventListener* listener, ZuvClass* filter, int32_t priority) override;
  int32_t GetListenerCount(int32_t priority) override;
  IZEventListener* GetListener(int32_t priority, int32_t index) override;
  ZuvClass* GetListenerFilter(int32_t priority, int32_t index) override;
  HRESULT AddSourceFront(IZWin32EventMapper* source) override;
  HRESULT AddSourceBack(IZWin32EventMapper* source) override;
  HRESULT RemoveSource(IZWin32EventMapper* source) override;
  int32_t GetSourceCount() override { return static_cast<int32_t>(m_Sources.size()); }
  IZWin32EventMapper* GetSource(int32_t index) override;
  HRESULT QueueEvent(IZEvent* event) override;
  HRESULT FlushEvents() override { return E_NOTIMPL; }
  int32_t GetQueuedEventCount() override { return static_cast<int32_t>(m_EventQueue.size()); }
  HRESULT Idle() override { return 0; }
  IZEvent* PeekEvent() override { return m_EventQueue.empty() ? nullptr : m_EventQueue.front(); }
  int32_t Dispatch() override;

  // IZEventListener.
  HRESULT SetEnabled(bool enabled) override;
  bool IsEnabled() override { return m_ListenerEnabled != 0; }
  // The plain application lets every event go on: 1.
  int32_t HandleEvent(IZEvent* event) override;

  // Names the application (configuration variable "AppName"), sets the
  // given configuration pairs (up to the first without a name), puts a
  // multi-storage over the default storage in its place, fixes the
  // engine's home, adds the application's own listener (priority 4) and
  // runs OnCreate, whose result it returns. The two integers are not used.
  HRESULT Create(const char* name, const ZuvConfigVarEntry* pairs, int reserved1, int reserved2);

  const ZString& GetAppName() const { return m_AppName; }
  IZMultiStorage* GetMultiStorage() const { return m_MultiStorage.Get(); }
  IZStorage* GetBaseStorage() const { return m_BaseStorage.Get(); }

  // Whether the event's class is the filter class or derives from it.
  static bool EventMatches(IZEvent* event, ZuvClass* filter);

 protected:
  struct ListenerEntry {
    IZEventListener* listener;  // one reference
    ZuvClass* filter;           // null: every event
  };

  static bool IsValidPriority(int32_t priority) {
    return priority >= 0 && priority < kEventListenerPriorities;
  }

  ZString m_AppName;
  ZuvPtr<IZMultiStorage> m_MultiStorage;
  ZuvPtr<IZStorage> m_BaseStorage;
  std::vector<ListenerEntry> m_Listeners[kEventListenerPriorities];
  std::deque<IZEvent*> m_EventQueue;         // one reference each
  std::vector<IZWin32EventMapper*> m_Sources;  // one reference each
  uint8_t m_ListenerEnabled = 1;
};

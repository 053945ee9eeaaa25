// The application's event dispatcher: listeners by priority and insertion,
// events stopped by an answer other than 1, filters that take derived event
// classes, disabled listeners, sources pumped at every dispatch, an empty
// queue, references held and given back, and a pump nested in a handler.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IZEvent.h"
#include "IZEventDispatcher.h"
#include "IZWin32EventMapper.h"
#include "IZuvmo.h"
#include "ZuvPtr.h"
#include "app/CreateByClassId.h"
#include "app/Zuv3dAppBase.h"

namespace {

using Journal = std::vector<std::string>;

// A counted listener that writes "<name> <event class>" for each event it
// gets and answers as it is told.
class RecordingListener final : public IZEventListener {
 public:
  // The default answer 1 lets the event go on to the next listener.
  RecordingListener(std::string name, Journal* journal, int32_t answer = 1)
      : answer(answer), m_name(std::move(name)), m_journal(journal) {}

  // Answers only IUnknown and the listener interface, adding a reference as COM requires; anything
  // else gets null and E_NOINTERFACE.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IZEventListener) {
      *out = static_cast<IZEventListener*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  // Release never deletes, so an extra or missing release shows as a wrong refs count.
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT SetEnabled(bool on) override {
    enabled = on;
    return 0;
  }
  bool IsEnabled() override { return enabled; }
  // The journal line is written before onEvent runs, and "done" after it returns, so a nested
  // dispatch shows between the two.
  int32_t HandleEvent(IZEvent* event) override {
    m_journal->push_back(m_name + " " + event->GetClass()->GetClassName());
    if (onEvent) onEvent(event);
    if (afterEvent) m_journal->push_back(m_name + " done");
    return answer;
  }

  int refs = 0;  // the test holds the object; only the count is checked
  bool enabled = true;
  int32_t answer;
  bool afterEvent = false;
  // Run during handling, between the two journal lines.
  std::function<void(IZEvent*)> onEvent;

 private:
  std::string m_name;
  Journal* m_journal;
};

// An event source that queues the events it is given on its pumps and
// counts them.
class QueueingSource final : public IZWin32EventMapper {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT SetTranslate(bool) override { return 0; }
  bool GetTranslate() override { return true; }
  // Queues what is pending into the dispatcher and empties the list, so each event is queued once
  // however often the source is pumped.
  int32_t Pump(IZEventDispatcher* dispatcher) override {
    ++pumps;
    for (IZEvent* event : pending) dispatcher->QueueEvent(event);
    pending.clear();
    return 0;
  }
  int32_t HandleMessage(IZEventDispatcher*, void*, HWND, UINT, WPARAM, LPARAM) override { return 0; }
  ZuvClass* GetClass() override { return nullptr; }

  int refs = 0;
  int pumps = 0;
  std::vector<IZEvent*> pending;
};

// A new event of the class. A plain system event answers its own
// interface only, which is an IZEvent.
ZuvPtr<IZEvent> MakeEvent(REFCLSID clsid) {
  if (ZuvPtr<IZEvent> event = CreateByClassId<IZEvent>(clsid, IID_IZEvent)) return event;
  ZuvPtr<IZSystemEvent> system = CreateByClassId<IZSystemEvent>(clsid, IID_IZSystemEvent);
  return ZuvPtr<IZEvent>(system.Get());
}
// Finds the class record for a class id through the zuvmo, for filters and class comparisons.
ZuvClass* Record(REFCLSID clsid) { return ZuvGetZuvmo()->FindClass(clsid); }

// A listener to add: its name, priority, whether it goes to the front, its
// filter's class id (null: none), its answer and whether it is enabled.
struct ListenerSpec {
  const char* name;
  int32_t priority;
  bool front;
  const CLSID* filter;
  int32_t answer;
  bool enabled;
};

// One dispatch: the listeners added in order, the event class queued, the journal expected and
// Dispatch's answer.
struct DispatchCase {
  const char* what;
  std::vector<ListenerSpec> listeners;
  const CLSID* event;
  Journal calls;
  int32_t result;
};

TEST(EventDispatcher, ListenersSeeEachEventByPriorityFilterAndAnswer) {
  // Traced for the first case: a is added at 2, c goes to the front at 2, e to the back at 2,
  // giving c, a, e; b at 0 runs before them and d at 5 after, so lower numbers go first. In the
  // filter case the ZWin32SystemEvent passes its own filter and the ZSystemEvent one, not the
  // keyboard one.
  const DispatchCase cases[] = {
      {"priorities, front and back",
       {{"a", 2, false, nullptr, 1, true},
        {"b", 0, false, nullptr, 1, true},
        {"c", 2, true, nullptr, 1, true},
        {"d", 5, false, nullptr, 1, true},
        {"e", 2, false, nullptr, 1, true}},
       &CLSID_ZKeyboardEvent,
       {"b ZKeyboardEvent", "c ZKeyboardEvent", "a ZKeyboardEvent", "e ZKeyboardEvent", "d ZKeyboardEvent"},
       1},
      {"an answer of 0 stops the event",
       {{"a", 1, false, nullptr, 1, true},
        {"b", 1, false, nullptr, 0, true},
        {"c", 1, false, nullptr, 1, true},
        {"d", 3, false, nullptr, 1, true}},
       &CLSID_ZMouseEvent,
       {"a ZMouseEvent", "b ZMouseEvent"},
       0},
      {"any answer but 1 stops it and is returned",
       {{"a", 0, false, nullptr, 7, true}, {"b", 0, false, nullptr, 1, true}},
       &CLSID_ZMouseEvent,
       {"a ZMouseEvent"},
       7},
      {"filters take derived classes",
       {{"system", 0, false, &CLSID_ZSystemEvent, 1, true},
        {"keys", 0, false, &CLSID_ZKeyboardEvent, 1, true},
        {"win32", 1, false, &CLSID_ZWin32SystemEvent, 1, true},
        {"all", 2, false, nullptr, 1, true}},
       &CLSID_ZWin32SystemEvent,
       {"system ZWin32SystemEvent", "win32 ZWin32SystemEvent", "all ZWin32SystemEvent"},
       1},
      {"a base event does not pass a derived filter",
       {{"win32", 0, false, &CLSID_ZWin32SystemEvent, 1, true}, {"system", 0, false, &CLSID_ZSystemEvent, 1, true}},
       &CLSID_ZSystemEvent,
       {"system ZSystemEvent"},
       1},
      {"disabled listeners are passed over",
       {{"off", 0, false, nullptr, 0, false}, {"on", 0, false, nullptr, 1, true}},
       &CLSID_ZWindowEvent,
       {"on ZWindowEvent"},
       1},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal;
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    // A fresh dispatcher per case, so no listener or queued event carries over.
    ZuvAppBase app;
    for (const ListenerSpec& spec : c.listeners) {
      listeners.push_back(std::make_unique<RecordingListener>(spec.name, &journal, spec.answer));
      // Set before adding; the disabled listener's answer of 0 stops nothing because it is never
      // called.
      listeners.back()->enabled = spec.enabled;
      ZuvClass* filter = spec.filter ? Record(*spec.filter) : nullptr;
      // Every filter named must resolve to a class record.
      ASSERT_TRUE(!spec.filter || filter);
      ASSERT_EQ(spec.front ? app.AddListenerFront(listeners.back().get(), filter, spec.priority)
                           : app.AddListenerBack(listeners.back().get(), filter, spec.priority),
                S_OK);
    }
    ZuvPtr<IZEvent> event = MakeEvent(*c.event);
    ASSERT_TRUE(event);
    ASSERT_EQ(app.QueueEvent(event), S_OK);
    EXPECT_EQ(app.GetQueuedEventCount(), 1);
    // The first answer other than 1 ends the event and is returned; when all answer 1, Dispatch
    // answers 1.
    EXPECT_EQ(app.Dispatch(), c.result);
    EXPECT_EQ(journal, c.calls);
    // The event leaves the queue even when a listener stopped it.
    EXPECT_EQ(app.GetQueuedEventCount(), 0);
  }
}

TEST(EventDispatcher, SourcesArePumpedFirstAndAnEmptyQueueAnswers0) {
  ZuvAppBase app;
  Journal journal;
  RecordingListener listener("l", &journal);
  QueueingSource first, second;
  ASSERT_EQ(app.AddSourceBack(&second), S_OK);
  // Added to the front after second went to the back, so first is pumped ahead of it.
  ASSERT_EQ(app.AddSourceFront(&first), S_OK);
  EXPECT_EQ(app.GetSource(0), &first);
  EXPECT_EQ(app.GetSource(1), &second);
  EXPECT_EQ(app.GetSource(2), nullptr);
  app.AddListenerBack(&listener, nullptr, 3);
  // Both sources are pumped even with nothing queued, and the empty queue answers 0.
  EXPECT_EQ(app.Dispatch(), 0);
  EXPECT_EQ(first.pumps, 1);
  EXPECT_EQ(second.pumps, 1);
  EXPECT_TRUE(journal.empty());

  ZuvPtr<IZEvent> key = MakeEvent(CLSID_ZKeyboardEvent);
  ZuvPtr<IZEvent> mouse = MakeEvent(CLSID_ZMouseEvent);
  // Raw pointers; key and mouse keep the events alive.
  first.pending = {key.Get(), mouse.Get()};
  // The pump queues both, but a dispatch handles only the one at the head.
  EXPECT_EQ(app.Dispatch(), 1);  // one event a dispatch
  EXPECT_EQ(app.PeekEvent(), mouse.Get());
  // The next dispatch pumps again, finds nothing new, and handles the mouse event.
  EXPECT_EQ(app.Dispatch(), 1);
  EXPECT_EQ(app.PeekEvent(), nullptr);
  EXPECT_EQ(journal, (Journal{"l ZKeyboardEvent", "l ZMouseEvent"}));

  EXPECT_EQ(app.RemoveSource(&first), S_OK);
  // Removing a source that is no longer listed fails.
  EXPECT_EQ(app.RemoveSource(&first), E_FAIL);
  // A listed source holds one reference, given back on removal; second is still listed.
  EXPECT_EQ(first.refs, 0);
  EXPECT_EQ(second.refs, 1);
  EXPECT_EQ(app.FlushEvents(), E_NOTIMPL);
  EXPECT_EQ(app.Idle(), 0);
}

TEST(EventDispatcher, ListenersAndEventsAreHeldWhileListedAndQueued) {
  Journal journal;
  RecordingListener listener("l", &journal);
  ZuvClass* keys = Record(CLSID_ZKeyboardEvent);
  {
    ZuvAppBase app;
    // The same listener twice at priority 2 with different filters makes two entries and takes two
    // references.
    app.AddListenerBack(&listener, keys, 2);
    app.AddListenerBack(&listener, nullptr, 2);
    EXPECT_EQ(listener.refs, 2);
    EXPECT_EQ(app.GetListenerCount(2), 2);
    EXPECT_EQ(app.GetListener(2, 0), &listener);
    EXPECT_EQ(app.GetListenerFilter(2, 0), keys);
    EXPECT_EQ(app.GetListenerFilter(2, 1), nullptr);
    EXPECT_EQ(app.GetListener(2, 2), nullptr);
    // Priority 6 lies outside the range, as the two refused adds below show with 6 and −1.
    EXPECT_EQ(app.GetListener(6, 0), nullptr);
    EXPECT_EQ(app.AddListenerBack(&listener, nullptr, 6), E_INVALIDARG);
    EXPECT_EQ(app.AddListenerFront(&listener, nullptr, -1), E_INVALIDARG);
    // Listener and filter must both match.
    EXPECT_EQ(app.RemoveListener(&listener, Record(CLSID_ZMouseEvent), 2), E_FAIL);
    EXPECT_EQ(app.RemoveListener(&listener, keys, 1), E_FAIL);
    EXPECT_EQ(app.RemoveListener(&listener, keys, 2), S_OK);
    EXPECT_EQ(listener.refs, 1);
    // After the filtered entry goes, the unfiltered one moves up to index 0.
    EXPECT_EQ(app.GetListenerFilter(2, 0), nullptr);

    ZuvPtr<IZEvent> event = MakeEvent(CLSID_ZWindowEvent);
    IZEvent* raw = event.Get();
    app.QueueEvent(raw);
    // Only the queue's reference remains, so adding one and releasing it answers 1.
    event.Release();
    raw->AddRef();
    EXPECT_EQ(raw->Release(), 1u) << "the queue holds the only reference";
    // Queued events still waiting at the end are given back too.
    app.QueueEvent(raw);
    app.Dispatch();
  }
  // Leaving the scope gave back the reference of the listener's last entry.
  EXPECT_EQ(listener.refs, 0);
}

TEST(EventDispatcher, APumpInsideAHandlerDeliversTheRestOfTheQueueFirst) {
  Zuv3dAppBase app;
  Journal journal;
  RecordingListener listener("l", &journal);
  listener.afterEvent = true;
  // Lets only the first keyboard event pump again, so the nested pump does not recurse.
  bool nested = false;
  listener.onEvent = [&](IZEvent* event) {
    if (!nested && event->GetClass() == Record(CLSID_ZKeyboardEvent)) {
      nested = true;
      app.Pump();
    }
  };
  app.AddListenerBack(&listener, nullptr, 0);
  for (const CLSID* clsid : {&CLSID_ZKeyboardEvent, &CLSID_ZMouseEvent, &CLSID_ZWindowEvent})
    app.QueueEvent(MakeEvent(*clsid));
  // Traced: the keyboard event's handler pumps; that nested pump handles the mouse and window
  // events, each with its "done", before the keyboard handler's own "done", and the outer pump
  // then finds an empty queue.
  EXPECT_EQ(app.Pump(), 0);
  EXPECT_EQ(journal, (Journal{"l ZKeyboardEvent", "l ZMouseEvent", "l done", "l ZWindowEvent", "l done",
                              "l done"}));
  EXPECT_EQ(app.GetQueuedEventCount(), 0);
}

TEST(EventDispatcher, TheApplicationAnswersItsInterfacesWithoutCounting) {
  ZuvAppBase app;
  // Each of the four interfaces is answered with a non-null pointer.
  for (const IID* iid : {&IID_IZApp, &IID_IZEventDispatcher, &IID_IZEventListener, &IID_IUnknown}) {
    void* out = nullptr;
    EXPECT_EQ(app.QueryInterface(*iid, &out), S_OK);
    EXPECT_NE(out, nullptr);
  }
  void* out = nullptr;
  IZApp* asApp = nullptr;
  app.QueryInterface(IID_IZApp, reinterpret_cast<void**>(&asApp));
  EXPECT_EQ(asApp, static_cast<IZApp*>(&app));
  IZEventDispatcher* asDispatcher = nullptr;
  app.QueryInterface(IID_IZEventDispatcher, reinterpret_cast<void**>(&asDispatcher));
  EXPECT_EQ(asDispatcher, static_cast<IZEventDispatcher*>(&app));
  EXPECT_EQ(app.QueryInterface(IID_IZEvent, &out), E_NOINTERFACE);
  // AddRef and Release both answer 1 every time: no count is kept for the app.
  EXPECT_EQ(app.AddRef(), 1u);
  EXPECT_EQ(app.Release(), 1u);
  EXPECT_STREQ(app.GetClass()->GetClassName(), "ZuvAppBase");
  // ZuvAppBase is its own super class, ending the chain; Zuv3dAppBase's super class is ZuvAppBase.
  EXPECT_EQ(app.GetClass()->GetSuperClass(), app.GetClass());
  Zuv3dAppBase app3d;
  EXPECT_STREQ(app3d.GetClass()->GetClassName(), "Zuv3dAppBase");
  EXPECT_EQ(app3d.GetClass()->GetSuperClass(), &ZuvAppBase::c_class);
  EXPECT_STREQ(app3d.GetClass()->GetUnit()->GetName(), "ZuvHelp");
  // The application's own listener: enabled, and it lets everything go on.
  EXPECT_TRUE(app.IsEnabled());
  // Setting false turns it off as for any listener.
  app.SetEnabled(false);
  EXPECT_FALSE(app.IsEnabled());
}

}  // namespace

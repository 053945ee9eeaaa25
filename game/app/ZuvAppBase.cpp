/*
 * Provides the event-dispatching core that applications build on: event sources pumped by
 * Dispatch, a first-in first-out event queue, and listener lists ordered by priority, each entry
 * holding a reference to its listener. Create stores config variables, puts a multi storage over
 * the default storage so that mounted folders join lookups, registers the application itself as a
 * listener at priority 4, and then calls OnCreate. Each Dispatch pumps every source and delivers
 * at most one queued event. Priority 0 goes first, each list is walked front to back, and delivery
 * stops at the first answer other than 1.
 */
#include "app/ZuvAppBase.h"

#include <algorithm>

#include "IZuvmo.h"
#include "ZuvStorage.h"
#include "app/ZuvHelpUnit.h"

// A root class of its own (it is its own parent), without a class id or a
// create function.
ZuvClass ZuvAppBase::c_class("ZuvAppBase", &ZuvAppBase::c_class, nullptr, nullptr, &g_ZuvHelpUnit, 1,
                             kComponentCategoryClass, nullptr);

// A null-terminated table of interface ids and their offsets in this object, which QueryInterface
// searches.
const _ZUV_INTMAP_ENTRY* ZuvAppBase::_GetEntries() {
  static const _ZUV_INTMAP_ENTRY c_entries[] = {
      {&IID_IZApp, ZuvInterfaceOffset<ZuvAppBase, IZApp>(), ZuvOffsetEntryKind()},
      {&IID_IZEventDispatcher, ZuvInterfaceOffset<ZuvAppBase, IZEventDispatcher>(), ZuvOffsetEntryKind()},
      {&IID_IZEventListener, ZuvInterfaceOffset<ZuvAppBase, IZEventListener>(), ZuvOffsetEntryKind()},
      {nullptr, 0, nullptr}};
  return c_entries;
}

ZuvAppBase::ZuvAppBase() = default;

ZuvAppBase::~ZuvAppBase() {
  // Queued events, sources and listeners each hold one reference, taken when they were added and
  // returned here.
  for (IZEvent* event : m_EventQueue) event->Release();
  m_EventQueue.clear();
  for (IZWin32EventMapper* source : m_Sources) source->Release();
  m_Sources.clear();
  for (auto& list : m_Listeners) {
    // The application's own entry holds a reference that Release ignores.
    for (ListenerEntry& entry : list) entry.listener->Release();
    list.clear();
  }
  m_MultiStorage.Release();
  m_BaseStorage.Release();
}

HRESULT ZuvAppBase::QueryInterface(REFIID iid, void** out) {
  return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);
}

HRESULT ZuvAppBase::MountFolder(const ZString& name) {
  if (!m_BaseStorage || !m_MultiStorage) return E_FAIL;
  IZStorage* folder = nullptr;
  const HRESULT hr = m_BaseStorage->OpenStorage(name, kZuvModeRead, &folder);
  // An open that reports success but gives no folder becomes E_FAIL.
  if (FAILED(hr) || !folder) return FAILED(hr) ? hr : E_FAIL;
  const HRESULT added = m_MultiStorage->AddStorage(folder);
  // The local reference from OpenStorage is dropped once AddStorage has returned.
  folder->Release();
  return added;
}

HRESULT ZuvAppBase::MountStorage(IZStorage* storage, bool mount) {
  if (!m_MultiStorage) return E_FAIL;
  return mount ? m_MultiStorage->AddStorage(storage) : m_MultiStorage->RemoveStorage(storage);
}

HRESULT ZuvAppBase::Create(const char* name, const ZuvConfigVarEntry* pairs, int, int) {
  m_AppName = name;
  ZuvSetConfigVar("AppName", m_AppName);
  // The pairs array ends at the first entry whose name is null; a null array sets nothing.
  for (const ZuvConfigVarEntry* pair = pairs; pair && pair->name; ++pair)
    ZuvSetConfigVar(pair->name, ZString(pair->value));

  IZMultiStorage* multi = nullptr;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZMultiStorage, IID_IZMultiStorage, reinterpret_cast<void**>(&multi));
  m_MultiStorage.Attach(multi);
  // The default storage is read before it is replaced below, so it becomes the multi storage's
  // first member.
  m_BaseStorage = ZuvGetDefaultStorage();
  if (m_MultiStorage && m_BaseStorage) m_MultiStorage->AddStorage(m_BaseStorage);
  ZuvGetHome();
  // Later default-storage lookups go through the multi storage, but only when it could be made.
  if (m_MultiStorage) ZuvSetDefaultStorage(m_MultiStorage);

  // The application listens to its own dispatch at priority 4, at the front of that list, before
  // OnCreate can add sources or other listeners.
  AddListenerFront(static_cast<IZEventListener*>(this), nullptr, 4);
  return OnCreate();
}

// ---- Listeners -------------------------------------------------------------------------------

HRESULT ZuvAppBase::AddListenerFront(IZEventListener* listener, ZuvClass* filter, int32_t priority) {
  // Duplicates are allowed, and each addition takes its own reference; a front insert is delivered
  // before the entries already in that list.
  if (!listener || !IsValidPriority(priority)) return E_INVALIDARG;
  listener->AddRef();
  auto& list = m_Listeners[priority];
  list.insert(list.begin(), ListenerEntry{listener, filter});
  return 0;
}

HRESULT ZuvAppBase::AddListenerBack(IZEventListener* listener, ZuvClass* filter, int32_t priority) {
  if (!listener || !IsValidPriority(priority)) return E_INVALIDARG;
  listener->AddRef();
  m_Listeners[priority].push_back(ListenerEntry{listener, filter});
  return 0;
}

HRESULT ZuvAppBase::RemoveListener(IZEventListener* listener, ZuvClass* filter, int32_t priority) {
  // Only the first entry with the same listener and filter is removed, together with the one
  // reference it held.
  if (!IsValidPriority(priority)) return E_FAIL;
  auto& list = m_Listeners[priority];
  const auto it = std::find_if(list.begin(), list.end(), [&](const ListenerEntry& entry) {
    return entry.listener == listener && entry.filter == filter;
  });
  if (it == list.end()) return E_FAIL;
  IZEventListener* removed = it->listener;
  list.erase(it);
  removed->Release();
  return 0;
}

int32_t ZuvAppBase::GetListenerCount(int32_t priority) {
  return IsValidPriority(priority) ? static_cast<int32_t>(m_Listeners[priority].size()) : 0;
}

IZEventListener* ZuvAppBase::GetListener(int32_t priority, int32_t index) {
  if (!IsValidPriority(priority) || index < 0 || index >= GetListenerCount(priority)) return nullptr;
  return m_Listeners[priority][static_cast<size_t>(index)].listener;
}

ZuvClass* ZuvAppBase::GetListenerFilter(int32_t priority, int32_t index) {
  if (!IsValidPriority(priority) || index < 0 || index >= GetListenerCount(priority)) return nullptr;
  return m_Listeners[priority][static_cast<size_t>(index)].filter;
}

HRESULT ZuvAppBase::SetEnabled(bool enabled) {
  m_ListenerEnabled = enabled ? 1 : 0;
  return 0;
}

int32_t ZuvAppBase::HandleEvent(IZEvent*) { return 1; }

// ---- Sources and the queue ---------------------------------------------------------------------

HRESULT ZuvAppBase::AddSourceFront(IZWin32EventMapper* source) {
  if (!source) return E_INVALIDARG;
  source->AddRef();
  m_Sources.insert(m_Sources.begin(), source);
  return 0;
}

HRESULT ZuvAppBase::AddSourceBack(IZWin32EventMapper* source) {
  if (!source) return E_INVALIDARG;
  source->AddRef();
  m_Sources.push_back(source);
  return 0;
}

HRESULT ZuvAppBase::RemoveSource(IZWin32EventMapper* source) {
  const auto it = std::find(m_Sources.begin(), m_Sources.end(), source);
  if (it == m_Sources.end()) return E_FAIL;
  m_Sources.erase(it);
  source->Release();
  return 0;
}

IZWin32EventMapper* ZuvAppBase::GetSource(int32_t index) {
  if (index < 0 || index >= GetSourceCount()) return nullptr;
  return m_Sources[static_cast<size_t>(index)];
}

HRESULT ZuvAppBase::QueueEvent(IZEvent* event) {
  if (!event) return E_INVALIDARG;
  event->AddRef();
  m_EventQueue.push_back(event);
  return 0;
}

bool ZuvAppBase::EventMatches(IZEvent* event, ZuvClass* filter) {
  // A null filter matches every event. The walk goes up the superclass chain and stops at a record
  // that is its own parent, such as ZuvAppBase::c_class, which would otherwise loop forever.
  if (!filter) return true;
  for (ZuvClass* record = event->GetClass(); record; record = record->GetSuperClass()) {
    if (record == filter) return true;
    if (record->GetSuperClass() == record) break;
  }
  return false;
}

int32_t ZuvAppBase::Dispatch() {
  // A copy of the source list: a source's pump may add or remove sources.
  const std::vector<IZWin32EventMapper*> sources = m_Sources;
  for (IZWin32EventMapper* source : sources) {
    // Each source is held for its own pump, so it stays alive even if it is removed during that
    // pump.
    source->AddRef();
    source->Pump(this);
    source->Release();
  }
  // Returning 0 means nothing was queued, while 1 below means every listener passed the event on.
  if (m_EventQueue.empty()) return 0;
  // The queue's reference becomes the delivery's.
  IZEvent* event = m_EventQueue.front();
  m_EventQueue.pop_front();
  for (int32_t priority = 0; priority < kEventListenerPriorities; ++priority) {
    // A copy of the list, each entry held for its call: handlers may add or
    // remove listeners while the event goes round.
    std::vector<ListenerEntry> list = m_Listeners[priority];
    for (const ListenerEntry& entry : list) entry.listener->AddRef();
    int32_t answer = 1;
    for (const ListenerEntry& entry : list) {
      // Disabled listeners and non-matching filters are skipped without changing the answer.
      if (!entry.listener->IsEnabled()) continue;
      if (!EventMatches(event, entry.filter)) continue;
      answer = entry.listener->HandleEvent(event);
      // An answer other than 1 also skips every higher-numbered priority.
      if (answer != 1) break;
    }
    for (const ListenerEntry& entry : list) entry.listener->Release();
    if (answer != 1) {
      event->Release();
      return answer;
    }
  }
  event->Release();
  return 1;
}

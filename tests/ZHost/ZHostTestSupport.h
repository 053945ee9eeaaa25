// Helpers of the host library's tests: objects made by class id and held,
// a dispatcher that records the events handed to it, and a short text for
// an event that tables compare.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IZEvent.h"
#include "IZEventDispatcher.h"
#include "IZuvmo.h"
#include "ZuvPtr.h"

// A new object of the class id through interface I, held (null when the
// class or the interface is missing).
template <class I>
ZuvPtr<I> Create(REFCLSID clsid, REFIID iid) {
  ZuvPtr<I> held;
  IUnknown* unknown = ZuvInternalCreateInstance(clsid);
  if (!unknown) return held;
  I* object = nullptr;
  if (FAILED(unknown->QueryInterface(iid, reinterpret_cast<void**>(&object)))) {
    unknown->AddRef();
    unknown->Release();
    return held;
  }
  held.Attach(object);
  return held;
}

// The object through interface I, held; null when it does not answer it.
template <class I>
ZuvPtr<I> As(IUnknown* object, REFIID iid) {
  ZuvPtr<I> held;
  I* out = nullptr;
  if (object && SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&out)))) {
    held.Attach(out);
  }
  return held;
}

// Whether the object answers the interface (the reference taken is given
// back).
bool Answers(IUnknown* object, REFIID iid);

// "key 0x41 down mods 0x00", "mouse type 2 button 2 at (3,4) mods 0x02
// wheel 0", "window type 2 size 640x480", "system 0x0401 1 2", or "?".
std::string Describe(IZEvent* event);

// Records every queued event with its own reference; the listener and
// source lists are not kept.
class RecordingDispatcher final : public IZEventDispatcher {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT AddListenerFront(IZEventListener*, ZuvClass*, int32_t) override { return S_OK; }
  HRESULT AddListenerBack(IZEventListener*, ZuvClass*, int32_t) override { return S_OK; }
  HRESULT RemoveListener(IZEventListener*, ZuvClass*, int32_t) override { return E_FAIL; }
  int32_t GetListenerCount(int32_t) override { return 0; }
  IZEventListener* GetListener(int32_t, int32_t) override { return nullptr; }
  ZuvClass* GetListenerFilter(int32_t, int32_t) override { return nullptr; }
  HRESULT AddSourceFront(IZWin32EventMapper*) override { return S_OK; }
  HRESULT AddSourceBack(IZWin32EventMapper*) override { return S_OK; }
  HRESULT RemoveSource(IZWin32EventMapper*) override { return E_FAIL; }
  int32_t GetSourceCount() override { return 0; }
  IZWin32EventMapper* GetSource(int32_t) override { return nullptr; }
  HRESULT QueueEvent(IZEvent* event) override {
    m_events.emplace_back(event);
    return S_OK;
  }
  HRESULT FlushEvents() override { return E_NOTIMPL; }
  int32_t GetQueuedEventCount() override { return static_cast<int32_t>(m_events.size()); }
  HRESULT Idle() override { return S_OK; }
  IZEvent* PeekEvent() override { return m_events.empty() ? nullptr : m_events.front().Get(); }
  int32_t Dispatch() override { return 0; }

  const std::vector<ZuvPtr<IZEvent>>& Events() const { return m_events; }
  // The events described, in arrival order.
  std::vector<std::string> Descriptions() const;
  void Clear() { m_events.clear(); }

 private:
  std::vector<ZuvPtr<IZEvent>> m_events;
};

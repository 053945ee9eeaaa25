// ZEventImpl: what every event class shares, over the event's own
// interface I: the object root, the user value and the window, and the
// persistence operations that events do not have.
#pragma once

#include "IZEvent.h"
#include "ZEventClass.h"

template <class I>
class ZEventImpl : public ZuvObjectRootBase, public I {
 public:
  HRESULT Write(IZObjectOutputStream*) override { return E_NOTIMPL; }
  HRESULT Read(IZObjectInputStream*) override { return E_NOTIMPL; }
  HRESULT Initialize() override { return S_OK; }
  int32_t GetUserValue() override { return m_userValue; }
  HRESULT SetUserValue(int32_t value) override {
    m_userValue = value;
    return S_OK;
  }
  HRESULT SetWindow(void* window) override {
    m_pWindow = window;
    return S_OK;
  }
  void* GetWindow() override { return m_pWindow; }

 protected:
  ZEventImpl() = default;
  ~ZEventImpl() = default;

 private:
  int32_t m_userValue = 0;
  void* m_pWindow = nullptr;
};

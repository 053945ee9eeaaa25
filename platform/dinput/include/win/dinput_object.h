// Reference counting and QueryInterface for an object of one DirectInput
// interface, shared by the stand-in's objects and the doubles.
#pragma once

#include <atomic>

#include "win/dinput.h"

// The object starts with one reference and deletes itself with the last.
template <class Interface, const IID& kInterfaceId>
class ZwinDiObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == kInterfaceId) {
      AddRef();
      *ppv = static_cast<Interface*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ZwinDiObject() = default;
  virtual ~ZwinDiObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

#include "ZListener.h"

#include "ZAudioUnit.h"
#include "ZuvClass.h"

// Listeners are made with new by their owners: the record has neither class
// id nor create function.
ZuvClass ZListener::c_class("ZListener", &ZListener::c_class, nullptr, nullptr, &g_ZAudioUnit, 1,
                            kComponentCategoryClass, nullptr);

ZListener::~ZListener() = default;

HRESULT ZListener::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ZListener) {
    *out = this;
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ZuvClass* ZListener::GetClass() { return &c_class; }

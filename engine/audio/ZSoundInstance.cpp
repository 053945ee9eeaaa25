/*
 * Holds the reference counting and interface lookup that every sound instance shares.
 * QueryInterface hands out this same object with one more reference. The Release that brings the
 * count to exactly zero calls the virtual Destroy, so each device's instance class decides what
 * then happens to the object.
 */
#include "ZSoundInstance.h"

#include "ZAudioUnit.h"
#include "ZuvClass.h"

// A record without class id and without create function: instances are made
// by the devices.
ZuvClass ZSoundInstance::c_class("ZSoundInstance", &ZSoundInstance::c_class, nullptr, nullptr,
                                 &g_ZAudioUnit, 1, kComponentCategoryClass, nullptr);

ZSoundInstance::~ZSoundInstance() = default;

HRESULT ZSoundInstance::QueryInterface(REFIID iid, void** out) {
  // A null out pointer is refused before anything is written.
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ZSoundInstance) {
    *out = this;
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ZSoundInstance::AddRef() {
  return static_cast<ULONG>(__atomic_fetch_add(&m_refCount, 1, __ATOMIC_SEQ_CST));
}

ULONG ZSoundInstance::Release() {
  int32_t left = __atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST);
  if (left == 0) Destroy();
  return static_cast<ULONG>(left);
}

ZuvClass* ZSoundInstance::GetClass() { return &c_class; }

void ZSoundInstance::Destroy() { delete this; }

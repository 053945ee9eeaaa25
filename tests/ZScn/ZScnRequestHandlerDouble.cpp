/*
 * Answers the handler's load calls from the table of offered objects. Find records each asked
 * name, looks it up and adds a reference for the caller, which LoadImage and LoadGraph either pass
 * on or give back. The double's own AddRef and Release only move a counter.
 */
#include "ZScnRequestHandlerDouble.h"

#include "ZImage.h"

namespace {

constexpr HRESULT kCannotOpen = static_cast<HRESULT>(0x90000004u);

}  // namespace

HRESULT RequestHandlerDouble::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IZResourceRequestHandler) {
    *out = static_cast<IZResourceRequestHandler*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

IZTypedObject* RequestHandlerDouble::Find(const char* uri) {
  // A null uri is recorded and looked up as the empty name.
  m_asked.emplace_back(uri ? uri : "");
  auto it = m_offered.find(uri ? uri : "");
  if (it == m_offered.end()) return nullptr;
  // The table keeps its own reference, and this added one goes to the caller.
  it->second->AddRef();
  return it->second.Get();
}

HRESULT RequestHandlerDouble::LoadImage(const char* uri, ZImage** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  IZTypedObject* found = Find(uri);
  if (!found) return kCannotOpen;
  ZuvClass* record = found->GetClass();
  if (!record || !record->IsKindOf(&ZImage::c_class)) {
    // Gives back the reference Find added, since *out stays null.
    found->Release();
    return E_FAIL;
  }
  *out = static_cast<ZImage*>(ZuvContainerOf(found));
  return S_OK;
}

HRESULT RequestHandlerDouble::LoadGraph(const char* uri, IZTypedObject** out) {
  if (!out) return E_INVALIDARG;
  *out = Find(uri);
  return *out ? S_OK : kCannotOpen;
}

// Nothing offered is ever returned here, and *out is cleared only when given.
HRESULT RequestHandlerDouble::LoadResource(const char*, IZTypedObject** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

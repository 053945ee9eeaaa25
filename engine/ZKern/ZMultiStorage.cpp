/*
 * Presents a list of storages as one storage: opening or creating a stream or sub-storage asks
 * each listed storage in order and returns the first success, so earlier entries shadow later
 * ones. AddStorage and InsertStorage take one reference to each storage and refuse duplicates.
 * RemoveStorage and the destructor give those references back. Enumeration and Stat are not
 * provided.
 */
#include "ZMultiStorage.h"

#include <algorithm>

#include "ZKernUnit.h"
#include "ZuvObject.h"

ZUV_IMPLEMENT_CLASS(ZMultiStorage, ZMultiStorage, CLSID_ZMultiStorage, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZMultiStorage)
  ZUV_INTERFACE_ENTRY(IZMultiStorage)
  ZUV_INTERFACE_ENTRY(IZStorage)
ZUV_END_INTERFACE_MAP()

ZMultiStorage::~ZMultiStorage() {
  // Gives back the one reference taken by AddStorage or InsertStorage for each listed storage.
  for (IZStorage* storage : m_storages) storage->Release();
}

template <class Out, class Operation>
HRESULT ZMultiStorage::Forward(Out** out, Operation operation) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Stays E_FAIL when the list is empty, so a call with no storages fails with a null out pointer.
  HRESULT hr = E_FAIL;
  for (IZStorage* storage : m_storages) {
    hr = operation(storage, out);
    // The first success wins: with a directory storage followed by an archive, a stream present in
    // both comes from the directory. After a failure the out pointer is cleared again, so nothing
    // a failing storage left there reaches the next storage or the caller.
    if (SUCCEEDED(hr)) return hr;
    *out = nullptr;
  }
  // The failure code of the last storage tried.
  return hr;
}

HRESULT ZMultiStorage::CreateStream(const char* name, uint32_t mode, IZStream** out) {
  return Forward(out, [&](IZStorage* s, IZStream** o) { return s->CreateStream(name, mode, o); });
}

HRESULT ZMultiStorage::OpenStream(const char* name, uint32_t mode, IZStream** out) {
  return Forward(out, [&](IZStorage* s, IZStream** o) { return s->OpenStream(name, mode, o); });
}

HRESULT ZMultiStorage::CreateStorage(const char* name, uint32_t mode, IZStorage** out) {
  return Forward(out, [&](IZStorage* s, IZStorage** o) { return s->CreateStorage(name, mode, o); });
}

HRESULT ZMultiStorage::OpenStorage(const char* name, uint32_t mode, IZStorage** out) {
  return Forward(out, [&](IZStorage* s, IZStorage** o) { return s->OpenStorage(name, mode, o); });
}

HRESULT ZMultiStorage::EnumElements(IZEnumElements** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT ZMultiStorage::Stat(ZStreamStats*) { return E_NOTIMPL; }

bool ZMultiStorage::Contains(IZStorage* storage) const {
  return std::find(m_storages.begin(), m_storages.end(), storage) != m_storages.end();
}

HRESULT ZMultiStorage::AddStorage(IZStorage* storage) {
  // Contains keeps each storage listed only once, so one reference per entry is enough.
  if (!storage || Contains(storage)) return E_FAIL;
  storage->AddRef();
  m_storages.push_back(storage);
  return S_OK;
}

HRESULT ZMultiStorage::InsertStorage(IZStorage* storage) {
  if (!storage || Contains(storage)) return E_FAIL;
  storage->AddRef();
  // Going to the front makes this storage searched before all the others.
  m_storages.insert(m_storages.begin(), storage);
  return S_OK;
}

IZStorage* ZMultiStorage::GetStorage(uint32_t index) {
  // No reference is added; the pointer stays valid only while the storage is listed or held
  // elsewhere.
  return index < m_storages.size() ? m_storages[index] : nullptr;
}

HRESULT ZMultiStorage::RemoveStorage(IZStorage* storage) {
  auto it = std::find(m_storages.begin(), m_storages.end(), storage);
  if (!storage || it == m_storages.end()) return E_FAIL;
  m_storages.erase(it);
  // Released after the erase, matching the reference taken when it was listed.
  storage->Release();
  return S_OK;
}

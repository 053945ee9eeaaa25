/*
 * Ties Direct3D objects to the containers they belong to. AddResource wraps a resource in a handle
 * container, appends the handle to the manager's doubly linked list and stores it in the
 * container's "DirectXHandle" field, which holds the only lasting reference. When that reference
 * goes, the handle's destructor releases the resource and calls Unlink. ReleaseAllResources
 * empties the list, clearing fields and releasing resources. The manager's destructor detaches the
 * handles still listed, so none of them reports back to it afterwards.
 */
#include "ZD3DApiResourceManager.h"

#include "ZuvLog.h"

ZUV_BEGIN_CONTAINER(ZD3DApiResourceHandle, ZContainer, CLSID_ZD3DApiResourceHandle, g_ZRenderUnit,
                    kComponentCategoryContainer)
ZUV_END_CONTAINER()

ZUV_IMPLEMENT_SINGLETON_CLASS(ZD3DApiResourceManager, ZD3DApiResourceManager,
                              CLSID_ZD3DApiResourceManager, g_ZRenderUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZD3DApiResourceManager)
  ZUV_INTERFACE_ENTRY(IZD3DApiResourceManager)
ZUV_END_INTERFACE_MAP()

namespace {

constexpr const char* kFieldName = "DirectXHandle";

}  // namespace

// --- The handle ----------------------------------------------------------------

ZD3DApiResourceHandle::~ZD3DApiResourceHandle() {
  // The resource goes first. A handle whose manager was destroyed, or which was already unlinked,
  // has a null m_pManager and skips the unlink.
  ReleaseResource();
  if (m_pManager) m_pManager->Unlink(this);
}

// The pointer is cleared before the release, so a later call, such as the destructor after
// ReleaseAllResources, finds null and releases nothing more.
void ZD3DApiResourceHandle::ReleaseResource() {
  IUnknown* resource = m_pResource;
  m_pResource = nullptr;
  if (resource) resource->Release();
}

// --- The manager -------------------------------------------------------------

ZD3DApiResourceManager* ZD3DApiResourceManager::GetManager() {
  return ZuvGetSingletonOf<ZD3DApiResourceManager>();
}

// Finds or creates the field once. If no field manager exists, or the existing field is not a
// container field, m_pField stays null and AddResource then answers E_FAIL to every tie.
ZD3DApiResourceManager::ZD3DApiResourceManager() {
  ZDxFieldManager* fields = ZDxFieldManager::GetManager();
  if (!fields) return;
  if (IZDxField* field = fields->FindField(kFieldName)) {
    // A field of that name made before: usable only when it holds
    // containers.
    void* typed = nullptr;
    // The reference this adds is the one the destructor releases.
    if (SUCCEEDED(field->QueryInterface(IID_IZDxContainerField, &typed)))
      m_pField = static_cast<IZDxContainerField*>(typed);
    else
      LogErrorStream() << "The dynamic field \"" << kFieldName
                       << "\" holds no containers: device objects cannot be tied\n";
    return;
  }
  // The manager keeps a reference of its own to the new field and drops it in the destructor.
  m_pField = fields->AddCtrField(kFieldName);
  if (m_pField) m_pField->AddRef();
}

ZD3DApiResourceManager::~ZD3DApiResourceManager() {
  // Handles outlive the manager on their containers; they keep their
  // resources and no longer report to it.
  for (ZD3DApiResourceHandle* handle = m_pFirst; handle;) {
    // The successor is read before the links are cleared.
    ZD3DApiResourceHandle* next = handle->m_pNext;
    handle->m_pManager = nullptr;
    handle->m_pPrev = handle->m_pNext = nullptr;
    handle = next;
  }
  m_pFirst = m_pLast = nullptr;
  if (m_pField) m_pField->Release();
  m_pField = nullptr;
}

// Appends at the tail and records this manager as the owner, which Unlink checks. For example,
// with list [A], Link(B) sets A's next to B, B's prev to A and m_pLast to B.
void ZD3DApiResourceManager::Link(ZD3DApiResourceHandle* handle) {
  handle->m_pManager = this;
  handle->m_pPrev = m_pLast;
  handle->m_pNext = nullptr;
  if (m_pLast)
    m_pLast->m_pNext = handle;
  else
    m_pFirst = handle;
  m_pLast = handle;
}

void ZD3DApiResourceManager::Unlink(ZD3DApiResourceHandle* handle) {
  // A handle owned by another manager, or already unlinked, is left untouched, so a second Unlink
  // changes nothing.
  if (handle->m_pManager != this) return;
  if (handle->m_pPrev)
    handle->m_pPrev->m_pNext = handle->m_pNext;
  else
    m_pFirst = handle->m_pNext;
  if (handle->m_pNext)
    handle->m_pNext->m_pPrev = handle->m_pPrev;
  else
    m_pLast = handle->m_pPrev;
  handle->m_pPrev = handle->m_pNext = nullptr;
  handle->m_pManager = nullptr;
}

// The caller's reference to the resource is consumed in every case: it is stored in the handle or
// released on failure.
HRESULT ZD3DApiResourceManager::AddResource(ZContainer* container, IUnknown* resource) {
  if (!container || !resource) {
    if (resource) resource->Release();
    return E_POINTER;
  }
  ZD3DApiResourceHandle* handle =
      m_pField ? ZuvCreateContainer<ZD3DApiResourceHandle>() : nullptr;
  if (!handle) {
    resource->Release();
    return E_FAIL;
  }
  handle->m_pResource = resource;
  handle->m_pOwner = container;
  // Listed before the field takes it: the tie it replaces leaves the list
  // while the new one is already in it.
  Link(handle);
  // This temporary reference keeps the handle alive through SetValue and the check, whatever the
  // field does with it.
  handle->AddRef();
  m_pField->SetValue(container, handle);
  const bool tied = m_pField->GetValue(container) == handle;
  // Without the field's reference (no dynamic fields any more) the handle
  // goes here, and its resource with it.
  handle->Release();
  return tied ? S_OK : E_FAIL;
}

HRESULT ZD3DApiResourceManager::RemoveResource(ZContainer* container, IUnknown* resource) {
  // A linear search. Only the first handle matching both the container and the resource leaves the
  // list. It stays in the field with its resource, which its destructor releases later without
  // reporting here.
  for (ZD3DApiResourceHandle* handle = m_pFirst; handle; handle = handle->m_pNext) {
    if (handle->m_pOwner == container && handle->m_pResource == resource) {
      Unlink(handle);
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT ZD3DApiResourceManager::ReleaseAllResources() {
  // The head is unlinked on each turn, so the loop advances even when clearing the field does not
  // destroy the handle.
  while (ZD3DApiResourceHandle* handle = m_pFirst) {
    Unlink(handle);
    handle->AddRef();
    // The field is cleared only while it still holds this handle, so a newer tie on the same
    // container is kept.
    if (m_pField && m_pField->GetValue(handle->m_pOwner) == handle)
      m_pField->SetValue(handle->m_pOwner, nullptr);
    // The resource is released now, even if something else still holds the handle.
    handle->ReleaseResource();
    handle->Release();
  }
  return S_OK;
}

IUnknown* ZD3DApiResourceManager::GetResource(ZContainer* container) {
  if (!container || !m_pField) return nullptr;
  ZContainer* value = m_pField->GetValue(container);
  // A field value of any other class gives null instead of a wrong cast.
  if (!value || value->GetClass() != &ZD3DApiResourceHandle::c_class) return nullptr;
  return static_cast<ZD3DApiResourceHandle*>(value)->GetResource();
}

// Walks the list, so the cost grows with the number of ties.
uint32_t ZD3DApiResourceManager::GetResourceCount() const {
  uint32_t count = 0;
  for (ZD3DApiResourceHandle* handle = m_pFirst; handle; handle = handle->m_pNext) ++count;
  return count;
}

// ZD3DApiResourceManager: the singleton that ties device objects to the
// containers they were made for (IZD3DApiResourceManager.h). One tie is a
// ZD3DApiResourceHandle, held only by the container's "DirectXHandle"
// dynamic field and listed by the manager; when the last reference to the
// handle goes (the container goes, is tied again, or the manager lets every
// tie go), the handle releases its resource and leaves the list.
//
// A handle is a field-less container, because the dynamic field that holds
// it is the container-reference kind: that kind releases what it holds when
// its container is destroyed, which is what frees a device object with the
// container it belongs to.
//
// Changes from the original behaviour, each for a plain fault:
// - ReleaseAllResources takes each handle out of the list before it clears
//   the container's field and releases the resource itself when the handle
//   outlives the field, so the loop ends and every resource is released
//   once even when a field no longer holds its handle (the original loops
//   until clearing a field happens to shorten the list);
// - AddResource refuses a null container or resource (E_POINTER), and
//   releases the resource it was given when no tie can be made, rather than
//   storing a tie that cannot hold it;
// - a handle leaves the list by its own identity, so a second tie of the
//   same resource to the same container removes the right entry; the
//   public RemoveResource matches both the container and the resource.
#pragma once

#include "IZD3DApiResourceManager.h"
#include "ZContainerDecl.h"
#include "ZDxFieldManager.h"
#include "ZRenderApi.h"
#include "ZRenderUnit.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZD3DApiResourceHandle = ZuvGuid("8E643071-7E02-4EA8-B660-BD0E2067E44F");

class ZD3DApiResourceManager;

class ZRENDER_API ZD3DApiResourceHandle final : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZD3DApiResourceHandle)

 public:
  IUnknown* GetResource() const { return m_pResource; }
  ZContainer* GetOwner() const { return m_pOwner; }

 private:
  friend class ZD3DApiResourceManager;

  explicit ZD3DApiResourceHandle(uint16_t classIndex) : ZContainer(classIndex) {}
  // Releases the resource (when it still holds one) and leaves the list.
  ~ZD3DApiResourceHandle() override;
  void ReleaseResource();

  IUnknown* m_pResource = nullptr;         // one reference
  ZContainer* m_pOwner = nullptr;          // the tied container, not counted
  ZD3DApiResourceManager* m_pManager = nullptr;  // not counted; null once it went
  ZD3DApiResourceHandle* m_pPrev = nullptr;
  ZD3DApiResourceHandle* m_pNext = nullptr;
};

class ZRENDER_API ZD3DApiResourceManager final : public ZuvObjectRootBase,
                                                 public IZD3DApiResourceManager {
  ZUV_DECLARE_SINGLETON_CLASS(ZD3DApiResourceManager)

  HRESULT AddResource(ZContainer* container, IUnknown* resource) override;
  HRESULT RemoveResource(ZContainer* container, IUnknown* resource) override;
  HRESULT Reserved1() override { return E_NOTIMPL; }
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT ReleaseAllResources() override;
  IUnknown* GetResource(ZContainer* container) override;
  ZuvClass* GetClass() override { return &c_class; }

  // The number of ties listed.
  uint32_t GetResourceCount() const;
  // The running engine's manager (made on first use), or null while no
  // object manager exists.
  static ZD3DApiResourceManager* GetManager();

 private:
  friend class ZD3DApiResourceHandle;

  ZD3DApiResourceManager();
  ~ZD3DApiResourceManager();

  void Link(ZD3DApiResourceHandle* handle);
  void Unlink(ZD3DApiResourceHandle* handle);

  IZDxContainerField* m_pField = nullptr;  // one reference
  ZD3DApiResourceHandle* m_pFirst = nullptr;
  ZD3DApiResourceHandle* m_pLast = nullptr;
};

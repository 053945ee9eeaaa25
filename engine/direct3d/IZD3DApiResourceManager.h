// IZD3DApiResourceManager: ties device objects (textures, vertex and index
// buffers, vertex shaders) to the scene containers they were made for. A
// tie lives on the container, as its "DirectXHandle" dynamic field, and in
// the manager's list: the object is released when the container goes, when
// the container is tied to another object, and by ReleaseAllResources.
//
//   IZD3DApiResourceManager* manager = static_cast<IZD3DApiResourceManager*>(
//       ZuvGetZuvmo()->GetSingleton(CLSID_ZD3DApiResourceManager));
//   manager->AddResource(textureMap, texture);   // the texture's reference passes
//   IUnknown* tied = manager->GetResource(textureMap);
//
// The class id is also the interface id. This header only declares
// interfaces: code that includes it does not link against ZRenderDLL.
#pragma once

#include "ZuvGuid.h"
#include "win/types.h"

class ZContainer;
class ZuvClass;

inline constexpr CLSID CLSID_ZD3DApiResourceManager =
    ZuvGuid("0F806D60-8DD0-4B2E-A932-A873756EB3FD");
inline constexpr IID IID_IZD3DApiResourceManager = CLSID_ZD3DApiResourceManager;

struct IZD3DApiResourceManager : public IUnknown {
  // Ties the resource to the container; the caller's reference to the
  // resource passes to the tie. A tie the container had is let go, which
  // releases its resource. 0; E_POINTER for a null container or resource.
  virtual HRESULT AddResource(ZContainer* container, IUnknown* resource) = 0;
  // Takes the tie of that container and resource out of the list (the
  // resource is not released). 0; E_FAIL when the list has none.
  virtual HRESULT RemoveResource(ZContainer* container, IUnknown* resource) = 0;
  // E_NOTIMPL.
  virtual HRESULT Reserved1() = 0;
  virtual HRESULT Reserved2() = 0;
  // Lets every tie go: each resource is released once, and every container
  // answers null from then on. 0.
  virtual HRESULT ReleaseAllResources() = 0;
  // The container's resource, no reference added; null when it has none.
  virtual IUnknown* GetResource(ZContainer* container) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZD3DApiResourceManager() = default;
};

// ZUpdateTransparencyAction: records how transparent every simple shader,
// geometry set and shape of a graph is, in bits 1 and 2 of its Flags (0
// opaque, 1 blended, 2 alpha-tested; the other bits stay). The cull-sort
// action puts blended shapes into the transparent bin.
//
// While it walks, the action keeps one mode in a register:
//  - an image sets it to the image's own mode (which image analysis stored
//    in the image's Flags);
//  - a colour set scans its alphas: one that is neither opaque nor 0 gives
//    1 at once, else any alpha of 0 gives 2, else 0;
//  - a simple shader starts from 0, visits its attributes and texture
//    stages (so the last image reached decides) and stores the register;
//  - a geometry set starts from 0, visits its vertex data (the colour set
//    decides) and stores the register;
//  - a shape starts from 0, visits its shader and then its geometry and
//    stores the register: a geometry set's mode replaces the shader's,
//    other geometry leaves the shader's.
// Cores visit all children of their group whatever their kind.
#pragma once

#include "IZActionSettings.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZUpdateTransparencyAction =
    ZuvGuid("A2E11A0C-7870-47A4-AD4E-1CAF77D02DF8");
inline constexpr IID IID_IZUpdateTransparencyAction = ZuvGuid("0BF25806-06A1-4B97-B4FC-C8740F2B67C2");

struct IZUpdateTransparencyAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The object, no reference added.
  virtual IUnknown* GetContext() = 0;

 protected:
  ~IZUpdateTransparencyAction() = default;
};

class ZSCN_API ZUpdateTransparencyAction : public ZAction,
                                           public IZUpdateTransparencyAction,
                                           public IZActionSettings {
  ZUV_DECLARE_ACTION_CLASS(ZUpdateTransparencyAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  HRESULT PreApply(ZContainer*) override { return S_OK; }
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_context; }
  // The action has no flags: E_NOTIMPL and 0.
  HRESULT SetFlags(uint32_t) override { return E_NOTIMPL; }
  uint32_t GetFlags() override { return 0; }

  // The mode register of the walk.
  uint32_t m_mode = 0;

 protected:
  ZUpdateTransparencyAction() = default;
  ~ZUpdateTransparencyAction() override;

 private:
  ZuvPtr<IUnknown> m_context;
};

ZSCN_API HRESULT ZuvUpdateTransparencyImage(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvUpdateTransparencySimpleShader(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvUpdateTransparencyGeoSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvUpdateTransparencyColor4fSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvUpdateTransparencyColor4ubSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvUpdateTransparencyShape(ZActionBase* action, ZContainer* container);

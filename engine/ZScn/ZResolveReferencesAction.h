// ZResolveReferencesAction: walks a graph and loads the target of every
// unresolved external reference through the resource manager, then walks
// on into the target, so that one Apply also resolves references nested in
// the files it loads. A reference whose target is set is not loaded again.
//
// A load failure, or a loaded object that is not a container, ends the
// walk with a negative result; references resolved before it stay
// resolved. A reference met again inside its own target (a file that
// refers back to itself) is not entered a second time, and the walk goes
// on, rather than recursing without end.
//
// The resource manager's Load hands out its result with a reference for
// the caller (ZResourceManager.h); the action releases it once the
// reference holds the target, so no count it does not own changes. A
// loaded object that is not a container (a graph set, an archive of
// another class) is refused.
#pragma once

#include <vector>

#include "IZActionSettings.h"
#include "IZResourceManager.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

class ZExternalReference;

inline constexpr CLSID CLSID_ZResolveReferencesAction = ZuvGuid("C1D029C2-F7A5-4974-A5A7-F25C48288659");
inline constexpr IID IID_IZResolveReferencesAction = ZuvGuid("21617027-9895-47A9-AA00-6D814363B0D6");

struct IZResolveReferencesAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // The resource manager to load through (AddRef new, Release old); 0.
  // Without one, Apply takes the object manager's resource manager.
  virtual HRESULT SetResourceManager(IZResourceManager* manager) = 0;

 protected:
  ~IZResolveReferencesAction() = default;
};

class ZSCN_API ZResolveReferencesAction : public ZAction,
                                          public IZResolveReferencesAction,
                                          public IZActionSettings {
  ZUV_DECLARE_ACTION_CLASS(ZResolveReferencesAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  // Takes the resource-manager singleton when none is held.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_context; }
  HRESULT SetResourceManager(IZResourceManager* manager) override;
  // The action has no flags: E_NOTIMPL and 0 (the manager is set only
  // through SetResourceManager).
  HRESULT SetFlags(uint32_t) override { return E_NOTIMPL; }
  uint32_t GetFlags() override { return 0; }

  IZResourceManager* GetResourceManager() const { return m_resources; }
  // The references whose targets are being walked, outermost first.
  std::vector<ZExternalReference*> m_walking;

 protected:
  ZResolveReferencesAction() = default;
  ~ZResolveReferencesAction() override;

 private:
  ZuvPtr<IUnknown> m_context;
  ZuvPtr<IZResourceManager> m_resources;
};

ZSCN_API HRESULT ZuvResolveReferencesExternalReference(ZActionBase* action,
                                                       ZContainer* container);

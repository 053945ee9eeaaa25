#include "ZResolveReferencesAction.h"

#include <algorithm>

#include "ZDefaultTraversal.h"
#include "ZExternalReference.h"
#include "ZuvLog.h"
#include "ZuvResourceManagerAccess.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZResolveReferencesAction, ZAction, CLSID_ZResolveReferencesAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZResolveReferencesAction)
  ZUV_INTERFACE_ENTRY(IZResolveReferencesAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZResolveReferencesAction, CLSID_ZResolveReferencesAction)
  ZUV_ACTION_METHOD(CLSID_ZExternalReference, ZuvResolveReferencesExternalReference, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
ZUV_END_ACTION_METHODS(ZResolveReferencesAction)

ZResolveReferencesAction::~ZResolveReferencesAction() = default;

HRESULT ZResolveReferencesAction::PreApply(ZContainer*) {
  m_walking.clear();
  if (!m_resources) m_resources.Attach(ZuvGetResourceManager());
  return S_OK;
}

HRESULT ZResolveReferencesAction::SetContext(IUnknown* context) {
  m_context = context;
  return S_OK;
}

HRESULT ZResolveReferencesAction::SetResourceManager(IZResourceManager* manager) {
  m_resources = manager;
  return S_OK;
}

HRESULT ZuvResolveReferencesExternalReference(ZActionBase* action, ZContainer* container) {
  auto* self = static_cast<ZResolveReferencesAction*>(action);
  auto* reference = static_cast<ZExternalReference*>(container);
  std::vector<ZExternalReference*>& walking = self->m_walking;
  // A target that leads back to a reference being walked would recurse
  // without end.
  if (std::find(walking.begin(), walking.end(), reference) != walking.end()) return S_OK;

  if (!reference->GetResolvedTarget()) {
    IZResourceManager* resources = self->GetResourceManager();
    if (!resources) return E_FAIL;
    IZTypedObject* loaded = nullptr;
    const HRESULT hr = resources->Load(reference->GetResourceName(), &loaded);
    // The manager hands out its result with a reference for this action,
    // released once the reference holds the target.
    ZuvPtr<IZTypedObject> held;
    held.Attach(loaded);
    if (FAILED(hr)) return hr;
    // An archive may hold an object of any class, and a text scene loads
    // as a graph set: only a container can be the target.
    ZuvClass* record = loaded ? loaded->GetClass() : nullptr;
    if (!record || !record->IsKindOf(&ZContainer::c_class)) {
      LogInfoStream() << "ZResolveReferencesActionImpl (134): "
                      << "Invalid resource type in external reference!" << "\n";
      return E_FAIL;
    }
    reference->SetResolvedTarget(ZuvContainerOf(loaded));
  }

  walking.push_back(reference);
  const HRESULT hr = action->Dispatch(reference->GetResolvedTarget());
  walking.pop_back();
  return hr;
}

#include "ZExternalizeAction.h"

#include "ZDefaultTraversal.h"
#include "ZExternalReference.h"
#include "ZFieldDescriptor.h"
#include "ZFieldType.h"
#include "ZScnUnit.h"
#include "ZTextureStage.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZExternalizeAction, ZAction, CLSID_ZExternalizeAction, g_ZScnUnit,
                            nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZExternalizeAction)
  ZUV_INTERFACE_ENTRY(IZExternalizeAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZExternalizeAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZExternalizeAction)
ZUV_END_INTERFACE_MAP()

namespace {

// The container's first field as a string (an image's Name, a reference's
// ResourceName); the text is shared. Empty when that field is no string.
ZString FirstFieldText(const ZContainer* container) {
  ZString text;
  const ZFieldDescriptor* field = container->GetContainerClass()->GetEnumField(0);
  if (field && !field->IsArray() && field->GetType()->GetKind() == kZFieldString)
    static_cast<const ZSFDescriptor*>(field)->GetValue(container, &text);
  return text;
}

}  // namespace

HRESULT ZuvExternalizeExternalReference(ZActionBase* action, ZContainer* container) {
  if (static_cast<ZExternalizeAction*>(action)->GetFlags() & kExternalizeDropTargets)
    static_cast<ZExternalReference*>(container)->SetResolvedTarget(nullptr);
  return S_OK;
}

HRESULT ZuvExternalizeTextureMap(ZActionBase* action, ZContainer* container) {
  auto* map = static_cast<ZTextureMap*>(container);
  // The field holds any container (an image, or a reference standing for
  // one); ZImage is only its declared class.
  ZContainer* texture = map->GetTexture();
  if (!(static_cast<ZExternalizeAction*>(action)->GetFlags() & kExternalizeTextureImages))
    return action->Dispatch(texture);
  if (!texture) return S_OK;
  ZuvPtr<ZExternalReference> reference(ZuvCreateContainer<ZExternalReference>());
  if (!reference) return S_OK;
  reference->SetResolvedTarget(texture);
  reference->SetResourceName(FirstFieldText(texture));
  map->SetTexture(static_cast<ZImage*>(static_cast<ZContainer*>(reference.Get())));
  return S_OK;
}

ZUV_BEGIN_ACTION_METHODS(ZExternalizeAction, CLSID_ZExternalizeAction)
  ZUV_ACTION_METHOD(CLSID_ZExternalReference, ZuvExternalizeExternalReference, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureMap, ZuvExternalizeTextureMap, 1)
ZUV_END_ACTION_METHODS(ZExternalizeAction)

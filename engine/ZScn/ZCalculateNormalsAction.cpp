/*
 * Registers the normals action with its interfaces and binds geometry sets to a handler that, with
 * the flags at 0, drops the set's normals; cores are bound to ZuvActionCore.
 */
#include "ZCalculateNormalsAction.h"

#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZCalculateNormalsAction, ZAction, CLSID_ZCalculateNormalsAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCalculateNormalsAction)
  ZUV_INTERFACE_ENTRY(IZCalculateNormalsAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZCalculateNormalsAction, CLSID_ZCalculateNormalsAction)
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, ZuvCalculateNormalsGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
ZUV_END_ACTION_METHODS(ZCalculateNormalsAction)

ZCalculateNormalsAction::~ZCalculateNormalsAction() = default;

HRESULT ZuvCalculateNormalsGeoSet(ZActionBase* action, ZContainer* container) {
  // Any nonzero flags, such as the 1 set at construction, leave the geometry set as it is; either
  // way the result is 0.
  if (static_cast<ZCalculateNormalsAction*>(action)->GetFlags() != 0) return S_OK;
  static_cast<ZGeoSet*>(container)->SetNormalSet(nullptr);
  return S_OK;
}

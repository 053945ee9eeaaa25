/*
 * Registers the test draw action's class record and interface map and binds its own
 * indexed-triangle-set row to RecordSet, which appends each set to `drawn` and answers `answer`.
 * Two helpers make a colour interpolator and a bound action by class id.
 */
#include "ZProcTestSupport.h"

#include "ZGeoSet.h"
#include "ZScnUnit.h"
#include "ZuvPlugInHome.h"

ZUV_IMPLEMENT_ACTION_RECORD(TProcDrawAction, ZDrawAction, CLSID_TProcDrawAction, g_ZScnUnit,
                            nullptr)
ZUV_BEGIN_INTERFACE_MAP(TProcDrawAction)
  ZUV_CHAIN_INTERFACE_MAP(ZDrawAction)
ZUV_END_INTERFACE_MAP()

namespace {

// Bound only in TProcDrawAction's method table below, so the downcast takes base to be that
// action.
HRESULT RecordSet(ZActionBase* base, ZContainer* set) {
  auto* action = static_cast<TProcDrawAction*>(base);
  action->drawn.push_back(set);
  return action->answer;
}

}  // namespace

ZUV_BEGIN_ACTION_METHODS(TProcDrawAction, CLSID_TProcDrawAction)
  ZUV_ACTION_METHOD(CLSID_ZIndexedTriangleSet, RecordSet, 1)
ZUV_END_ACTION_METHODS(TProcDrawAction)

ZuvPtr<IZColorEvaluator2D> NewInterpolator() {
  return ZuvCreateByClassId<IZColorEvaluator2D>(CLSID_ZColorInterpolator2D, IID_IZColorEvaluator2D);
}

ZuvPtr<IZBoundAction> NewBoundAction() {
  return ZuvCreateByClassId<IZBoundAction>(CLSID_ZBoundAction, IID_IZBoundAction);
}

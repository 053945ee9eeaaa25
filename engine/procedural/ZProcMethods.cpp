#include "ZProcMethods.h"

#include "ZBoundAction.h"
#include "ZCubeGeom.h"
#include "ZCylinderGeom.h"
#include "ZDrawAction.h"
#include "ZPlaneGeom.h"
#include "ZSphereGeom.h"

namespace {

// Builds the shape's set when it has none yet, then draws it; 0 when the
// shape builds nothing.
HRESULT DrawShape(ZActionBase* action, ZContainer* shape) {
  if (!action || !shape) return S_OK;
  return action->Dispatch(static_cast<ZProceduralGeom*>(shape)->BuildCachedGeom());
}

}  // namespace

HRESULT ZuvDrawSphereGeom(ZActionBase* action, ZContainer* shape) {
  return DrawShape(action, shape);
}

HRESULT ZuvDrawCylinderGeom(ZActionBase* action, ZContainer* shape) {
  return DrawShape(action, shape);
}

HRESULT ZuvDrawCubeGeom(ZActionBase* action, ZContainer* shape) {
  return DrawShape(action, shape);
}

HRESULT ZuvDrawPlaneGeom(ZActionBase* action, ZContainer* shape) {
  return DrawShape(action, shape);
}

HRESULT ZuvActionProceduralGeom(ZActionBase* action, ZContainer* shape) {
  if (!action || !shape) return S_OK;
  return action->Dispatch(static_cast<ZProceduralGeom*>(shape)->GetCachedGeom());
}

// The chart's draw row is a second record of the same table (ZChart.cpp).
ZUV_BEGIN_ACTION_METHODS(ZDrawAction, CLSID_ZDrawAction)
  ZUV_ACTION_METHOD(CLSID_ZSphereGeom, ZuvDrawSphereGeom, 1)
  ZUV_ACTION_METHOD(CLSID_ZCubeGeom, ZuvDrawCubeGeom, 1)
  ZUV_ACTION_METHOD(CLSID_ZPlaneGeom, ZuvDrawPlaneGeom, 1)
  ZUV_ACTION_METHOD(CLSID_ZCylinderGeom, ZuvDrawCylinderGeom, 1)
ZUV_END_ACTION_METHODS(ZDrawAction)

ZUV_BEGIN_ACTION_METHODS(ZBoundAction, CLSID_ZBoundAction)
  ZUV_ACTION_METHOD(CLSID_ZProceduralGeom, ZuvActionProceduralGeom, 1)
ZUV_END_ACTION_METHODS(ZBoundAction)

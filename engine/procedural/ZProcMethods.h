// The library's action handlers, exported by name in the action-method
// form so that other libraries can bind them too.
//
// Draw rows (the draw action's table "ZDrawAction_Methods"): the four
// shapes build their CachedGeom when it is empty and then hand it to the
// action's handler of its class; the chart draws nothing. Bound row
// ("ZBoundAction_Methods"): every procedural shape hands its CachedGeom,
// when it has one, to the bound action, so a shape never drawn adds no
// bounds. ZLodSphere and the base class have no draw rows. Every handler
// answers 0 for a shape that builds nothing.
#pragma once

#include "ZAction.h"
#include "ZProcApi.h"

ZPROC_API HRESULT ZuvDrawSphereGeom(ZActionBase* action, ZContainer* shape);
ZPROC_API HRESULT ZuvDrawCylinderGeom(ZActionBase* action, ZContainer* shape);
ZPROC_API HRESULT ZuvDrawCubeGeom(ZActionBase* action, ZContainer* shape);
ZPROC_API HRESULT ZuvDrawPlaneGeom(ZActionBase* action, ZContainer* shape);
ZPROC_API HRESULT ZuvDrawChart(ZActionBase* action, ZContainer* chart);
ZPROC_API HRESULT ZuvActionProceduralGeom(ZActionBase* action, ZContainer* shape);

// The default traversal: the handlers the scene library binds in the table
// of the base action class ZAction ("ZAction_Methods"). Every action inherits
// them and replaces only the rows it cares about:
//
//   interior nodes and display lists visit their children in order; a group
//   with a core makes itself the current parent and visits the core, which
//   decides how the group's children are visited (all of them, only when the
//   action's options match the mask, or one level of detail); a shape visits
//   its shader, then its geometry; shaders, techniques, geometry sets and
//   stream sets visit what they hold; a transform rebuilds Matrix from its
//   components when they changed and then hands itself to the action's
//   handler of ZMatrix.
//
// Handlers return 0 (or a positive value) to go on; a negative result stops
// every loop that does not ignore its children's results and travels up.
// The transform rows are bound with flag 2: a derived action that replaces
// the ZMatrix handler still runs the rebuild first.
#pragma once

#include "ZAction.h"
#include "ZMatrix.h"
#include "ZScnApi.h"

class ZDetailSwitch;

ZSCN_API HRESULT ZuvActionInteriorNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionGroup(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionDisplayList(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionCore(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionSwitch(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionTraversalMask(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionDetail(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionShape(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionSkin(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionSimpleShader(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionCustomShader(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionTechnique(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionTextureMap(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionGeoSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionIndexedGeoSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionCustomTriangleSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionIndexedCustomTriangleSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionStreamSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionExternalReference(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionBinSelector(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionContainerSelector(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionTransform(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionPivotTransform(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvActionJointTransform(ZActionBase* action, ZContainer* container);
// Returns 0 and visits nothing; bound by no row.
ZSCN_API HRESULT ZuvActionMask(ZActionBase* action, ZContainer* container);

// Picks the level of a detail switch by the view depth of its Center in the
// 4x4 row-major matrix (16 floats): the first Range entry at or beyond the
// depth (a centre behind the viewer counts as depth 0); none: nothing is
// visited and the result is 0. A static switch keeps its Detail. Then hands
// the node to the action's handler of ZDetail.
ZSCN_API HRESULT ZuvDoDetailSwitch(ZActionBase* action, ZDetailSwitch* node, const float* matrix);

// The rotation part for three angles (radians about x, y and z) applied in
// the given order: XYZ gives Rx Ry Rz and so on, row vectors. A value that
// is not one of the six orders builds as XYZ.
ZSCN_API void ZuvBuildRotation(ZMatrix3& rotation, const ZVector3& angles, RotateOrder order);

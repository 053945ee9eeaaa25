/*
 * Implements the handlers that ZAction's method table binds by class id. Each handler casts its
 * container to the class of its row and dispatches what it holds back through the action, so a
 * derived action's replacement handlers run on those parts. A group with a core makes itself the
 * current parent while the core is dispatched. The core, switch, traversal-mask and detail
 * handlers then read the children from that current parent. Transform handlers rebuild the stored
 * matrix only while its out-of-date flag is set, then redispatch the node as a ZMatrix.
 * DispatchAll returns the first negative result upward, while several handlers ignore their
 * children's results and return S_OK.
 */
#include "ZDefaultTraversal.h"

#include <cmath>

#include "FastTrig.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZContainerSelector.h"
#include "ZCore.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZExternalReference.h"
#include "ZGeoSet.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZStreamSet.h"
#include "ZTechnique.h"
#include "ZTextureStage.h"

namespace {

// Dispatches every element of an array of containers; stops at the first
// negative result. The count is read again each step, so a handler that
// edits the array never makes the loop read past it.
template <class T>
HRESULT DispatchAll(ZActionBase* action, const ZMField<T*>& elements) {
  for (uint32_t i = 0; i < elements.GetCount(); ++i) {
    HRESULT hr = action->Dispatch(elements[i]);
    // FAILED tests only for a negative value, so positive success codes keep the loop going and
    // are not returned.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The same with the results ignored.
template <class T>
void DispatchAllIgnoring(ZActionBase* action, const ZMField<T*>& elements) {
  for (uint32_t i = 0; i < elements.GetCount(); ++i) action->Dispatch(elements[i]);
}

// The children of the group that owns the core being visited.
HRESULT VisitParentChildren(ZActionBase* action) {
  // The current parent is set by ZuvActionGroup only while the core is dispatched. A core reached
  // with no parent visits nothing and returns S_OK.
  auto* parent = static_cast<ZInteriorNode*>(action->GetCurrentParent());
  return parent ? DispatchAll(action, parent->m_Children) : S_OK;
}

// The rotation about one axis, row vectors.
ZMatrix3 AxisRotation(int axis, float angle) {
  float s = 0;
  float c = 1;
  FastTrig::SinCos0(angle, s, c);
  switch (axis) {
    case 0:
      // Axis 0 is x; any axis other than 0 or 1 builds about z. Example: axis 2 at a quarter turn
      // gives rows (0,1,0), (-1,0,0), (0,0,1), so the row vector (1,0,0) maps to (0,1,0).
      return ZMatrix3(1, 0, 0, 0, c, s, 0, -s, c);
    case 1:
      return ZMatrix3(c, 0, -s, 0, 1, 0, s, 0, c);
    default:
      return ZMatrix3(c, s, 0, -s, c, 0, 0, 0, 1);
  }
}

// a b for matrices with exact zeros: the terms that vanish add exact zeros,
// so the result is the closed form of the product.
void Multiply3(ZMatrix3& out, const ZMatrix3& a, const ZMatrix3& b) {
  // The product is built in a temporary before the copy, so out may be the same matrix as a or b.
  ZMatrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  out = r;
}

}  // namespace

void ZuvBuildRotation(ZMatrix3& rotation, const ZVector3& angles, RotateOrder order) {
  // The axes in order of application for each rotate order.
  static constexpr int kAxes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1},
                                      {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
  // Row i of kAxes belongs to the order with value i. The cast to unsigned sends negative values
  // past the bound as well, so they also build as XYZ.
  const int* axes = kAxes[static_cast<uint32_t>(order) < 6 ? order : kRotateOrderXYZ];
  const float angle[3] = {angles.x, angles.y, angles.z};
  // Each axis takes its own angle rather than the k-th angle. For row {1,2,0} the factors are
  // Ry(angles.y), Rz(angles.z), Rx(angles.x).
  ZMatrix3 first = AxisRotation(axes[0], angle[axes[0]]);
  ZMatrix3 second = AxisRotation(axes[1], angle[axes[1]]);
  ZMatrix3 third = AxisRotation(axes[2], angle[axes[2]]);
  ZMatrix3 partial;
  // With row vectors the left factor is applied first, so first times second times third applies
  // the axes in the listed order.
  Multiply3(partial, first, second);
  Multiply3(rotation, partial, third);
}

HRESULT ZuvActionInteriorNode(ZActionBase* action, ZContainer* container) {
  return DispatchAll(action, static_cast<ZInteriorNode*>(container)->m_Children);
}

HRESULT ZuvActionGroup(ZActionBase* action, ZContainer* container) {
  auto* group = static_cast<ZGroup*>(container);
  ZCore* core = group->GetCore();
  // With no core the group is visited like a plain interior node: every child, in order.
  if (!core) return ZuvActionInteriorNode(action, container);
  // The outer parent is saved and put back even when the core fails, so a nested group never
  // leaves itself as the parent of its siblings. The core's result is what the group returns.
  ZContainer* previous = action->GetCurrentParent();
  action->SetCurrentParent(group);
  HRESULT hr = action->Dispatch(core);
  action->SetCurrentParent(previous);
  return hr;
}

HRESULT ZuvActionDisplayList(ZActionBase* action, ZContainer* container) {
  // Children are stored untyped and cast to containers one by one. The count is read again each
  // step, as in DispatchAll.
  const ZMField<void*>& children = static_cast<ZDisplayList*>(container)->m_Children;
  for (uint32_t i = 0; i < children.GetCount(); ++i) {
    HRESULT hr = action->Dispatch(static_cast<ZContainer*>(children[i]));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ZuvActionCore(ZActionBase* action, ZContainer*) { return VisitParentChildren(action); }

HRESULT ZuvActionSwitch(ZActionBase* action, ZContainer*) {
  // ChildMask is not consulted: every child is visited.
  return VisitParentChildren(action);
}

HRESULT ZuvActionTraversalMask(ZActionBase* action, ZContainer* container) {
  // Children are visited only if the mask shares a bit with the action's options. Example: mask
  // 0x2 with options 0x5 skips them and returns S_OK.
  if ((static_cast<ZTraversalMask*>(container)->GetMask() & action->GetOptions()) == 0) return S_OK;
  return VisitParentChildren(action);
}

HRESULT ZuvActionDetail(ZActionBase* action, ZContainer* container) {
  auto* parent = static_cast<ZInteriorNode*>(action->GetCurrentParent());
  if (!parent) return S_OK;
  uint32_t count = parent->m_Children.GetCount();
  if (count == 0) return S_OK;
  // The level is floored before it is clamped. Example with three children: 1.7 picks child 1, 5
  // picks child 2, and -0.5 floors to -1 and picks child 0. NaN fails both comparisons and stays
  // at 0.
  float detail = std::floor(static_cast<ZDetail*>(container)->GetDetail());
  // NaN and negative levels pick the first child, levels past the end the
  // last.
  uint32_t index = 0;
  if (detail >= static_cast<float>(count - 1)) {
    index = count - 1;
  } else if (detail > 0) {
    index = static_cast<uint32_t>(detail);
  }
  return action->Dispatch(parent->m_Children[index]);
}

HRESULT ZuvDoDetailSwitch(ZActionBase* action, ZDetailSwitch* node, const float* m) {
  if (node->GetDetailMode() != kDetailModeStatic) {
    const ZVector3& c = node->GetCenter();
    // Takes the centre as a row vector through column 2 of the row-major matrix and negates that
    // coordinate. A point with negative view z therefore yields a positive depth.
    float distance = -(c.x * m[2] + c.y * m[6] + c.z * m[10] + m[14]);
    if (distance < 0) distance = 0;
    uint32_t count = node->m_Range.GetCount();
    uint32_t level = 0;
    while (level < count && !(node->m_Range[level] >= distance)) ++level;
    if (level == count) return S_OK;
    // The level is stored as Detail, which the ZDetail handler (ZuvActionDetail by default) floors
    // into a child index.
    node->SetDetail(static_cast<float>(level));
  }
  return action->DispatchAs(ZDetail::c_class, node);
}

HRESULT ZuvActionShape(ZActionBase* action, ZContainer* container) {
  auto* shape = static_cast<ZShape*>(container);
  // The shader always comes before the geometry. Neither result is looked at, so a failure inside
  // either never reaches the caller.
  action->Dispatch(shape->GetShader());
  action->Dispatch(shape->GetGeometry());
  return S_OK;
}

HRESULT ZuvActionSkin(ZActionBase* action, ZContainer* container) {
  auto* skin = static_cast<ZSkin*>(container);
  // A failing skeleton stops the skin before its children are visited as an interior node's.
  HRESULT hr = action->Dispatch(skin->GetSkeleton());
  if (FAILED(hr)) return hr;
  return action->DispatchAs(ZInteriorNode::c_class, skin);
}

HRESULT ZuvActionSimpleShader(ZActionBase* action, ZContainer* container) {
  auto* shader = static_cast<ZSimpleShader*>(container);
  // A failure among the attributes returns before any texture stage is visited.
  HRESULT hr = DispatchAll(action, shader->m_Attributes);
  if (FAILED(hr)) return hr;
  return DispatchAll(action, shader->m_TextureStages);
}

HRESULT ZuvActionCustomShader(ZActionBase* action, ZContainer* container) {
  auto* shader = static_cast<ZCustomShader*>(container);
  HRESULT hr = DispatchAll(action, shader->m_Attributes);
  if (FAILED(hr)) return hr;
  hr = DispatchAll(action, shader->m_TextureStages);
  if (FAILED(hr)) return hr;
  // Vertex shaders are visited last, and their results never change the shader's S_OK.
  DispatchAllIgnoring(action, shader->m_VertexShaders);
  return S_OK;
}

HRESULT ZuvActionTechnique(ZActionBase* action, ZContainer* container) {
  return DispatchAll(action, static_cast<ZTechnique*>(container)->m_Passes);
}

HRESULT ZuvActionTextureMap(ZActionBase* action, ZContainer* container) {
  action->Dispatch(static_cast<ZTextureMap*>(container)->GetTexture());
  return S_OK;
}

HRESULT ZuvActionGeoSet(ZActionBase* action, ZContainer* container) {
  auto* set = static_cast<ZGeoSet*>(container);
  action->Dispatch(set->GetCoordSet());
  action->Dispatch(set->GetColorSet());
  action->Dispatch(set->GetNormalSet());
  action->Dispatch(set->GetTexCoordSet());
  action->Dispatch(set->GetWeightSet());
  return S_OK;
}

HRESULT ZuvActionIndexedGeoSet(ZActionBase* action, ZContainer* container) {
  ZIndexSet* indices = static_cast<ZIndexedGeoSet*>(container)->GetIndexSet();
  if (!indices) return S_OK;
  // The index set is dispatched before any vertex data, so a handler that reads the indices has
  // them when the vertex sets arrive. A failure here skips the vertex data.
  HRESULT hr = action->Dispatch(indices);
  if (FAILED(hr)) return hr;
  return ZuvActionGeoSet(action, container);
}

HRESULT ZuvActionCustomTriangleSet(ZActionBase* action, ZContainer* container) {
  action->Dispatch(static_cast<ZCustomTriangleSet*>(container)->GetStreamSet());
  return S_OK;
}

HRESULT ZuvActionIndexedCustomTriangleSet(ZActionBase* action, ZContainer* container) {
  auto* set = static_cast<ZIndexedCustomTriangleSet*>(container);
  // Here the stream set comes before the index set, the reverse of the indexed geo set.
  action->Dispatch(set->GetStreamSet());
  action->Dispatch(set->GetIndexSet());
  return S_OK;
}

HRESULT ZuvActionStreamSet(ZActionBase* action, ZContainer* container) {
  auto* set = static_cast<ZStreamSet*>(container);
  // The weight set is visited first, then the vertex streams, then the system streams, all with
  // results ignored.
  action->Dispatch(set->GetWeightSet());
  DispatchAllIgnoring(action, set->m_VertexStreams);
  DispatchAllIgnoring(action, set->m_SystemStreams);
  return S_OK;
}

HRESULT ZuvActionExternalReference(ZActionBase* action, ZContainer* container) {
  return action->Dispatch(static_cast<ZExternalReference*>(container)->GetResolvedTarget());
}

HRESULT ZuvActionBinSelector(ZActionBase* action, ZContainer* container) {
  return action->Dispatch(static_cast<ZBinSelector*>(container)->GetChain());
}

HRESULT ZuvActionContainerSelector(ZActionBase* action, ZContainer* container) {
  return action->Dispatch(static_cast<ZContainerSelector*>(container)->GetCurrentContainer());
}

HRESULT ZuvActionTransform(ZActionBase* action, ZContainer* container) {
  auto* transform = static_cast<ZTransform*>(container);
  // The flag is cleared before the rebuild, so the next traversal skips it unless a component
  // changes again.
  if (transform->GetMatrixOutOfDate()) {
    transform->SetMatrixOutOfDate(0);
    // The rebuild starts from the stored matrix, but only rotation and translation are
    // overwritten.
    ZMatrix43 matrix = transform->GetMatrix();
    ZuvBuildRotation(matrix.rotation, transform->GetRotate(), transform->GetRotateOrder());
    const ZVector3& scale = transform->GetScale();
    // Scale is combined with PreScale here, while the pivot and joint handlers use PostScale.
    matrix.rotation.PreScale(scale.x, scale.y, scale.z);
    matrix.translation = transform->GetTranslate();
    transform->SetMatrix(matrix);
  }
  // Both branches hand the node on to the action's ZMatrix handler.
  return action->DispatchAs(ZMatrix::c_class, transform);
}

HRESULT ZuvActionPivotTransform(ZActionBase* action, ZContainer* container) {
  auto* transform = static_cast<ZPivotTransform*>(container);
  if (transform->GetMatrixOutOfDate()) {
    transform->SetMatrixOutOfDate(0);
    // Unlike ZuvActionTransform, the matrix starts fresh instead of from the stored one.
    ZMatrix43 matrix;
    ZuvBuildRotation(matrix.rotation, transform->GetRotate(), transform->GetRotateOrder());
    matrix.translation.Set(0, 0, 0);
    const ZVector3& pivot = transform->GetRotatePivot();
    // The translation to minus the pivot and back puts the rotation about the pivot point instead
    // of the origin.
    matrix.PreTranslate(-pivot.x, -pivot.y, -pivot.z);
    matrix.PostTranslate(pivot.x, pivot.y, pivot.z);
    const ZVector3& scale = transform->GetScale();
    matrix.rotation.PostScale(scale.x, scale.y, scale.z);
    const ZVector3& translate = transform->GetTranslate();
    matrix.PostTranslate(translate.x, translate.y, translate.z);
    transform->SetMatrix(matrix);
  }
  return action->DispatchAs(ZMatrix::c_class, transform);
}

HRESULT ZuvActionJointTransform(ZActionBase* action, ZContainer* container) {
  auto* joint = static_cast<ZJointTransform*>(container);
  // When up to date the joint is handed to the ZTransform handler. By default that is
  // ZuvActionTransform, which finds the flag clear and passes straight on to the ZMatrix handler.
  if (!joint->GetMatrixOutOfDate()) return action->DispatchAs(ZTransform::c_class, joint);
  joint->SetMatrixOutOfDate(0);
  ZMatrix3 rotation;
  ZMatrix3 axis;
  ZMatrix3 orientation;
  ZuvBuildRotation(rotation, joint->GetRotate(), joint->GetRotateOrder());
  // The axis and orientation rotations always build as XYZ, whatever RotateOrder holds.
  ZuvBuildRotation(axis, joint->GetRotateAxis(), kRotateOrderXYZ);
  ZuvBuildRotation(orientation, joint->GetJointOrientation(), kRotateOrderXYZ);
  ZMatrix43 matrix = joint->GetMatrix();
  ZMatrix3 combined;
  // The rotation part becomes axis times rotation times orientation, then post-scaled. The
  // translation is replaced outright.
  combined.Multiply(axis, rotation);
  matrix.rotation.Multiply(combined, orientation);
  const ZVector3& scale = joint->GetScale();
  matrix.rotation.PostScale(scale.x, scale.y, scale.z);
  matrix.translation = joint->GetTranslate();
  joint->SetMatrix(matrix);
  return action->DispatchAs(ZMatrix::c_class, joint);
}

HRESULT ZuvActionMask(ZActionBase*, ZContainer*) { return S_OK; }

ZUV_BEGIN_ACTION_METHODS(ZAction, CLSID_ZAction)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvActionInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvActionGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZSwitch, ZuvActionSwitch, 1)
  ZUV_ACTION_METHOD(CLSID_ZDetail, ZuvActionDetail, 1)
  ZUV_ACTION_METHOD(CLSID_ZTraversalMask, ZuvActionTraversalMask, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvActionShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZSkin, ZuvActionSkin, 1)
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, ZuvActionSimpleShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureMap, ZuvActionTextureMap, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomShader, ZuvActionCustomShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedCustomTriangleSet, ZuvActionIndexedCustomTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomTriangleSet, ZuvActionCustomTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZStreamSet, ZuvActionStreamSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZTechnique, ZuvActionTechnique, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, ZuvActionGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedGeoSet, ZuvActionIndexedGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZDisplayList, ZuvActionDisplayList, 1)
  ZUV_ACTION_METHOD(CLSID_ZExternalReference, ZuvActionExternalReference, 1)
  ZUV_ACTION_METHOD(CLSID_ZBinSelector, ZuvActionBinSelector, 1)
  ZUV_ACTION_METHOD(CLSID_ZContainerSelector, ZuvActionContainerSelector, 1)
  ZUV_ACTION_METHOD(CLSID_ZTransform, ZuvActionTransform, 2)
  ZUV_ACTION_METHOD(CLSID_ZPivotTransform, ZuvActionPivotTransform, 2)
  ZUV_ACTION_METHOD(CLSID_ZJointTransform, ZuvActionJointTransform, 2)
ZUV_END_ACTION_METHODS(ZAction)

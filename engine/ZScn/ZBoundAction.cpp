/*
 * Implements ZBoundAction and the handlers that its method table dispatches by class. Each handler
 * leaves its result in the action's current sphere or box, and the handler that dispatched it
 * reads the result from there. Coord sets and data streams produce a box; geo sets and shapes
 * store what their geometry produced; interior nodes and groups merge their children's spheres.
 * PreApply empties both volumes before a traversal, and the setters keep sphere and box in step,
 * so a handler may set either one.
 */
#include "ZBoundAction.h"

#include "ZCore.h"
#include "ZDataStream.h"
#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZMatrix.h"
#include "ZShape.h"
#include "ZVertexDataSet.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZBoundAction, ZAction, CLSID_ZBoundAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZBoundAction)
  ZUV_INTERFACE_ENTRY(IZBoundAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZBoundAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZBoundAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZBoundAction::Apply(ZContainer* container) { return ZAction::Apply(container); }

HRESULT ZBoundAction::PreApply(ZContainer*) {
  m_sphere = ZBoundSphere::Empty;
  m_box = ZBoundBox::Empty;
  return S_OK;
}

HRESULT ZBoundAction::PostApply(ZContainer*) { return S_OK; }

HRESULT ZBoundAction::SetFreezeMask(uint32_t mask) {
  m_freezeMask = mask;
  return S_OK;
}

uint32_t ZBoundAction::GetFreezeMask() { return m_freezeMask; }

const ZBoundSphere* ZBoundAction::GetBoundSphere() { return &m_sphere; }

HRESULT ZBoundAction::SetBoundSphere(const ZBoundSphere* sphere) {
  if (!sphere) return E_POINTER;
  m_sphere = *sphere;
  // The box is rebuilt around the new sphere so that a later GetBoundBox matches it.
  m_box.MakeFrom(m_sphere);
  return S_OK;
}

const ZBoundBox* ZBoundAction::GetBoundBox() { return &m_box; }

HRESULT ZBoundAction::SetBoundBox(const ZBoundBox* box) {
  if (!box) return E_POINTER;
  m_box = *box;
  m_sphere.MakeFrom(m_box);
  return S_OK;
}

HRESULT ZBoundAction::TransformBoundSphere(const ZBoundSphere* sphere, const ZMatrix43* matrix) {
  if (!sphere || !matrix) return E_POINTER;
  // Copied first because ZuvBoundMatrix passes the action's own sphere, which Transform overwrites
  // while it reads its source.
  const ZBoundSphere copy = *sphere;
  m_sphere.Transform(*matrix, copy);
  return S_OK;
}

// --- Handlers ----------------------------------------------------------------

namespace {

// The static_cast relies on the handler being dispatched by a ZBoundAction, as the method table at
// the end of this file arranges.
ZBoundAction* BoundActionOf(ZActionBase* base) { return static_cast<ZBoundAction*>(base); }

bool Frozen(ZBoundAction* action, uint32_t bit) { return (action->GetFreezeMask() & bit) != 0; }

}  // namespace

HRESULT ZuvBoundInteriorNode(ZActionBase* base, ZContainer* container) {
  ZBoundAction* action = BoundActionOf(base);
  auto* node = static_cast<ZInteriorNode*>(container);
  // A static node hands back its stored sphere without visiting its children.
  if (node->GetBoundMode() == kUpdateModeStatic) return action->SetBoundSphere(&node->GetBounds());
  ZBoundSphere accumulator = ZBoundSphere::Empty;
  for (uint32_t i = 0; i < node->m_Children.GetCount(); ++i) {
    // A child that measures nothing (a light, a camera) adds nothing rather
    // than the sphere its previous sibling left behind.
    action->SetBoundSphere(&ZBoundSphere::Empty);
    HRESULT hr = base->Dispatch(node->m_Children[i]);
    if (FAILED(hr)) return hr;
    // Grows the accumulator to enclose the sphere the child left. A node with no children ends
    // with the empty sphere.
    accumulator.MakeFrom(accumulator, *action->GetBoundSphere());
  }
  node->SetBounds(accumulator);
  action->SetBoundSphere(&accumulator);
  // The node is frozen only after its bounds are stored, so the next traversal reuses this result.
  if (Frozen(action, kBoundFreezeNodes)) node->SetBoundMode(kUpdateModeStatic);
  return S_OK;
}

HRESULT ZuvBoundGroup(ZActionBase* base, ZContainer* container) {
  ZBoundAction* action = BoundActionOf(base);
  auto* group = static_cast<ZGroup*>(container);
  if (group->GetBoundMode() == kUpdateModeStatic) return action->SetBoundSphere(&group->GetBounds());
  ZCore* core = group->GetCore();
  // A group without a core is measured like a plain interior node.
  if (!core) return ZuvBoundInteriorNode(base, container);
  ZContainer* previous = base->GetCurrentParent();
  // The core's handler finds the group through the current parent. The old parent is restored
  // afterwards so that an enclosing group's core still finds its own group.
  base->SetCurrentParent(group);
  base->Dispatch(core);
  base->SetCurrentParent(previous);
  group->SetBounds(*action->GetBoundSphere());
  if (Frozen(action, kBoundFreezeNodes)) group->SetBoundMode(kUpdateModeStatic);
  return S_OK;
}

HRESULT ZuvBoundCore(ZActionBase* base, ZContainer*) {
  ZContainer* parent = base->GetCurrentParent();
  // A plain core measures the children of the group that dispatched it. Without a current parent,
  // the action's volumes stay as they were.
  return parent ? ZuvBoundInteriorNode(base, parent) : S_OK;
}

HRESULT ZuvBoundMatrix(ZActionBase* base, ZContainer* container) {
  HRESULT hr = ZuvBoundCore(base, container);
  if (FAILED(hr)) return hr;
  ZBoundAction* action = BoundActionOf(base);
  // Moves the children's sphere into the frame of the group's parent. For a matrix that only
  // translates by (0, 5, 0), a sphere centred at (1, 0, 0) ends up centred at (1, 5, 0).
  action->TransformBoundSphere(action->GetBoundSphere(), &static_cast<ZMatrix*>(container)->GetMatrix());
  return S_OK;
}

HRESULT ZuvBoundShape(ZActionBase* base, ZContainer* container) {
  ZBoundAction* action = BoundActionOf(base);
  auto* shape = static_cast<ZShape*>(container);
  if (shape->GetBoundMode() == kUpdateModeStatic) return action->SetBoundSphere(&shape->GetBounds());
  // Reset so that a shape without geometry stores an empty sphere rather than the previous
  // shape's.
  action->SetBoundSphere(&ZBoundSphere::Empty);
  if (ZGeometry* geometry = shape->GetGeometry()) base->Dispatch(geometry);
  // The geometry's handler set a box, and SetBoundBox rebuilt the sphere around it; that sphere is
  // what the shape stores.
  shape->SetBounds(*action->GetBoundSphere());
  if (Frozen(action, kBoundFreezeShapes)) shape->SetBoundMode(kUpdateModeStatic);
  return S_OK;
}

HRESULT ZuvBoundGeoSet(ZActionBase* base, ZContainer* container) {
  ZBoundAction* action = BoundActionOf(base);
  auto* set = static_cast<ZGeoSet*>(container);
  if (set->GetBoundMode() == kUpdateModeStatic) return action->SetBoundBox(&set->GetBoundBox());
  if (ZCoordSet* coords = set->GetCoordSet()) base->Dispatch(coords);
  set->SetBoundBox(*action->GetBoundBox());
  if (Frozen(action, kBoundFreezeGeometry)) set->SetBoundMode(kUpdateModeStatic);
  return S_OK;
}

HRESULT ZuvBoundCoord3fSet(ZActionBase* base, ZContainer* container) {
  const ZMField<ZVector3>& points = static_cast<ZCoord3fSet*>(container)->m_Coord;
  ZBoundBox box;
  box.MakeFrom(points.GetData(), static_cast<int>(points.GetCount()));
  return BoundActionOf(base)->SetBoundBox(&box);
}

HRESULT ZuvBoundDataStream(ZActionBase* base, ZContainer* container) {
  auto* stream = static_cast<ZDataStream*>(container);
  uint32_t offset = stream->GetBoundsComponentOffset();
  // A stream without a position component leaves the action's volumes unchanged.
  if (offset == kNoBoundsComponent) return S_OK;
  uint32_t vertices = stream->GetVertexCount();
  uint32_t stride = stream->GetStride();
  // Every position read must lie inside Data (a stream read from a file may
  // claim more than it holds).
  uint64_t needed = vertices ? uint64_t{vertices - 1} * stride + offset + sizeof(ZVector3) : 0;
  // The count is also capped because it is passed to MakeFrom as an int.
  if (needed > stream->m_Data.GetCount() || vertices > 0x7FFFFFFFu) {
    LogWarningStream() << "Data stream of " << vertices << " vertices of " << stride
                       << " bytes has " << stream->m_Data.GetCount()
                       << " bytes of data: no bound taken from it\n";
    return S_OK;
  }
  // MakeFrom reads through copies: offset and stride need not keep floats
  // aligned.
  ZBoundBox box = ZBoundBox::Empty;
  if (vertices > 0)
    box.MakeFrom(reinterpret_cast<const ZVector3*>(stream->m_Data.GetData() + offset),
                 static_cast<int>(vertices), stride);
  return BoundActionOf(base)->SetBoundBox(&box);
}

ZUV_BEGIN_ACTION_METHODS(ZBoundAction, CLSID_ZBoundAction)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvBoundShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvBoundInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, ZuvBoundGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZDataStream, ZuvBoundDataStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZCoord3fSet, ZuvBoundCoord3fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvBoundGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvBoundCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZMatrix, ZuvBoundMatrix, 1)
ZUV_END_ACTION_METHODS(ZBoundAction)

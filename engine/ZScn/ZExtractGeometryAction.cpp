/*
 * Walks a graph with a pointer to the current object-to-world matrix and hands each whole triangle
 * of triangle sets and indexed triangle sets, transformed by that matrix, to the caller's sink.
 * PreApply points it at the identity. The matrix handler points it at a local product while the
 * core's traversal runs, then restores the outer pointer. The shape handler announces each shape
 * and its shader before the default shape traversal reaches the geometry. Sets whose coordinates
 * are not a ZCoord3fSet yield nothing.
 */
#include "ZExtractGeometryAction.h"

#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZMatrix.h"
#include "ZScnUnit.h"
#include "ZShape.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZExtractGeometryAction, ZAction, CLSID_ZExtractGeometryAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZExtractGeometryAction)
  ZUV_INTERFACE_ENTRY(IZExtractGeometryAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZExtractGeometryAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZExtractGeometryAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZExtractGeometryAction::PreApply(ZContainer*) {
  // Every walk starts in world space, whatever pointer a previous walk left.
  m_current = &ZMatrix43::Identity;
  return S_OK;
}

HRESULT ZExtractGeometryAction::SetSink(ZGeometrySink* sink) {
  m_sink = sink;
  return S_OK;
}

void ZExtractGeometryAction::Emit(const ZVector3& a, const ZVector3& b, const ZVector3& c) {
  // Without a sink a triangle is dropped before any transform is computed.
  if (!m_sink) return;
  ZVector3 world[3];
  world[0].Transform(a, *m_current);
  world[1].Transform(b, *m_current);
  world[2].Transform(c, *m_current);
  m_sink->AddTriangle(&world[0], &world[1], &world[2]);
}

namespace {

ZExtractGeometryAction* Self(ZActionBase* action) {
  return static_cast<ZExtractGeometryAction*>(action);
}

// The coordinates of a set when they are three floats each, else null.
const ZMField<ZVector3>* Coordinates(const ZGeoSet* set) {
  ZCoordSet* coords = set->GetCoordSet();
  if (!coords || !coords->GetContainerClass()->IsKindOf(&ZCoord3fSet::c_class)) return nullptr;
  return &static_cast<ZCoord3fSet*>(coords)->m_Coord;
}

}  // namespace

HRESULT ZuvExtractGeometryMatrix(ZActionBase* action, ZContainer* container) {
  ZExtractGeometryAction* self = Self(action);
  const ZMatrix43* outer = self->GetCurrentMatrix();
  ZMatrix43 matrix;
  // The core's Matrix times the outer matrix, so the children's points go through the core's
  // Matrix before the matrices above it.
  matrix.Multiply(static_cast<ZMatrix*>(container)->GetMatrix(), *outer);
  // The pointer refers to a local of this call, so the outer pointer must be restored before
  // returning; the core's result is not passed on and the handler answers 0.
  self->SetCurrentMatrix(&matrix);
  ZuvActionCore(action, container);
  self->SetCurrentMatrix(outer);
  return S_OK;
}

HRESULT ZuvExtractGeometryShape(ZActionBase* action, ZContainer* container) {
  auto* shape = static_cast<ZShape*>(container);
  if (ZGeometrySink* sink = Self(action)->GetSink()) {
    sink->BeginShape(shape);
    sink->SetShader(shape->GetShader());
  }
  return ZuvActionShape(action, container);
}

HRESULT ZuvExtractGeometryTriangleSet(ZActionBase* action, ZContainer* container) {
  auto* set = static_cast<ZTriangleSet*>(container);
  const ZMField<ZVector3>* coords = Coordinates(set);
  if (!coords) return S_OK;
  // Whole triangles only.
  const uint32_t whole = coords->GetCount() / 3;
  // Example: 10 coordinates give 3 whole triangles; with PrimitiveCount 5, only 3 are emitted and
  // the tenth coordinate is unused.
  const uint32_t count = set->GetPrimitiveCount() < whole ? set->GetPrimitiveCount() : whole;
  for (uint32_t i = 0; i < count; ++i)
    Self(action)->Emit((*coords)[3 * i], (*coords)[3 * i + 1], (*coords)[3 * i + 2]);
  return S_OK;
}

HRESULT ZuvExtractGeometryIndexedTriangleSet(ZActionBase* action, ZContainer* container) {
  auto* set = static_cast<ZIndexedTriangleSet*>(container);
  const ZMField<ZVector3>* coords = Coordinates(set);
  ZIndexSet* indexSet = set->GetIndexSet();
  if (!coords || !indexSet) return S_OK;
  const ZMField<uint16_t>& index = indexSet->m_Index;
  const uint32_t whole = index.GetCount() / 3;
  const uint32_t count = set->GetPrimitiveCount() < whole ? set->GetPrimitiveCount() : whole;
  const uint32_t available = coords->GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t a = index[3 * i];
    const uint16_t b = index[3 * i + 1];
    const uint16_t c = index[3 * i + 2];
    // A triangle that names a missing coordinate is left out.
    if (a >= available || b >= available || c >= available) continue;
    Self(action)->Emit((*coords)[a], (*coords)[b], (*coords)[c]);
  }
  return S_OK;
}

ZUV_BEGIN_ACTION_METHODS(ZExtractGeometryAction, CLSID_ZExtractGeometryAction)
  ZUV_ACTION_METHOD(CLSID_ZMatrix, ZuvExtractGeometryMatrix, 1)
  ZUV_ACTION_METHOD(CLSID_ZTriangleSet, ZuvExtractGeometryTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedTriangleSet, ZuvExtractGeometryIndexedTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvExtractGeometryShape, 1)
ZUV_END_ACTION_METHODS(ZExtractGeometryAction)

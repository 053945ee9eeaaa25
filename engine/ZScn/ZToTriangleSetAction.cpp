/*
 * Replaces triangle strip and fan sets with plain triangle sets during a scene walk. The shape
 * handler records the current shape for warnings, dispatches the shape's geometry and, if the
 * strip or fan handler left a triangle set in m_replacement, installs it as the shape's geometry.
 * The strip and fan handlers both go through Unroll with their length arrays. Unroll measures the
 * triangles and checks every source set's bounds, then builds one corner list and gathers each
 * copyable vertex field through it into the new set.
 */
#include "ZToTriangleSetAction.h"

#include "IZuvmo.h"
#include "ZGeoSet.h"
#include "ZScnUnit.h"
#include "ZShape.h"
#include "ZTextStream.h"
#include "ZVertexDataCopier.h"
#include "ZuvGatherVertexData.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZToTriangleSetAction, ZAction, CLSID_ZToTriangleSetAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZToTriangleSetAction)
  ZUV_INTERFACE_ENTRY(IZToTriangleSetAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZToTriangleSetAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZToTriangleSetAction)
ZUV_END_INTERFACE_MAP()

namespace {

// The vertex data fields of a geo set, in the order they are rebuilt.
struct VertexField {
  // Reads one vertex field of a set; the setter below casts the container back to that field's
  // class.
  ZContainer* (*get)(const ZGeoSet*);
  void (*set)(ZGeoSet*, ZContainer*);
};

const VertexField kVertexFields[] = {
    {[](const ZGeoSet* s) -> ZContainer* { return s->GetCoordSet(); },
     [](ZGeoSet* s, ZContainer* c) { s->SetCoordSet(static_cast<ZCoordSet*>(c)); }},
    {[](const ZGeoSet* s) -> ZContainer* { return s->GetNormalSet(); },
     [](ZGeoSet* s, ZContainer* c) { s->SetNormalSet(static_cast<ZNormalSet*>(c)); }},
    {[](const ZGeoSet* s) -> ZContainer* { return s->GetColorSet(); },
     [](ZGeoSet* s, ZContainer* c) { s->SetColorSet(static_cast<ZColorSet*>(c)); }},
    {[](const ZGeoSet* s) -> ZContainer* { return s->GetTexCoordSet(); },
     [](ZGeoSet* s, ZContainer* c) { s->SetTexCoordSet(static_cast<ZTexCoordSet*>(c)); }},
    {[](const ZGeoSet* s) -> ZContainer* { return s->GetWeightSet(); },
     [](ZGeoSet* s, ZContainer* c) { s->SetWeightSet(static_cast<ZWeightSet*>(c)); }},
};

// The triangles and the highest corner of the lengths, before any corner
// list is made.
struct Extent {
  uint64_t triangles = 0;
  uint64_t highest = 0;
};

// Example with lengths (4, 3): the first strip gives 2 triangles and a highest corner of 3; the
// second starts at 4 and gives 3 triangles in all with a highest corner of 6. Lengths below 3
// still move start. 64-bit sums cannot overflow for uint16 lengths.
Extent Measure(const uint16_t* lengths, uint32_t count) {
  Extent extent;
  uint64_t start = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = lengths[i];
    if (length >= 3) {
      extent.triangles += length - 2;
      extent.highest = start + length - 1;
    }
    start += length;
  }
  return extent;
}

// Three corners per triangle; odd strip triangles swap their first two.
void ListCorners(const uint16_t* lengths, uint32_t count, bool fans, std::vector<uint32_t>& out) {
  uint32_t start = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = lengths[i];
    // k + 2 < length produces nothing for lengths below 3, matching Measure.
    for (uint32_t k = 0; k + 2 < length; ++k) {
      if (fans) {
        out.insert(out.end(), {start, start + k + 1, start + k + 2});
      } else if (k % 2 == 0) {
        out.insert(out.end(), {start + k, start + k + 1, start + k + 2});
      } else {
        out.insert(out.end(), {start + k + 1, start + k, start + k + 2});
      }
    }
    start += length;
  }
}

// Whether the copier rebuilds the set (a class it knows, with an element
// size).
bool Copyable(const ZContainer* source) {
  // Classify reports the element size; a known class with size 0 is refused as well.
  uint32_t size = 0;
  return source && ZVertexDataCopier::Classify(source, &size) != kVertexDataOther && size > 0;
}

ZToTriangleSetAction* Self(ZActionBase* action) {
  return static_cast<ZToTriangleSetAction*>(action);
}

}  // namespace

HRESULT ZToTriangleSetAction::Unroll(ZGeoSet* set, const uint16_t* lengths, uint32_t count,
                                     bool fans) {
  const Extent extent = Measure(lengths, count);
  auto warn = [&]() -> ZTextStream& {
    ZTextStream& warning = LogWarningStream();
    warning << "ZToTriangleSetAction: ";
    ZuvWriteShapeName(warning, m_shape);
    return warning << " keeps its " << set->GetContainerClass()->GetClassName() << ": ";
  };
  // The corner list holds three entries per triangle, and its size is passed as uint32_t. This
  // bound keeps that size, and the cast below, within range.
  if (extent.triangles > UINT32_MAX / 3) {
    warn() << extent.triangles << " triangles are more than one set holds\n";
    return S_OK;
  }
  // Every corner must lie inside every set that is rebuilt. Checked before
  // the corner list is made, so that the list is never larger than three
  // times the data it indexes.
  for (const VertexField& field : kVertexFields) {
    ZContainer* source = field.get(set);
    // With no triangles nothing is indexed, so the bound check is skipped.
    if (!Copyable(source) || extent.triangles == 0) continue;
    const uint32_t elements = ZVertexDataCopier::CountElements(source);
    if (extent.highest >= elements) {
      warn() << "corner " << extent.highest << " is beyond the " << elements
             << " elements of its " << source->GetContainerClass()->GetClassName() << "\n";
      return S_OK;
    }
  }

  // created owns the new set; an early return from here on releases it and leaves no replacement.
  ZuvPtr<ZContainer> created(ZuvContainerOf(ZuvInternalCreateInstance(CLSID_ZTriangleSet)));
  if (!created) return S_OK;
  auto* triangles = static_cast<ZTriangleSet*>(created.Get());
  triangles->SetPrimitiveCount(static_cast<uint32_t>(extent.triangles));
  std::vector<uint32_t> corners;
  for (const VertexField& field : kVertexFields) {
    ZContainer* source = field.get(set);
    // Sets the copier refuses stay out.
    if (!Copyable(source)) continue;
    // The corner list is built once, for the first copyable field, and reused by every later
    // field.
    if (corners.empty() && extent.triangles > 0) {
      corners.reserve(static_cast<size_t>(extent.triangles) * 3);
      ListCorners(lengths, count, fans, corners);
    }
    ZContainer* copy = nullptr;
    uint32_t bad = 0;
    uint32_t elements = 0;
    // The corners were checked above.
    if (FAILED(ZuvGatherVertexData(source, corners.data(), static_cast<uint32_t>(corners.size()),
                                   &copy, &bad, &elements)))
      continue;
    // held owns the reference handed back in copy and drops it at the end of the iteration, after
    // the setter has been given the copy.
    ZuvPtr<ZContainer> held;
    held.Attach(copy);
    field.set(triangles, copy);
  }
  // The replacement keeps the triangle set alive after created goes out of scope.
  m_replacement = triangles;
  return S_OK;
}

HRESULT ZuvToTriangleSetShape(ZActionBase* action, ZContainer* container) {
  ZToTriangleSetAction* self = Self(action);
  auto* shape = static_cast<ZShape*>(container);
  ZGeometry* geometry = shape->GetGeometry();
  if (!geometry) return S_OK;
  // Cleared first so a replacement left by an earlier shape is not installed on this one.
  self->SetReplacement(nullptr);
  // The outer shape is saved and restored around the dispatch, so a shape reached inside this
  // geometry does not leave m_shape pointing at itself.
  ZShape* outer = self->GetShape();
  self->SetShape(shape);
  const HRESULT hr = action->Dispatch(geometry);
  self->SetShape(outer);
  if (FAILED(hr)) return hr;
  if (ZContainer* replacement = self->GetReplacement())
    shape->SetGeometry(static_cast<ZGeometry*>(replacement));
  // Cleared after installing, so the action does not keep the triangle set alive.
  self->SetReplacement(nullptr);
  return S_OK;
}

HRESULT ZuvToTriangleSetTriangleStripSet(ZActionBase* action, ZContainer* container) {
  auto* set = static_cast<ZTriangleStripSet*>(container);
  return Self(action)->Unroll(set, set->m_StripLength.GetData(), set->m_StripLength.GetCount(),
                              false);
}

HRESULT ZuvToTriangleSetTriangleFanSet(ZActionBase* action, ZContainer* container) {
  auto* set = static_cast<ZTriangleFanSet*>(container);
  return Self(action)->Unroll(set, set->m_FanLength.GetData(), set->m_FanLength.GetCount(), true);
}

ZUV_BEGIN_ACTION_METHODS(ZToTriangleSetAction, CLSID_ZToTriangleSetAction)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvToTriangleSetShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZTriangleStripSet, ZuvToTriangleSetTriangleStripSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZTriangleFanSet, ZuvToTriangleSetTriangleFanSet, 1)
ZUV_END_ACTION_METHODS(ZToTriangleSetAction)

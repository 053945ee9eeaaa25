/*
 * Builds a copy of a vertex data set in which element i is taken from source element corners[i],
 * and writes the names of shapes for warnings. Every corner is checked against the source's
 * element count before the copier creates a target, so a bad corner leaves nothing allocated. The
 * copier moves the elements. For palette weight sets, the index bytes are then gathered separately
 * and checked against their own count.
 */
#include "ZuvGatherVertexData.h"

#include <cstring>

#include "ZShape.h"
#include "ZTextStream.h"
#include "ZVertexDataCopier.h"
#include "ZVertexDataSet.h"

namespace {

// The palette indices of the copy, WeightCount bytes per corner.
HRESULT GatherPaletteIndices(const ZPaletteWeightSet* source, ZPaletteWeightSet* copy,
                             const uint32_t* corners, uint32_t n, uint32_t* badCorner,
                             uint32_t* elements) {
  const uint32_t w = source->GetWeightCount();
  const ZMField<uint8_t>& from = source->m_Indices;
  // Integer division means a trailing group shorter than w bytes counts as no corner at all.
  const uint32_t available = from.GetCount() / w;
  for (uint32_t i = 0; i < n; ++i) {
    if (corners[i] >= available) {
      *badCorner = corners[i];
      *elements = available;
      return E_INVALIDARG;
    }
  }
  // The weights of as many corners fit: so do the indices.
  uint8_t* to = copy->m_Indices.Edit(n * w, kZMFDiscard);
  for (uint32_t i = 0; i < n; ++i)
    std::memcpy(to + static_cast<size_t>(i) * w, from.GetData() + static_cast<size_t>(corners[i]) * w,
                w);
  return S_OK;
}

}  // namespace

HRESULT ZuvGatherVertexData(ZContainer* source, const uint32_t* corners, uint32_t n,
                            ZContainer** out, uint32_t* badCorner, uint32_t* elements) {
  *out = nullptr;
  ZVertexDataCopier copier;
  // A bound view whose elements are zero bytes long cannot be gathered, so it fails with the same
  // E_FAIL as a class the copier refuses.
  if (FAILED(copier.BindSource(source)) || copier.GetSourceView().elementSize == 0)
    return E_FAIL;
  const uint32_t available = ZVertexDataCopier::CountElements(source);
  for (uint32_t i = 0; i < n; ++i) {
    if (corners[i] >= available) {
      *badCorner = corners[i];
      *elements = available;
      return E_INVALIDARG;
    }
  }
  HRESULT hr = copier.CreateTarget(nullptr);
  if (SUCCEEDED(hr)) hr = copier.Resize(n);
  // The loop stops at the first failing copy, and that copy's error code is what the function
  // returns.
  for (uint32_t i = 0; i < n && SUCCEEDED(hr); ++i) hr = copier.CopyElement(corners[i], i);
  if (FAILED(hr)) return hr;
  ZContainer* copy = copier.GetTarget();
  // IsKindOf also admits classes derived from ZPaletteWeightSet, and their indices are gathered
  // the same way.
  if (source->GetContainerClass()->IsKindOf(&ZPaletteWeightSet::c_class)) {
    hr = GatherPaletteIndices(static_cast<const ZPaletteWeightSet*>(source),
                              static_cast<ZPaletteWeightSet*>(copy), corners, n, badCorner,
                              elements);
    if (FAILED(hr)) return hr;
  }
  copy->AddRef();
  *out = copy;
  return S_OK;
}

void ZuvWriteShapeName(ZTextStream& stream, const ZShape* shape) {
  if (!shape) {
    stream << "a geometry outside any shape";
  } else if (shape->GetName().IsEmpty()) {
    // The cast to const void* makes the stream write the shape's address.
    stream << "an unnamed shape @ " << static_cast<const void*>(shape);
  } else {
    stream << "shape \"" << shape->GetName() << "\"";
  }
}

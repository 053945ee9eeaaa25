/*
 * Implements the copier on two views, source and target, each holding a container, its kind and
 * its element size. Classify finds the kind from the class chain and Bind stores it in a view.
 * WithArray turns the kind into the typed array field, so each operation is written once as a
 * generic lambda. Resize and CopyElement refuse a view whose element size is 0.
 */
#include "ZVertexDataCopier.h"

#include <cstring>
#include <type_traits>

#include "ZMField.h"
#include "ZVertexDataSet.h"

namespace {

// Calls fn with the array field of the container's kind; E_FAIL for kind 0.
template <class Fn>
HRESULT WithArray(ZContainer* container, ZVertexDataKind kind, Fn fn) {
  // Each case downcasts by kind alone, so the kind passed must come from Classify of this same
  // container.
  switch (kind) {
    case kVertexDataCoord3f:
      return fn(static_cast<ZCoord3fSet*>(container)->m_Coord);
    case kVertexDataColor4f:
      return fn(static_cast<ZColor4fSet*>(container)->m_Color);
    case kVertexDataColor4ub:
      return fn(static_cast<ZColor4ubSet*>(container)->m_Color);
    case kVertexDataNormal3f:
      return fn(static_cast<ZNormal3fSet*>(container)->m_Normal);
    case kVertexDataTexCoord2f:
      return fn(static_cast<ZTexCoord2fSet*>(container)->m_TexCoord);
    case kVertexDataWeight:
      return fn(static_cast<ZWeightSet*>(container)->m_Weight);
    case kVertexDataOther:
      break;
  }
  return E_FAIL;
}

// Array elements (of the field's own type) that make one vertex element.
template <class T>
uint32_t PerElement(const ZVertexDataCopier::View& view) {
  // With 4-byte floats, a ZWeightSet with WeightCount 3 has elementSize 12, so three floats of
  // Weight make one vertex element.
  return view.elementSize / static_cast<uint32_t>(sizeof(T));
}

}  // namespace

ZVertexDataCopier::~ZVertexDataCopier() {
  m_target.container.Release();
  m_source.container.Release();
}

ZVertexDataKind ZVertexDataCopier::Classify(const ZContainer* container, uint32_t* elementSize) {
  struct Row {
    const ZuvClass* record;
    ZVertexDataKind kind;
    uint32_t size;
  };
  // Tested in this order on the container's class chain.
  const Row rows[] = {
      {&ZCoord3fSet::c_class, kVertexDataCoord3f, 12},
      {&ZNormal3fSet::c_class, kVertexDataNormal3f, 12},
      {&ZColor4fSet::c_class, kVertexDataColor4f, 16},
      {&ZColor4ubSet::c_class, kVertexDataColor4ub, 4},
      {&ZTexCoord2fSet::c_class, kVertexDataTexCoord2f, 8},
      {&ZWeightSet::c_class, kVertexDataWeight, 4},
  };
  uint32_t size = 0;
  ZVertexDataKind kind = kVertexDataOther;
  if (container) {
    for (const ZuvClass* record = container->GetContainerClass(); record && kind == kVertexDataOther;
         record = record->GetSuperClass() == record ? nullptr : record->GetSuperClass()) {
      for (const Row& row : rows) {
        if (row.record != record) continue;
        kind = row.kind;
        size = row.size;
        break;
      }
    }
  }
  if (kind == kVertexDataWeight)
    size *= static_cast<const ZWeightSet*>(container)->GetWeightCount();
  if (elementSize) *elementSize = size;
  return kind;
}

uint32_t ZVertexDataCopier::CountElements(ZContainer* container) {
  // No view holds it: a container nobody references yet stays alive.
  View view;
  view.kind = Classify(container, &view.elementSize);
  uint32_t count = 0;
  if (view.elementSize == 0) return 0;
  WithArray(container, view.kind, [&](auto& array) -> HRESULT {
    using T = std::remove_cvref_t<decltype(array[0])>;
    // Integer division drops a trailing partial element: 31 floats at 3 per vertex count as 10
    // elements.
    count = array.GetCount() / PerElement<T>(view);
    return S_OK;
  });
  return count;
}

void ZVertexDataCopier::Bind(View& view, ZContainer* container) {
  view.container = container;
  view.kind = Classify(container, &view.elementSize);
  view.copySize = view.elementSize;
}

HRESULT ZVertexDataCopier::BindSource(ZContainer* container) {
  if (!container) return E_POINTER;
  Bind(m_source, container);
  return S_OK;
}

HRESULT ZVertexDataCopier::CreateTarget(ZContainer* container) {
  if (!container) {
    if (!m_source.container) return E_FAIL;
    container = m_source.container->CreateClone();
    if (!container) return E_FAIL;
  }
  Bind(m_target, container);
  return S_OK;
}

HRESULT ZVertexDataCopier::Resize(uint32_t n) {
  if (!m_target.container || m_target.elementSize == 0) return E_FAIL;
  return WithArray(m_target.container, m_target.kind, [&](auto& array) -> HRESULT {
    using T = std::remove_cvref_t<decltype(array[0])>;
    // Computed in 64 bits: n = 2^31 with 3 floats per element would wrap in 32 bits; here it is
    // refused instead.
    const uint64_t total = static_cast<uint64_t>(n) * PerElement<T>(m_target);
    if (total > UINT32_MAX) return E_INVALIDARG;
    const auto* countWord = array.Get();
    // The array is kept only when it has its own block (not the default one, share count 1) of
    // exactly the requested length; otherwise Edit gives it the new length with kZMFDiscard.
    if (!ZuvIsDefaultMField(countWord) && ZuvMFBlockOf(countWord)->share == 1 &&
        array.GetCount() == total)
      return S_OK;
    array.Edit(static_cast<uint32_t>(total), kZMFDiscard);
    return S_OK;
  });
}

HRESULT ZVertexDataCopier::CopyElement(uint32_t sourceIndex, uint32_t targetIndex) {
  if (!m_source.container || !m_target.container || m_source.kind != m_target.kind ||
      m_source.elementSize != m_target.elementSize || m_source.elementSize == 0)
    return E_FAIL;
  return WithArray(m_target.container, m_target.kind, [&](auto& target) -> HRESULT {
    using Field = std::remove_cvref_t<decltype(target)>;
    using T = std::remove_cvref_t<decltype(target[0])>;
    // Same kind, so the source's array has the same type.
    Field* source = nullptr;
    WithArray(m_source.container, m_source.kind, [&](auto& array) -> HRESULT {
      // The generic lambda is instantiated for every array type, so this compile-time test lets
      // the pointer be assigned only when the source's field type matches the target's.
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(array)>, Field>) source = &array;
      return S_OK;
    });
    if (!source) return E_FAIL;
    const uint32_t per = PerElement<T>(m_target);
    // Indices are in whole elements: a 30-float weight array at 3 floats per vertex accepts
    // indices 0 to 9.
    if (sourceIndex >= source->GetCount() / per || targetIndex >= target.GetCount() / per)
      return E_INVALIDARG;
    char* to = reinterpret_cast<char*>(target.EditInPlace());
    const char* from = reinterpret_cast<const char*>(source->GetData());
    // memmove tolerates overlapping ranges, as when source and target are the same container.
    // copySize equals elementSize as Bind sets it.
    std::memmove(to + static_cast<size_t>(targetIndex) * m_target.elementSize,
                from + static_cast<size_t>(sourceIndex) * m_source.elementSize, m_source.copySize);
    return S_OK;
  });
}

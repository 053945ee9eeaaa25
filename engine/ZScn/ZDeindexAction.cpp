/*
 * Turns indexed geometry into plain geometry by reading every vertex data set through the index
 * list. For an indexed set, the handler makes a plain counterpart as the target and calls
 * BeginConversion. It then dispatches the index set, whose handler copies the indices into the
 * corner list, and afterwards the vertex data. Vertex set handlers store rewritten clones on the
 * target, and data stream handlers leave a rewritten clone as the stream replacement, which the
 * stream set handler puts in place. EndConversion must close every conversion. It releases the
 * target when the conversion failed or anything was dropped, and the shape handler swaps in the
 * target's geometry only if the target is still held.
 */
#include "ZDeindexAction.h"

#include <cstring>

#include "ZCustomTriangleSet.h"
#include "ZDefaultTraversal.h"
#include "ZFieldDescriptor.h"
#include "ZGeoSet.h"
#include "ZScnUnit.h"
#include "ZShape.h"
#include "ZStreamSet.h"
#include "ZTextStream.h"
#include "ZuvGatherVertexData.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZDeindexAction, ZAction, CLSID_ZDeindexAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZDeindexAction)
  ZUV_INTERFACE_ENTRY(IZDeindexAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZDeindexAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZDeindexAction)
ZUV_END_INTERFACE_MAP()

void ZDeindexAction::BeginConversion(ZContainer* target) {
  m_target = target;
  m_indexSet = nullptr;
  // The corner list is emptied so indices from an earlier conversion are never read. It fills only
  // when the index set handler runs.
  m_corners.clear();
  m_converting = true;
  m_dropped = false;
}

HRESULT ZDeindexAction::EndConversion(HRESULT hr) {
  // Releasing the target makes ZuvDeindexShape find no target, so the shape keeps its indexed
  // geometry.
  if (m_dropped || FAILED(hr)) m_target.Release();
  m_converting = false;
  m_dropped = false;
  m_indexSet = nullptr;
  m_corners.clear();
  m_streamReplacement.Release();
  return hr;
}

void ZDeindexAction::TakeIndexSet(ZIndexSet* indices) {
  // Outside a conversion there is nothing to read through it.
  if (!m_converting) return;
  m_indexSet = indices;
  // The indices are copied, so the corner list stays fixed for the rest of the conversion.
  m_corners.assign(indices->m_Index.begin(), indices->m_Index.end());
}

ZTextStream& ZDeindexAction::Drop() {
  // Drop only marks the conversion and opens a warning naming the current shape. The caller
  // finishes the message, and the target is released later by EndConversion.
  m_dropped = true;
  ZTextStream& warning = LogWarningStream();
  warning << "ZDeindexAction: ";
  ZuvWriteShapeName(warning, m_shape);
  return warning << " keeps its indexed geometry: ";
}

namespace {

ZDeindexAction* Self(ZActionBase* action) { return static_cast<ZDeindexAction*>(action); }

const char* ClassNameOf(const ZContainer* container) {
  return container->GetContainerClass()->GetClassName();
}

// The strip or fan lengths of an indexed set go to its plain counterpart.
void CopyLengths(ZContainer* plain, const ZContainer* indexed) {
  // A length is copied only when both classes have a field of that name. A missing field on either
  // side is skipped.
  for (const char* name : {"StripLength", "FanLength"}) {
    const ZFieldDescriptor* to = plain->GetContainerClass()->FindField(name);
    const ZFieldDescriptor* from = indexed->GetContainerClass()->FindField(name);
    if (to && from) plain->CopyField(to->GetId(), indexed, from->GetId());
  }
}

// Reads one vertex data set of the conversion through the index set and
// hands the rewritten clone to store(target, clone). A set the copier
// cannot rewrite stays out of the target.
template <class Store>
HRESULT Rewrite(ZActionBase* action, ZContainer* container, Store store) {
  ZDeindexAction* self = Self(action);
  if (!self->IsConverting()) return S_OK;
  ZContainer* copy = nullptr;
  uint32_t bad = 0;
  uint32_t elements = 0;
  // On return, copy is the rewritten set, and on an index error bad and elements hold the
  // offending index and the set's size.
  const HRESULT hr = ZuvGatherVertexData(container, self->GetCorners(), self->GetCornerCount(),
                                         &copy, &bad, &elements);
  // An index past the set's elements drops the whole conversion. Returning S_OK lets the traversal
  // go on to EndConversion.
  if (hr == E_INVALIDARG) {
    self->Drop() << "index " << bad << " is beyond the " << elements << " elements of its "
                 << ClassNameOf(container) << "\n";
    return S_OK;
  }
  // Any other failure leaves the set out of the target without a warning.
  if (FAILED(hr)) return S_OK;
  ZuvPtr<ZContainer> held;
  // The holder releases the reference the gather returned when Rewrite ends, so store must keep
  // its own reference for the clone to stay alive.
  held.Attach(copy);
  store(self->GetTarget(), copy);
  return S_OK;
}

// The target as a geo set, or null.
ZGeoSet* GeoSetTarget(ZContainer* target) {
  // IsKindOf also accepts classes derived from ZGeoSet.
  return target && target->GetContainerClass()->IsKindOf(&ZGeoSet::c_class)
             ? static_cast<ZGeoSet*>(target)
             : nullptr;
}

}  // namespace

HRESULT ZuvDeindexShape(ZActionBase* action, ZContainer* container) {
  ZDeindexAction* self = Self(action);
  auto* shape = static_cast<ZShape*>(container);
  ZGeometry* geometry = shape->GetGeometry();
  if (!geometry) return S_OK;
  // Cleared so that a target left by an earlier shape is never applied to this one.
  self->SetTarget(nullptr);
  ZShape* outer = self->GetShape();
  // The outer shape is saved and restored around the dispatch, and warnings name the shape being
  // converted.
  self->SetShape(shape);
  action->Dispatch(geometry);
  self->SetShape(outer);
  // Only a geometry set's counterpart is ever a target.
  if (ZContainer* target = self->GetTarget()) shape->SetGeometry(static_cast<ZGeometry*>(target));
  self->SetTarget(nullptr);
  return S_OK;
}

HRESULT ZuvDeindexIndexedGeoSet(ZActionBase* action, ZContainer* container) {
  ZDeindexAction* self = Self(action);
  auto* set = static_cast<ZIndexedGeoSet*>(container);
  // Without indices there is nothing to read the vertex data through.
  if (!set->GetIndexSet()) return S_OK;
  // If the counterpart is missing or not a geo set, the shape is left unchanged.
  ZuvPtr<ZContainer> counterpart(ZuvCreateGeoSetCounterpart(set, 0));
  ZGeoSet* plain = GeoSetTarget(counterpart);
  if (!plain) return S_OK;
  // The plain set takes the indexed set's flags, primitive count and strip or fan lengths, and
  // vertex data is added to it later.
  plain->SetFlags(set->GetFlags());
  plain->SetPrimitiveCount(set->GetPrimitiveCount());
  CopyLengths(plain, set);
  self->BeginConversion(plain);
  // The index set first (it becomes current), then the vertex data.
  return self->EndConversion(ZuvActionIndexedGeoSet(action, set));
}

HRESULT ZuvDeindexIndexedCustomTriangleSet(ZActionBase* action, ZContainer* container) {
  ZDeindexAction* self = Self(action);
  auto* set = static_cast<ZIndexedCustomTriangleSet*>(container);
  ZIndexSet* indices = set->GetIndexSet();
  if (!indices) return S_OK;
  ZuvPtr<ZContainer> counterpart(ZuvCreateGeoSetCounterpart(set, 0));
  if (!counterpart || !counterpart->GetContainerClass()->IsKindOf(&ZCustomTriangleSet::c_class))
    return S_OK;
  auto* plain = static_cast<ZCustomTriangleSet*>(counterpart.Get());
  plain->SetPrimitiveCount(set->GetPrimitiveCount());
  CopyLengths(plain, set);
  self->BeginConversion(plain);
  // The index set is dispatched here instead of through the default handler, which would visit the
  // stream set first.
  HRESULT hr = action->Dispatch(indices);
  if (FAILED(hr)) return self->EndConversion(hr);
  // The streams are rewritten in a clone of the stream set.
  if (ZStreamSet* streams = set->GetStreamSet()) {
    // The streams are rewritten in a clone, so the original stream set is never edited. The clone
    // is placed on the target before dispatch so the weight set's store finds it there.
    ZuvPtr<ZContainer> clone(streams->CreateClone());
    if (!clone) return self->EndConversion(E_FAIL);
    plain->SetStreamSet(static_cast<ZStreamSet*>(clone.Get()));
    hr = action->Dispatch(clone);
  }
  return self->EndConversion(hr);
}

HRESULT ZuvDeindexStreamSet(ZActionBase* action, ZContainer* container) {
  ZDeindexAction* self = Self(action);
  if (!self->IsConverting()) return S_OK;
  auto* set = static_cast<ZStreamSet*>(container);
  // Each stream is replaced by its rewritten clone (the array becomes the
  // set's own on the first change).
  for (uint32_t i = 0; i < set->m_SystemStreams.GetCount() && self->IsConverting(); ++i) {
    // Cleared before each stream so one stream's clone is never stored for the next.
    self->SetStreamReplacement(nullptr);
    action->Dispatch(set->m_SystemStreams[i]);
    if (self->IsConverting())
      set->m_SystemStreams.Set(i, static_cast<ZSystemStream*>(self->GetStreamReplacement()));
  }
  for (uint32_t i = 0; i < set->m_VertexStreams.GetCount() && self->IsConverting(); ++i) {
    self->SetStreamReplacement(nullptr);
    action->Dispatch(set->m_VertexStreams[i]);
    if (self->IsConverting())
      set->m_VertexStreams.Set(i, static_cast<ZVertexStream*>(self->GetStreamReplacement()));
  }
  // Its clone lands in this stream set through the target.
  if (self->IsConverting()) action->Dispatch(set->GetWeightSet());
  return S_OK;
}

HRESULT ZuvDeindexDataStream(ZActionBase* action, ZContainer* container) {
  ZDeindexAction* self = Self(action);
  if (!self->IsConverting()) return S_OK;
  auto* stream = static_cast<ZDataStream*>(container);
  const uint32_t stride = stream->GetStride();
  const uint32_t vertices = stream->GetVertexCount();
  const ZMField<uint8_t>& data = stream->m_Data;
  // The product is taken in 64 bits so a large vertex count times the stride cannot wrap. The
  // stream must hold at least that many bytes.
  if (data.GetCount() < static_cast<uint64_t>(vertices) * stride) {
    self->Drop() << "its " << ClassNameOf(stream) << " holds " << data.GetCount()
                 << " bytes, fewer than " << vertices << " vertices of " << stride << " bytes\n";
    return S_OK;
  }
  const uint32_t* corners = self->GetCorners();
  const uint32_t n = self->GetCornerCount();
  // Every corner is checked before any byte is copied, so a bad index drops the stream without a
  // partial clone.
  for (uint32_t i = 0; i < n; ++i) {
    if (corners[i] >= vertices) {
      self->Drop() << "index " << corners[i] << " is beyond the " << vertices
                   << " vertices of its " << ClassNameOf(stream) << "\n";
      return S_OK;
    }
  }
  // Example: 3 corners with stride 12 need 36 bytes. A total past UINT32_MAX is dropped, since the
  // data size is 32-bit.
  const uint64_t bytes = static_cast<uint64_t>(n) * stride;
  if (bytes > UINT32_MAX) {
    self->Drop() << n << " vertices of " << stride << " bytes do not fit in one "
                 << ClassNameOf(stream) << "\n";
    return S_OK;
  }
  ZuvPtr<ZDataStream> clone(static_cast<ZDataStream*>(stream->CreateClone()));
  if (!clone) return S_OK;
  uint8_t* to = clone->m_Data.Edit(static_cast<uint32_t>(bytes), kZMFDiscard);
  // Each output slot is the source vertex its corner names. Example: corners {2,0,2} with stride
  // 12 copy bytes 24–35, 0–11, then 24–35.
  for (uint32_t i = 0; i < n; ++i)
    std::memcpy(to + static_cast<size_t>(i) * stride,
                data.GetData() + static_cast<size_t>(corners[i]) * stride, stride);
  clone->SetVertexCount(n);
  // The device buffer belongs to the stream it was cloned from.
  if (clone->GetContainerClass()->IsKindOf(&ZVertexStream::c_class)) {
    auto* vertexStream = static_cast<ZVertexStream*>(clone.Get());
    vertexStream->SetDataAPIHandle(0);
    vertexStream->SetDataAPIPointer(nullptr);
    vertexStream->SetLocked(0);
  }
  // ZuvDeindexStreamSet picks this clone up and stores it in place of the original stream.
  self->SetStreamReplacement(clone);
  return S_OK;
}

HRESULT ZuvDeindexCoord3fSet(ZActionBase* action, ZContainer* container) {
  return Rewrite(action, container, [](ZContainer* target, ZContainer* copy) {
    if (ZGeoSet* set = GeoSetTarget(target)) set->SetCoordSet(static_cast<ZCoordSet*>(copy));
  });
}

HRESULT ZuvDeindexNormal3fSet(ZActionBase* action, ZContainer* container) {
  return Rewrite(action, container, [](ZContainer* target, ZContainer* copy) {
    if (ZGeoSet* set = GeoSetTarget(target)) set->SetNormalSet(static_cast<ZNormalSet*>(copy));
  });
}

HRESULT ZuvDeindexColor4fSet(ZActionBase* action, ZContainer* container) {
  return Rewrite(action, container, [](ZContainer* target, ZContainer* copy) {
    if (ZGeoSet* set = GeoSetTarget(target)) set->SetColorSet(static_cast<ZColorSet*>(copy));
  });
}

HRESULT ZuvDeindexColor4ubSet(ZActionBase* action, ZContainer* container) {
  // 4ub colours are stored through the same SetColorSet path as 4f colours.
  return ZuvDeindexColor4fSet(action, container);
}

HRESULT ZuvDeindexTexCoord2fSet(ZActionBase* action, ZContainer* container) {
  return Rewrite(action, container, [](ZContainer* target, ZContainer* copy) {
    if (ZGeoSet* set = GeoSetTarget(target))
      set->SetTexCoordSet(static_cast<ZTexCoordSet*>(copy));
  });
}

HRESULT ZuvDeindexIndexSet(ZActionBase* action, ZContainer* container) {
  Self(action)->TakeIndexSet(static_cast<ZIndexSet*>(container));
  return S_OK;
}

HRESULT ZuvDeindexWeightSet(ZActionBase* action, ZContainer* container) {
  return Rewrite(action, container, [](ZContainer* target, ZContainer* copy) {
    auto* weights = static_cast<ZWeightSet*>(copy);
    // A geo set target takes the weights directly. A custom triangle set target takes them in its
    // cloned stream set, and with no stream set they are not kept.
    if (ZGeoSet* set = GeoSetTarget(target)) {
      set->SetWeightSet(weights);
    } else if (target && target->GetContainerClass()->IsKindOf(&ZCustomTriangleSet::c_class)) {
      if (ZStreamSet* streams = static_cast<ZCustomTriangleSet*>(target)->GetStreamSet())
        streams->SetWeightSet(weights);
    }
  });
}

HRESULT ZuvDeindexPaletteWeightSet(ZActionBase* action, ZContainer* container) {
  return ZuvDeindexWeightSet(action, container);
}

// These rows replace ZAction's defaults only for these classes. Groups, transforms and other
// classes keep the default traversal, which carries the action down to the shapes.
ZUV_BEGIN_ACTION_METHODS(ZDeindexAction, CLSID_ZDeindexAction)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvDeindexShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZDataStream, ZuvDeindexDataStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZStreamSet, ZuvDeindexStreamSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedGeoSet, ZuvDeindexIndexedGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedCustomTriangleSet, ZuvDeindexIndexedCustomTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZCoord3fSet, ZuvDeindexCoord3fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZNormal3fSet, ZuvDeindexNormal3fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZColor4fSet, ZuvDeindexColor4fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZColor4ubSet, ZuvDeindexColor4ubSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZTexCoord2fSet, ZuvDeindexTexCoord2fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexSet, ZuvDeindexIndexSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZWeightSet, ZuvDeindexWeightSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZPaletteWeightSet, ZuvDeindexPaletteWeightSet, 1)
ZUV_END_ACTION_METHODS(ZDeindexAction)

/*
 * Draws the scene graph's geometry containers on Direct3D 8 as handlers of the draw action.
 * Classic geometry sets first dispatch their weight, coord and index sets, which fill the action's
 * shared ZD3DDrawState with positions and indices. They are then drawn from memory with
 * position-only vertices, one DrawPrimitiveUP call per list or per strip. Custom triangle sets
 * instead dispatch their stream set, and each vertex stream binds its buffer at the device stream
 * numbers that the current vertex shader's stream list gives. Draws then come from device buffers.
 * Counts too small for what a set asks are logged and the set is skipped, with S_OK.
 */
#include "ZD3DGeometryHandlers.h"

#include <algorithm>

#include "ZCustomTriangleSet.h"
#include "ZD3DDeviceObjects.h"
#include "ZD3DDrawAction.h"
#include "ZDataStreamDeclarator.h"
#include "ZGeoSet.h"
#include "ZRenderInternal.h"
#include "ZRenderUnit.h"
#include "ZSkin.h"
#include "ZuvLog.h"
#include "ZuvSkin.h"

namespace {

// The handlers assume the dispatching action is a ZD3DDrawAction, whose State and Skinning they
// share.
ZD3DDrawAction* DrawActionOf(ZActionBase* base) { return static_cast<ZD3DDrawAction*>(base); }

// Positions are packed ZVector3 values, 12 bytes each, matching the D3DFVF_XYZ format set before
// each draw.
constexpr UINT kPositionStride = sizeof(ZVector3);
// The bytes of one component of each stream data type.

void ClearCoords(ZD3DDrawState& state) {
  state.coords = nullptr;
  state.coordCount = 0;
}

void ClearIndices(ZD3DDrawState& state) {
  state.indices = nullptr;
  state.indexCount = 0;
}

// The needed count is 64-bit so that products of two 32-bit counts cannot wrap before the
// comparison.
void WarnShort(const char* what, uint64_t needed, uint32_t held) {
  LogWarningStream() << what << " needs " << needed << " but has " << held
                     << ": not drawn\n";
}

// --- Classic sets from memory ----------------------------------------------------

// A list of PrimitiveCount primitives of `perPrimitive` positions each.
HRESULT DrawList(ZActionBase* base, ZContainer* container, D3DPRIMITIVETYPE type,
                 uint32_t perPrimitive) {
  // The geo-set handler fills state.coords. A result other than S_OK is passed on, and a missing
  // position list, device or primitive count draws nothing.
  HRESULT hr = ZuvD3DDrawGeoSet(base, container);
  if (hr != S_OK) return hr;
  const ZD3DDrawState& state = DrawActionOf(base)->State();
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  const uint32_t primitives = static_cast<ZGeoSet*>(container)->GetPrimitiveCount();
  if (!state.coords || !device || primitives == 0) return S_OK;
  // Five triangles need 15 positions. With fewer in coordCount the set is logged and skipped.
  const uint64_t needed = uint64_t{primitives} * perPrimitive;
  if (needed > state.coordCount) {
    WarnShort("A geometry set's list of positions", needed, state.coordCount);
    return S_OK;
  }
  // Selects fixed-function position-only vertices, which replaces whatever vertex shader the
  // shader handlers set.
  device->SetVertexShader(D3DFVF_XYZ);
  device->DrawPrimitiveUP(type, primitives, state.coords, kPositionStride);
  return S_OK;
}

// The same through the indices.
HRESULT DrawIndexedList(ZActionBase* base, ZContainer* container, D3DPRIMITIVETYPE type,
                        uint32_t perPrimitive) {
  ZuvD3DDrawIndexedGeoSet(base, container);
  const ZD3DDrawState& state = DrawActionOf(base)->State();
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  const uint32_t primitives = static_cast<ZGeoSet*>(container)->GetPrimitiveCount();
  // An indexed list also needs indices. The whole position array is passed as the vertex range.
  if (!state.coords || !state.indices || !device || primitives == 0) return S_OK;
  const uint64_t needed = uint64_t{primitives} * perPrimitive;
  if (needed > state.indexCount) {
    WarnShort("An indexed geometry set's list of indices", needed, state.indexCount);
    return S_OK;
  }
  device->SetVertexShader(D3DFVF_XYZ);
  device->DrawIndexedPrimitiveUP(type, 0, state.coordCount, primitives, state.indices,
                                 D3DFMT_INDEX16, state.coords, kPositionStride);
  return S_OK;
}

// One draw per strip or fan of the lengths (the first PrimitiveCount of
// them); the next begins where the last ended. Through the indices when
// `indexed`.
HRESULT DrawStrips(ZActionBase* base, ZContainer* container, const ZMField<uint16_t>& lengths,
                   D3DPRIMITIVETYPE type, bool indexed) {
  if (indexed) {
    ZuvD3DDrawIndexedGeoSet(base, container);
  } else {
    HRESULT hr = ZuvD3DDrawGeoSet(base, container);
    if (hr != S_OK) return hr;
  }
  const ZD3DDrawState& state = DrawActionOf(base)->State();
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  if (!state.coords || !device || (indexed && !state.indices)) return S_OK;
  // Indexed strips are measured against the index count, others against the position count.
  const uint32_t held = indexed ? state.indexCount : state.coordCount;
  // Only as many strips are drawn as both PrimitiveCount and the length list allow.
  const uint32_t strips =
      std::min(static_cast<ZGeoSet*>(container)->GetPrimitiveCount(), lengths.GetCount());
  device->SetVertexShader(D3DFVF_XYZ);
  uint64_t start = 0;
  for (uint32_t j = 0; j < strips; ++j) {
    const uint32_t n = lengths[j];
    // With lengths 4, 3 and 5 and 10 held, the strips start at 0 and 4 and are drawn. The third
    // needs 12, so it is logged and no further strip is drawn.
    if (start + n > held) {
      WarnShort(indexed ? "A strip of indices" : "A strip of positions", start + n, held);
      break;
    }
    // Line strips take their primitive count from ZuvStripLineCount; triangle strips and fans take
    // it from ZuvStripTriangleCount.
    const uint32_t primitives =
        type == D3DPT_LINESTRIP ? ZuvStripLineCount(n) : ZuvStripTriangleCount(n);
    if (primitives == 0) {
      // Too short to draw anything.
    } else if (indexed) {
      device->DrawIndexedPrimitiveUP(type, 0, state.coordCount, primitives, state.indices + start,
                                     D3DFMT_INDEX16, state.coords, kPositionStride);
    } else {
      device->DrawPrimitiveUP(type, primitives, state.coords + start, kPositionStride);
    }
    // The start advances even past a strip too short to draw, so later strips stay aligned with
    // their data.
    start += n;
  }
  return S_OK;
}

// --- Procedural components of vertex streams ----------------------------------------

// Runs the stream's procedural methods over its buffer. A method that
// answers E_ACCESSDENIED needs the data: the buffer is locked, the method
// called again with it, and later methods get it at once; the lock goes
// before this returns.
void RunMethods(ZD3DDrawAction* action, ZVertexStream* stream, IDirect3DVertexBuffer8* buffer) {
  D3DVERTEXBUFFER_DESC desc{};
  // The buffer's size bounds every component check below; if it cannot be read, no method runs.
  if (FAILED(buffer->GetDesc(&desc))) return;
  ZDataStreamDeclarator* declarator = stream->GetResolvedDeclarator();
  const uint32_t stride = stream->GetStride();
  const uint32_t vertices = stream->GetVertexCount();
  // A stream already locked elsewhere gives its mapped memory to the methods on their first call.
  void* data = stream->GetLocked() ? stream->GetDataAPIPointer() : nullptr;
  bool lockedHere = false;
  for (uint32_t k = 0; k < stream->m_ComponentProc.GetCount(); ++k) {
    IZProceduralMethod* method = stream->m_ComponentProc[k];
    if (!method) continue;
    // Without the declarator's type the component cannot be described.
    if (!declarator || k >= declarator->m_Format.GetCount()) continue;
    const uint32_t code = ZuvStreamFormatDataType(declarator->m_Format[k]);
    if (code >= kStreamDataTypeCount) continue;
    // g_DrawActionTypeMap turns the declarator's data type code into the type passed to the
    // method.
    const uint32_t type = g_DrawActionTypeMap[code];
    const uint32_t offset =
        k < stream->m_ComponentProcOffset.GetCount() ? stream->m_ComponentProcOffset[k] : 0;
    // The last vertex's component must end inside the buffer. With 4 vertices, stride 32, offset
    // 12 and a 12-byte component, 3*32+12+12 = 120 bytes are needed. Zero vertices need 0.
    const uint64_t needed =
        vertices ? uint64_t{vertices - 1} * stride + offset + ZuvStreamDataTypeBytes(type) : 0;
    if (needed > desc.Size) {
      LogWarningStream() << "Vertex stream of " << vertices << " vertices of " << stride
                         << " bytes has a buffer of " << desc.Size
                         << " bytes: procedural component " << k << " skipped\n";
      continue;
    }
    ZProceduralComponent record{data, static_cast<uint8_t>(offset), stride, vertices,
                                static_cast<StreamDataType>(type)};
    HRESULT hr = method->Evaluate(static_cast<IZD3DDrawAction*>(action), &record);
    // The retry happens only while no memory is mapped. Once this loop has locked the buffer,
    // later methods get the data on their first call.
    if (hr == E_ACCESSDENIED && !data) {
      BYTE* bytes = nullptr;
      // If the lock fails, only this component is skipped; later methods still run without data.
      if (FAILED(buffer->Lock(0, desc.Size, &bytes, 0)) || !bytes) continue;
      lockedHere = true;
      data = bytes;
      // The count and pointer are published during evaluation, so a LockStream call from a method
      // nests on this lock instead of locking again.
      stream->SetLocked(static_cast<uint16_t>(stream->GetLocked() + 1));
      stream->SetDataAPIPointer(data);
      record.data = data;
      method->Evaluate(static_cast<IZD3DDrawAction*>(action), &record);
    }
  }
  if (lockedHere) {
    // Only this loop's own count is undone. The pointer is cleared only when no other lock
    // remains.
    const uint16_t locks = static_cast<uint16_t>(stream->GetLocked() - 1);
    stream->SetLocked(locks);
    if (locks == 0) stream->SetDataAPIPointer(nullptr);
    buffer->Unlock();
  }
}

// Binds the set's index buffer unless its index set did.
bool BindIndexBuffer(ZD3DDrawState& state, ZIndexSet* set, IDirect3DDevice8* device) {
  // The index set handler may already have put this buffer on the device; this binding is only the
  // fallback.
  if (state.indexBufferSet) return true;
  IDirect3DIndexBuffer8* buffer = set ? ZD3DIndexBufferOf(set, device) : nullptr;
  if (!buffer) return false;
  device->SetIndices(buffer, 0);
  state.indexBufferSet = true;
  return true;
}

// Dispatches the custom set's streams (and index set); true when the
// vertex shader bound at least one of its vertex streams.
bool BindStreams(ZActionBase* base, ZCustomTriangleSet* set, ZIndexSet* indexSet) {
  ZD3DDrawState& state = DrawActionOf(base)->State();
  // Both counters are reset before dispatch, so they reflect only this set's streams.
  state.streamsBound = 0;
  state.indexBufferSet = false;
  // The index set is dispatched after the streams, so its handler can set indexBufferSet before
  // BindIndexBuffer checks it.
  if (ZStreamSet* streams = set->GetStreamSet()) base->Dispatch(streams);
  if (indexSet) base->Dispatch(indexSet);
  return state.streamsBound != 0;
}

}  // namespace

// --- Vertex data ---------------------------------------------------------------------

HRESULT ZuvD3DDrawGeoSet(ZActionBase* base, ZContainer* container) {
  auto* set = static_cast<ZGeoSet*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  // The weights are cleared first so that a previous shape's weight set cannot skin these
  // positions; dispatching this set's weight set fills them again.
  action->Skinning().weightSet = nullptr;
  ClearCoords(action->State());
  HRESULT hr = S_OK;
  // A failing weight dispatch stops the handler before the coords are set.
  if (ZWeightSet* weights = set->GetWeightSet()) hr = base->Dispatch(weights);
  if (FAILED(hr)) return hr;
  if (ZCoordSet* coords = set->GetCoordSet()) hr = base->Dispatch(coords);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ZuvD3DDrawIndexedGeoSet(ZActionBase* base, ZContainer* container) {
  HRESULT hr = ZuvD3DDrawGeoSet(base, container);
  // Indices are cleared after the geo-set handler, and also when it failed.
  ClearIndices(DrawActionOf(base)->State());
  if (FAILED(hr)) return hr;
  if (ZIndexSet* indices = static_cast<ZIndexedGeoSet*>(container)->GetIndexSet())
    hr = base->Dispatch(indices);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ZuvD3DDrawIndexSet(ZActionBase* base, ZContainer* container) {
  auto* set = static_cast<ZIndexSet*>(container);
  ZD3DDrawState& state = DrawActionOf(base)->State();
  // Indices always come from the Index array for memory draws; a buffer is also bound when the set
  // has an API handle.
  state.indexCount = set->m_Index.GetCount();
  state.indices = state.indexCount ? set->m_Index.GetData() : nullptr;
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  if (set->GetIndexAPIHandle() && device) {
    if (IDirect3DIndexBuffer8* buffer = ZD3DIndexBufferOf(set, device)) {
      device->SetIndices(buffer, 0);
      state.indexBufferSet = true;
    }
  }
  return S_OK;
}

HRESULT ZuvD3DDrawWeightSet(ZActionBase* base, ZContainer* container) {
  auto* set = static_cast<ZWeightSet*>(container);
  // An empty weight array counts as no weights.
  DrawActionOf(base)->Skinning().weightSet = set->m_Weight.GetCount() ? set : nullptr;
  return S_OK;
}

HRESULT ZuvD3DDrawCoord3fSet(ZActionBase* base, ZContainer* container) {
  auto* set = static_cast<ZCoord3fSet*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  ZD3DDrawState& state = action->State();
  const uint32_t count = set->m_Coord.GetCount();
  ClearCoords(state);
  if (count == 0) return S_OK;
  const ZDrawActionExtension& skinning = action->Skinning();
  auto* weights = static_cast<ZWeightSet*>(skinning.weightSet);
  // Positions are used as they are unless there are weights and a non-empty bone palette.
  if (!weights || !skinning.bones || skinning.boneCount == 0) {
    state.coords = set->m_Coord.GetData();
    state.coordCount = count;
    return S_OK;
  }
  // Every vertex takes one weight per bone of the palette.
  const uint64_t needed = uint64_t{count} * skinning.boneCount;
  if (needed > weights->m_Weight.GetCount()) {
    WarnShort("Skinning a set's positions", needed, weights->m_Weight.GetCount());
    return S_OK;
  }
  std::vector<const ZMatrix4*>& matrices = action->BoneMatrices();
  // The vector is reused across shapes and sized to the palette.
  matrices.resize(skinning.boneCount);
  for (uint32_t i = 0; i < skinning.boneCount; ++i) {
    // A single missing bone leaves the coords cleared, so nothing from this set is drawn.
    if (!skinning.bones[i]) {
      LogWarningStream() << "A skin shape's bone " << i << " is missing: not drawn\n";
      return S_OK;
    }
    matrices[i] = &skinning.bones[i]->GetTransform();
  }
  // The skinned positions live in the action's scratch, so state.coords is valid until a later
  // SkinScratch call grows it.
  ZVector3* skinned = action->SkinScratch(count);
  ZuvSkin(set->m_Coord.GetData(), skinning.boneCount, weights->m_Weight.GetData(),
          matrices.data(), skinned, count);
  state.coords = skinned;
  state.coordCount = count;
  return S_OK;
}

HRESULT ZuvD3DDrawStreamSet(ZActionBase* base, ZContainer* container) {
  auto* set = static_cast<ZStreamSet*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  // The weights are handled as in a geo set: dispatched when present, otherwise cleared.
  if (ZWeightSet* weights = set->GetWeightSet())
    base->Dispatch(weights);
  else
    action->Skinning().weightSet = nullptr;
  // The element arrays hold the streams' pointers, which are the
  // ZDataStream pointers of the same objects.
  action->SetStreamLists(reinterpret_cast<ZDataStream* const*>(set->m_SystemStreams.GetData()),
                         set->m_SystemStreams.GetCount(),
                         reinterpret_cast<ZDataStream* const*>(set->m_VertexStreams.GetData()),
                         set->m_VertexStreams.GetCount());
  // System streams are dispatched before vertex streams.
  for (uint32_t i = 0; i < set->m_SystemStreams.GetCount(); ++i)
    base->Dispatch(set->m_SystemStreams[i]);
  for (uint32_t i = 0; i < set->m_VertexStreams.GetCount(); ++i)
    base->Dispatch(set->m_VertexStreams[i]);
  return S_OK;
}

HRESULT ZuvD3DDrawVertexStream(ZActionBase* base, ZContainer* container) {
  auto* stream = static_cast<ZVertexStream*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  ZD3DDrawState& state = action->State();
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  // Without a stream list, nothing is bound and streamsBound stays 0, so the custom set is not
  // drawn.
  if (!device || !state.streamCodes || !state.streamComponentCodes) return S_OK;
  IDirect3DVertexBuffer8* buffer = nullptr;
  bool bound = false;
  uint32_t position = 0;
  for (uint32_t i = 0; i < state.streamCount; ++i) {
    // Component entries take no device stream number.
    if (state.streamComponentCodes[i] != 0) continue;
    // For the list A (whole), B (component), C (whole), A gets device stream 0 and C gets stream
    // 1.
    const uint32_t streamNumber = position++;
    if (state.streamCodes[i] != stream->GetFourCC()) continue;
    // The buffer is fetched once. A stream whose code appears more than once is bound at each of
    // its numbers.
    if (!buffer) buffer = ZD3DVertexBufferOf(stream, device);
    // If no buffer is found, binding stops and the stream counts as bound only if an earlier entry
    // bound it.
    if (!buffer) break;
    device->SetStreamSource(streamNumber, buffer, stream->GetStride());
    // The last bound stream's vertex count becomes the vertex range of the indexed custom draws.
    state.vertexCount = stream->GetVertexCount();
    bound = true;
  }
  if (!bound) return S_OK;
  ++state.streamsBound;
  // Procedural components run only for streams that were bound.
  if (stream->m_ComponentProc.GetCount()) RunMethods(action, stream, buffer);
  return S_OK;
}

// --- Classic sets -----------------------------------------------------------------------

HRESULT ZuvD3DDrawPointSet(ZActionBase* base, ZContainer* container) {
  // Positions per primitive: 1 for points, 2 for a line list, 3 for a triangle list.
  return DrawList(base, container, D3DPT_POINTLIST, 1);
}

HRESULT ZuvD3DDrawLineSet(ZActionBase* base, ZContainer* container) {
  return DrawList(base, container, D3DPT_LINELIST, 2);
}

HRESULT ZuvD3DDrawTriangleSet(ZActionBase* base, ZContainer* container) {
  return DrawList(base, container, D3DPT_TRIANGLELIST, 3);
}

HRESULT ZuvD3DDrawTriangleStripSet(ZActionBase* base, ZContainer* container) {
  // Strip and fan sets pass their own length field; the indexed forms below measure against the
  // index count instead.
  return DrawStrips(base, container, static_cast<ZTriangleStripSet*>(container)->m_StripLength,
                    D3DPT_TRIANGLESTRIP, false);
}

HRESULT ZuvD3DDrawTriangleFanSet(ZActionBase* base, ZContainer* container) {
  return DrawStrips(base, container, static_cast<ZTriangleFanSet*>(container)->m_FanLength,
                    D3DPT_TRIANGLEFAN, false);
}

HRESULT ZuvD3DDrawLineStripSet(ZActionBase* base, ZContainer* container) {
  return DrawStrips(base, container, static_cast<ZLineStripSet*>(container)->m_StripLength,
                    D3DPT_LINESTRIP, false);
}

HRESULT ZuvD3DDrawIndexedPointSet(ZActionBase* base, ZContainer* container) {
  // The indexed forms also need indices and check the index count against primitives times
  // positions per primitive.
  return DrawIndexedList(base, container, D3DPT_POINTLIST, 1);
}

HRESULT ZuvD3DDrawIndexedLineSet(ZActionBase* base, ZContainer* container) {
  return DrawIndexedList(base, container, D3DPT_LINELIST, 2);
}

HRESULT ZuvD3DDrawIndexedTriangleSet(ZActionBase* base, ZContainer* container) {
  return DrawIndexedList(base, container, D3DPT_TRIANGLELIST, 3);
}

HRESULT ZuvD3DDrawIndexedTriangleStripSet(ZActionBase* base, ZContainer* container) {
  return DrawStrips(base, container,
                    static_cast<ZIndexedTriangleStripSet*>(container)->m_StripLength,
                    D3DPT_TRIANGLESTRIP, true);
}

HRESULT ZuvD3DDrawIndexedTriangleFanSet(ZActionBase* base, ZContainer* container) {
  return DrawStrips(base, container, static_cast<ZIndexedTriangleFanSet*>(container)->m_FanLength,
                    D3DPT_TRIANGLEFAN, true);
}

HRESULT ZuvD3DDrawIndexedLineStripSet(ZActionBase* base, ZContainer* container) {
  return DrawStrips(base, container, static_cast<ZIndexedLineStripSet*>(container)->m_StripLength,
                    D3DPT_LINESTRIP, true);
}

// --- Custom sets --------------------------------------------------------------------------

HRESULT ZuvD3DDrawCustomTriangleSet(ZActionBase* base, ZContainer* container) {
  auto* set = static_cast<ZCustomTriangleSet*>(container);
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  // The set is drawn only when at least one vertex stream was bound, as a triangle list of
  // PrimitiveCount triangles from vertex 0.
  if (!BindStreams(base, set, nullptr) || !device || set->GetPrimitiveCount() == 0) return S_OK;
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, set->GetPrimitiveCount());
  return S_OK;
}

HRESULT ZuvD3DDrawIndexedCustomTriangleSet(ZActionBase* base, ZContainer* container) {
  auto* set = static_cast<ZIndexedCustomTriangleSet*>(container);
  ZD3DDrawState& state = DrawActionOf(base)->State();
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  // BindStreams runs first because dispatching the index set may already bind its buffer;
  // BindIndexBuffer only binds it when it did not.
  if (!BindStreams(base, set, set->GetIndexSet()) || !device ||
      !BindIndexBuffer(state, set->GetIndexSet(), device) || set->GetPrimitiveCount() == 0)
    return S_OK;
  // The vertex range is the vertex count of the last vertex stream bound.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, state.vertexCount, 0,
                               set->GetPrimitiveCount());
  return S_OK;
}

HRESULT ZuvD3DDrawIndexedCustomTriangleStripSet(ZActionBase* base, ZContainer* container) {
  auto* set = static_cast<ZIndexedCustomTriangleStripSet*>(container);
  ZD3DDrawState& state = DrawActionOf(base)->State();
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  if (!BindStreams(base, set, set->GetIndexSet()) || !device ||
      !BindIndexBuffer(state, set->GetIndexSet(), device))
    return S_OK;
  // Lengths are limited as in DrawStrips, and the start counts indices into the bound index
  // buffer.
  const uint32_t strips = std::min(set->GetPrimitiveCount(), set->m_StripLength.GetCount());
  uint32_t start = 0;
  for (uint32_t j = 0; j < strips; ++j) {
    const uint32_t n = set->m_StripLength[j];
    // Strips too short for a triangle are not drawn, but the start still advances past their
    // indices.
    if (const uint32_t triangles = ZuvStripTriangleCount(n))
      device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, state.vertexCount, start, triangles);
    start += n;
  }
  return S_OK;
}

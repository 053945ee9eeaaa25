/*
 * Gives game code write access to a shape's vertex components and indices, taking each one from
 * wherever it lives: a system stream's Data array, a vertex stream's vertex buffer, or an index
 * set's index buffer. Nested locks are counted. The first lock maps the buffer and stores a record
 * in m_streamLocks or m_indexLocks that holds references to the container and the buffer. At the
 * last unlock the mapped bytes are copied back into the container's array field and the buffer is
 * unlocked. Each GetComponentData or LockIndices call is expected to be paired with
 * ReleaseComponentData or UnlockIndices; the destructor closes any lock still open.
 */
#include "ZD3DGeomHelper.h"

#include <algorithm>
#include <cstring>

#include "ZCustomTriangleSet.h"
#include "ZD3DDeviceObjects.h"
#include "ZD3DDrawAction.h"
#include "ZDataStream.h"
#include "ZGeoSet.h"
#include "ZRenderInternal.h"
#include "ZRenderUnit.h"
#include "ZShape.h"

ZUV_IMPLEMENT_CLASS(ZD3DGeomHelper, ZD3DGeomHelper, CLSID_ZD3DGeomHelper, g_ZRenderUnit,
                    kComponentCategoryClass, nullptr)
// The renderer's interface id and the scene library's, both IZGeomHelper.
ZUV_BEGIN_INTERFACE_MAP(ZD3DGeomHelper)
  ZUV_INTERFACE_ENTRY_IID(IID_IZD3DGeomHelper, IZGeomHelper)
  ZUV_INTERFACE_ENTRY(IZGeomHelper)
ZUV_END_INTERFACE_MAP()

namespace {

// Answers null for a null shape, a shape without geometry, or geometry that is not a kind of
// ZCustomTriangleSet, so callers only need one null check.
ZCustomTriangleSet* CustomSetOf(ZShape* shape) {
  ZGeometry* geometry = shape ? shape->GetGeometry() : nullptr;
  if (!geometry || !geometry->GetClass()->IsKindOf(&ZCustomTriangleSet::c_class)) return nullptr;
  return static_cast<ZCustomTriangleSet*>(geometry);
}

// The index set of an indexed custom set or an indexed geometry set.
ZIndexSet* IndexSetOf(ZShape* shape) {
  ZGeometry* geometry = shape ? shape->GetGeometry() : nullptr;
  if (!geometry) return nullptr;
  ZuvClass* geometryClass = geometry->GetClass();
  // The indexed custom set is tested first; either kind gives its own index set, and any other
  // geometry gives null.
  if (geometryClass->IsKindOf(&ZIndexedCustomTriangleSet::c_class))
    return static_cast<ZIndexedCustomTriangleSet*>(geometry)->GetIndexSet();
  if (geometryClass->IsKindOf(&ZIndexedGeoSet::c_class))
    return static_cast<ZIndexedGeoSet*>(geometry)->GetIndexSet();
  return nullptr;
}

// The first stream of the list with the component, and the component's
// index in it.
template <class T>
T* FindComponent(const ZMField<T*>& streams, uint32_t component, int32_t* index) {
  // Null entries are skipped. The index is written for every stream tested, so after a miss it
  // holds the last lookup's -1.
  for (T* stream : streams) {
    if (!stream) continue;
    *index = ZD3DComponentIndex(stream, component);
    if (*index >= 0) return stream;
  }
  return nullptr;
}

// The component's byte offset in a vertex (0 when the stream lists none).
uint8_t ComponentOffset(const ZDataStream* stream, int32_t index) {
  const ZMField<uint8_t>& offsets = stream->m_ComponentOffset;
  // A -1 index cast to unsigned is far above any count, so it falls to 0 like an index beyond the
  // offset list.
  return static_cast<uint32_t>(index) < offsets.GetCount() ? offsets[index] : 0;
}

void Describe(ZDataStream* stream, int32_t index, uint8_t* offset, uint32_t* stride,
              uint32_t* count) {
  if (offset) *offset = ComponentOffset(stream, index);
  if (stride) *stride = stream->GetStride();
  if (count) *count = stream->GetVertexCount();
}

// The buffer's bytes copied back into an array field, as far as both go.
template <class T>
void CopyBack(ZMField<T>& field, const void* data, UINT bytes) {
  // Copies only as many bytes as both sides hold: an Index array of 10 entries (20 bytes) and a
  // 32-byte buffer copy 20 bytes. Nothing is copied when either side is empty.
  const size_t length = std::min<size_t>(size_t{field.GetCount()} * sizeof(T), bytes);
  if (length && data) std::memcpy(field.EditInPlace(), data, length);
}

}  // namespace

ZD3DGeomHelper::~ZD3DGeomHelper() {
  // Locked is set to 0 whatever the nesting depth, because the record is closed for good here.
  for (auto& [stream, lock] : m_streamLocks) {
    lock.stream->SetLocked(0);
    CloseStreamLock(lock);
  }
  for (auto& [set, lock] : m_indexLocks) CloseIndexLock(lock);
}

void ZD3DGeomHelper::CloseStreamLock(StreamLock& lock) {
  D3DVERTEXBUFFER_DESC desc{};
  // The copy back runs only when the buffer can describe its size. DataAPIPointer is cleared
  // before Unlock, so the stream never points at unmapped memory.
  if (SUCCEEDED(lock.buffer->GetDesc(&desc)))
    CopyBack(lock.stream->m_Data, lock.stream->GetDataAPIPointer(), desc.Size);
  lock.stream->SetDataAPIPointer(nullptr);
  lock.buffer->Unlock();
}

void ZD3DGeomHelper::CloseIndexLock(IndexLock& lock) {
  CopyBack(lock.set->m_Index, lock.data, lock.length * sizeof(uint16_t));
  lock.buffer->Unlock();
}

HRESULT ZD3DGeomHelper::GetComponentData(ZShape* shape, uint32_t component, void** data,
                                         uint8_t* offset, uint32_t* stride, uint32_t* count) {
  ZCustomTriangleSet* set = CustomSetOf(shape);
  ZStreamSet* streams = set ? set->GetStreamSet() : nullptr;
  if (!streams) return E_FAIL;
  int32_t index = -1;
  // System streams are searched before vertex streams. A system-stream hit locks nothing, which is
  // why ReleaseComponentData searches in the same order.
  if (ZSystemStream* system = FindComponent(streams->m_SystemStreams, component, &index)) {
    // Callers write through it, and equal arrays are shared between
    // containers: the data is made this stream's own first.
    if (data) *data = system->m_Data.GetCount() ? system->m_Data.EditInPlace() : nullptr;
    Describe(system, index, offset, stride, count);
    return S_OK;
  }
  ZVertexStream* vertex = FindComponent(streams->m_VertexStreams, component, &index);
  if (!vertex) return E_FAIL;
  // Each successful call here adds one nested lock, which ReleaseComponentData must undo.
  const HRESULT hr = LockStream(vertex);
  if (FAILED(hr)) return hr;
  if (data) *data = vertex->GetDataAPIPointer();
  Describe(vertex, index, offset, stride, count);
  return S_OK;
}

HRESULT ZD3DGeomHelper::ReleaseComponentData(ZShape* shape, uint32_t component) {
  ZCustomTriangleSet* set = CustomSetOf(shape);
  if (!set) return E_FAIL;
  ZStreamSet* streams = set->GetStreamSet();
  // A custom set without a stream set has nothing to release, so this answers S_OK, while
  // GetComponentData answers E_FAIL in the same case.
  if (!streams) return S_OK;
  int32_t index = -1;
  // A component served from a system stream took no lock, so there is nothing to undo.
  if (FindComponent(streams->m_SystemStreams, component, &index)) return S_OK;
  if (ZVertexStream* vertex = FindComponent(streams->m_VertexStreams, component, &index))
    UnlockStream(vertex);
  return S_OK;
}

HRESULT ZD3DGeomHelper::LockStream(ZVertexStream* stream) {
  if (!stream) return E_POINTER;
  // A nested lock needs both a count and a pointer. A Locked count without a pointer is treated as
  // unlocked, and the fresh lock below sets the count back to 1.
  if (stream->GetLocked() && stream->GetDataAPIPointer()) {
    stream->SetLocked(static_cast<uint16_t>(stream->GetLocked() + 1));
    return S_OK;
  }
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  IDirect3DVertexBuffer8* buffer = device ? ZD3DVertexBufferOf(stream, device) : nullptr;
  if (!buffer) return E_FAIL;
  BYTE* data = nullptr;
  if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data) return E_FAIL;
  // The record holds references to the stream and buffer until the last unlock. Locking the same
  // stream again replaces its record.
  m_streamLocks[stream] = StreamLock{stream, buffer};
  stream->SetDataAPIPointer(data);
  stream->SetLocked(1);
  return S_OK;
}

HRESULT ZD3DGeomHelper::UnlockStream(ZVertexStream* stream) {
  if (!stream) return E_POINTER;
  // Unlocking a stream that is not locked changes nothing.
  if (stream->GetLocked() == 0) return E_FAIL;
  const uint16_t locks = static_cast<uint16_t>(stream->GetLocked() - 1);
  stream->SetLocked(locks);
  if (locks) return S_OK;
  auto found = m_streamLocks.find(stream);
  // The count reached 0 but this helper holds no record, because the lock was taken elsewhere;
  // only the count is changed.
  if (found == m_streamLocks.end()) return S_OK;
  CloseStreamLock(found->second);
  m_streamLocks.erase(found);
  return S_OK;
}

HRESULT ZD3DGeomHelper::LockIndices(ZShape* shape, uint16_t** indices, uint32_t* count) {
  ZIndexSet* set = IndexSetOf(shape);
  if (!set) return E_FAIL;
  const uint32_t n = set->m_Index.GetCount();
  // The Index array, made the set's own, is the answer whenever no buffer is locked: the set has
  // no API handle, there is no device, the array is empty, or the lock fails.
  uint16_t* out = n ? set->m_Index.EditInPlace() : nullptr;
  if (count) *count = n;
  if (set->GetIndexAPIHandle()) {
    auto found = m_indexLocks.find(set);
    if (found != m_indexLocks.end()) {
      // A nested lock returns the memory already mapped. The count written above is the Index
      // array's length, which the mapped region matches.
      ++found->second.count;
      out = found->second.data;
    } else if (IDirect3DDevice8* device = g_ZD3DCurrentDevice; device && n) {
      // The buffer must hold every index the array has.
      IDirect3DIndexBuffer8* buffer = ZD3DIndexBufferOf(set, device);
      D3DINDEXBUFFER_DESC desc{};
      // The buffer is made again when it cannot be described or is too short: 300 indices need 600
      // bytes.
      if (buffer && (FAILED(buffer->GetDesc(&desc)) || desc.Size < n * sizeof(uint16_t)))
        buffer = ZD3DMakeIndexBuffer(set, device);
      BYTE* data = nullptr;
      if (buffer && SUCCEEDED(buffer->Lock(0, n * sizeof(uint16_t), &data, 0)) && data) {
        out = reinterpret_cast<uint16_t*>(data);
        // The record starts at one lock and remembers n so that CloseIndexLock copies back exactly
        // the mapped indices.
        m_indexLocks[set] = IndexLock{set, buffer, out, n, 1};
      }
    }
  }
  if (indices) *indices = out;
  return S_OK;
}

HRESULT ZD3DGeomHelper::UnlockIndices(ZShape* shape) {
  ZIndexSet* set = IndexSetOf(shape);
  if (!set) return E_FAIL;
  auto found = m_indexLocks.find(set);
  // A set served from its Index array has no record, so there is nothing to unlock.
  if (found == m_indexLocks.end()) return S_OK;
  if (--found->second.count) return S_OK;
  CloseIndexLock(found->second);
  m_indexLocks.erase(found);
  return S_OK;
}

HRESULT ZD3DGeomHelper::GetIndices(ZShape* shape, uint16_t** indices, uint32_t* count) {
  ZIndexSet* set = IndexSetOf(shape);
  if (!set) return E_FAIL;
  // The const is cast away only to fit the interface; the array is not made the set's own, so
  // callers must only read it.
  if (indices) *indices = const_cast<uint16_t*>(set->m_Index.GetData());
  if (count) *count = set->m_Index.GetCount();
  return S_OK;
}

HRESULT ZD3DGeomHelper::SetDevice(IDirect3DDevice8* device) {
  // The pointer is stored without AddRef and is never used to call the device.
  m_pDevice = device;
  return S_OK;
}

/*
 * Implements the display-free render services: three recording actions made through their class
 * records, a geometry helper that serves vertex components and indices straight from the in-memory
 * arrays of custom triangle sets, and a context that only keeps a viewport. RenderServicesDouble
 * builds the four objects and holds each in a ZuvPtr. It then hands them to its RenderServices
 * record, which it clears in its destructor before the members let go. The geometry helper pairs
 * GetComponentData with ReleaseComponentData and LockIndices with UnlockIndices, counting the
 * locks still open.
 */
#include "RenderServicesDouble.h"

#include "IZuvmo.h"
#include "ZCustomTriangleSet.h"
#include "ZDataStream.h"
#include "ZShape.h"
#include "ZTextureStage.h"
#include "app/EngineObjects.h"
#include "app/ZuvHelpUnit.h"

namespace {

// Class ids that the action-class macros below bind to the three recording actions.
inline constexpr CLSID CLSID_RecordingCompileAction =
    ZuvGuid("15CF5EC5-91D9-4D6A-AAB7-264C8CF847D9");
inline constexpr CLSID CLSID_RecordingResolveAction =
    ZuvGuid("B9AF10A8-68FD-48C2-BCA8-6BECA3302E4B");
inline constexpr CLSID CLSID_RecordingDrawAction = ZuvGuid("526FE9C1-6A33-45BE-BB92-FDEA8F0C57A0");

}  // namespace

// The compile and draw recorders get full action classes; the resolve recorder gets a record plus
// its own interface map, so that queries answer IZResolveZUVShadersAction before falling back to
// ZAction's map.
ZUV_IMPLEMENT_ACTION_CLASS(RecordingCompileAction, ZAction, CLSID_RecordingCompileAction,
                           g_ZuvHelpUnit, nullptr)

ZUV_IMPLEMENT_ACTION_RECORD(RecordingResolveAction, ZAction, CLSID_RecordingResolveAction,
                            g_ZuvHelpUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(RecordingResolveAction)
  ZUV_INTERFACE_ENTRY(IZResolveZUVShadersAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_ACTION_CLASS(RecordingDrawAction, ZDrawAction, CLSID_RecordingDrawAction,
                           g_ZuvHelpUnit, nullptr)

bool RecordingResolveAction::WasApplied(const ZContainer* container) const {
  // Compares container pointers only, so a match counts whatever mask was in force then.
  for (const Application& application : m_applied)
    if (application.container == container) return true;
  return false;
}

IZProceduralMethod* RecordingResolveAction::FindMethod(const std::string& name) const {
  // Scans in registration order, so a name registered twice yields its first method.
  for (const auto& [registered, method] : m_methods)
    if (registered == name) return method.Get();
  return nullptr;
}

HRESULT RecordingDrawAction::PrepareTextureMap(ZTextureMap* map) {
  m_calls.push_back("PrepareTextureMap");
  // Only a map whose handle is still 0 gets kTextureHandle, so a handle set earlier survives; a
  // null map is only recorded.
  if (map && map->GetApiHandle() == 0) map->SetApiHandle(kTextureHandle);
  return S_OK;
}

HRESULT ViewportContext::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Only IUnknown and IZD3DContext are answered, each adding the reference the caller will
  // release; any other id clears *out.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZD3DContext)) {
    *out = static_cast<IZD3DContext*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ViewportContext::Release() {
  // Create starts the count at 0, so the object must be AddRef'd once; the Release that brings it
  // back to 0 deletes it, and the count returned is the one after the decrement.
  const int left = --m_refs;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT ViewportContext::GetViewport(uint32_t* x, uint32_t* y, uint32_t* width,
                                     uint32_t* height) {
  // Each out-pointer is optional; m_viewport holds x, y, width and height, which are 0, 0, 64, 64
  // until SetViewport.
  if (x) *x = m_viewport[0];
  if (y) *y = m_viewport[1];
  if (width) *width = m_viewport[2];
  if (height) *height = m_viewport[3];
  return S_OK;
}

namespace {

// Only custom triangle sets carry a stream set; a null shape or any other geometry gives null,
// which callers turn into E_FAIL.
ZStreamSet* StreamSetOf(ZShape* shape) {
  ZGeometry* geometry = shape ? shape->GetGeometry() : nullptr;
  if (!IsA<ZCustomTriangleSet>(geometry)) return nullptr;
  return static_cast<ZCustomTriangleSet*>(geometry)->GetStreamSet();
}

// Same rule for indexed custom triangle sets and their index set.
ZIndexSet* IndexSetOf(ZShape* shape) {
  ZGeometry* geometry = shape ? shape->GetGeometry() : nullptr;
  if (!IsA<ZIndexedCustomTriangleSet>(geometry)) return nullptr;
  return static_cast<ZIndexedCustomTriangleSet*>(geometry)->GetIndexSet();
}

// The first stream of the list with the component, and its index there.
template <class T>
T* FindComponent(const ZMField<T*>& streams, uint32_t component, int32_t* index) {
  // Streams are searched in list order and null entries skipped, so the earliest stream naming the
  // FourCC wins; *index is written only on a match.
  for (T* stream : streams) {
    if (!stream) continue;
    for (uint32_t i = 0; i < stream->m_ComponentFourCC.GetCount(); ++i) {
      if (stream->m_ComponentFourCC[i] == component) {
        *index = static_cast<int32_t>(i);
        return stream;
      }
    }
  }
  return nullptr;
}

void Describe(ZDataStream* stream, int32_t index, uint8_t* offset, uint32_t* stride,
              uint32_t* count) {
  const auto& offsets = stream->m_ComponentOffset;
  // The offset array may be shorter than the FourCC list; a missing entry reads as 0, e.g. index 2
  // with two offsets gives offset 0.
  if (offset) *offset = static_cast<uint32_t>(index) < offsets.GetCount() ? offsets[index] : 0;
  if (stride) *stride = stream->GetStride();
  if (count) *count = stream->GetVertexCount();
}

}  // namespace

HRESULT MemoryGeomHelper::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZGeomHelper)) {
    *out = static_cast<IZGeomHelper*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG MemoryGeomHelper::Release() {
  const int left = --m_refs;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT MemoryGeomHelper::GetComponentData(ZShape* shape, uint32_t component, void** data,
                                           uint8_t* offset, uint32_t* stride, uint32_t* count) {
  // System streams are checked first and served without a lock; only when none carries the
  // component is a vertex stream locked, so ReleaseComponentData must search in the same order to
  // unlock the same stream.
  ZStreamSet* streams = StreamSetOf(shape);
  if (!streams) return E_FAIL;
  int32_t index = -1;
  if (ZSystemStream* system = FindComponent(streams->m_SystemStreams, component, &index)) {
    // An empty Data array gives a null pointer rather than the result of EditInPlace.
    if (data) *data = system->m_Data.GetCount() ? system->m_Data.EditInPlace() : nullptr;
    Describe(system, index, offset, stride, count);
    return S_OK;
  }
  ZVertexStream* vertex = FindComponent(streams->m_VertexStreams, component, &index);
  if (!vertex) return E_FAIL;
  // A vertex stream with no data fails the lock, and the call returns without writing any output.
  const HRESULT hr = LockStream(vertex);
  if (FAILED(hr)) return hr;
  if (data) *data = vertex->GetDataAPIPointer();
  Describe(vertex, index, offset, stride, count);
  return S_OK;
}

HRESULT MemoryGeomHelper::ReleaseComponentData(ZShape* shape, uint32_t component) {
  ZStreamSet* streams = StreamSetOf(shape);
  if (!streams) return E_FAIL;
  int32_t index = -1;
  // A component served from a system stream was never locked, so nothing is undone.
  if (FindComponent(streams->m_SystemStreams, component, &index)) return S_OK;
  if (ZVertexStream* vertex = FindComponent(streams->m_VertexStreams, component, &index))
    return UnlockStream(vertex);
  // A component found in no stream is not an error here.
  return S_OK;
}

HRESULT MemoryGeomHelper::LockStream(ZVertexStream* stream) {
  if (!stream) return E_POINTER;
  // Only the first lock points DataAPIPointer at Data; nested locks just raise the count, so two
  // locks need two unlocks before the pointer is cleared.
  if (stream->GetLocked() == 0) {
    if (stream->m_Data.GetCount() == 0) return E_FAIL;
    stream->SetDataAPIPointer(stream->m_Data.EditInPlace());
  }
  stream->SetLocked(static_cast<uint16_t>(stream->GetLocked() + 1));
  ++m_openStreamLocks;
  return S_OK;
}

HRESULT MemoryGeomHelper::UnlockStream(ZVertexStream* stream) {
  if (!stream) return E_POINTER;
  // Unlocking an unlocked stream returns E_FAIL and leaves m_openStreamLocks unchanged.
  if (stream->GetLocked() == 0) return E_FAIL;
  stream->SetLocked(static_cast<uint16_t>(stream->GetLocked() - 1));
  if (stream->GetLocked() == 0) stream->SetDataAPIPointer(nullptr);
  --m_openStreamLocks;
  return S_OK;
}

HRESULT MemoryGeomHelper::LockIndices(ZShape* shape, uint16_t** indices, uint32_t* count) {
  ZIndexSet* set = IndexSetOf(shape);
  if (!set) return E_FAIL;
  const uint32_t n = set->m_Index.GetCount();
  // The pointer is into the set's own Index array, and the lock is counted for the whole helper
  // rather than per shape.
  if (indices) *indices = n ? set->m_Index.EditInPlace() : nullptr;
  if (count) *count = n;
  ++m_openIndexLocks;
  return S_OK;
}

HRESULT MemoryGeomHelper::UnlockIndices(ZShape* shape) {
  if (!IndexSetOf(shape)) return E_FAIL;
  // An unlock with no open index lock fails, so the count never goes below 0.
  if (m_openIndexLocks == 0) return E_FAIL;
  --m_openIndexLocks;
  return S_OK;
}

HRESULT MemoryGeomHelper::GetIndices(ZShape* shape, uint16_t** indices, uint32_t* count) {
  ZIndexSet* set = IndexSetOf(shape);
  if (!set) return E_FAIL;
  // Reads without a lock, so OpenLocks is unaffected.
  if (indices) *indices = const_cast<uint16_t*>(set->m_Index.GetData());
  if (count) *count = set->m_Index.GetCount();
  return S_OK;
}

namespace {

// A new action of class T made through its record (with a count of 0),
// held: the object lies its map's first offset before its IUnknown.
template <class T>
ZuvPtr<T> MakeAction() {
  // _CreateInstance yields the object's IUnknown with a count of 0; subtracting the first
  // interface-map offset recovers the T, and assigning it to the ZuvPtr takes the one reference.
  IUnknown* unknown = T::c_class._CreateInstance();
  ZuvPtr<T> held;
  if (unknown)
    held = reinterpret_cast<T*>(reinterpret_cast<char*>(unknown) -
                                ZuvUnknownOffset(T::_GetEntries()));
  return held;
}

}  // namespace

RenderServicesDouble::RenderServicesDouble() {
  compile = MakeAction<RecordingCompileAction>();
  resolve = MakeAction<RecordingResolveAction>();
  draw = MakeAction<RecordingDrawAction>();
  geometry = ZuvPtr<MemoryGeomHelper>(MemoryGeomHelper::Create());
  // The record is given plain pointers; the members above keep the objects alive.
  services.Set(compile.Get(), resolve.Get(), draw.Get(), geometry.Get());
}

// Clearing in the body runs before any member is destroyed, so the record drops its pointers while
// the objects still exist.
RenderServicesDouble::~RenderServicesDouble() { services.Clear(); }

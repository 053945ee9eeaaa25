// ZD3DGeomHelper: write access for game code to the vertex components and
// indices of shapes built on custom triangle sets (IZD3DGeomHelper.h),
// wherever the data lives: a system stream's Data, a vertex stream's
// vertex buffer or an index set's index buffer.
//
// - GetComponentData serves a component from the first system stream that
//   holds it (its Data, made the stream's own), else from the first vertex
//   stream, whose buffer it locks; ReleaseComponentData unlocks it.
// - LockStream and UnlockStream count nested locks in the stream's Locked
//   field; the buffer is locked at the first and unlocked at the last, and
//   DataAPIPointer holds the locked memory meanwhile.
// - LockIndices gives the index buffer's memory when the index set has one
//   (IndexAPIHandle), else its Index array, made the set's own; GetIndices
//   gives the Index array for reading.
//
// Buffers are the ones tied to their containers (ZD3DDeviceObjects.h) on
// the library's current device, made again first when missing or stale
// (or, for indices, shorter than the Index array). The device given to
// SetDevice is kept without a reference and never called, so a helper
// that outlives its device cannot reach a freed one.
//
// Changes from the original behaviour:
// - at the last unlock of a vertex stream or index set the buffer is
//   copied back into the stream's Data or the set's Index, so a buffer
//   made again (after ReleaseAllResources, on a new device) holds what was
//   written and not what the resolve action first copied;
// - a locked buffer is held until its last unlock, so letting every device
//   object go while a lock is open cannot free the memory being written;
// - ReleaseComponentData looks for the component as GetComponentData does,
//   system streams first, so a component served from a system stream does
//   not unlock a vertex stream that was never locked;
// - an unlock without a lock answers E_FAIL and changes nothing; a lock
//   that finds no buffer (no device, no data) answers E_FAIL.
#pragma once

#include <cstdint>
#include <map>

#include "IZD3DGeomHelper.h"
#include "ZRenderApi.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"
#include "win/d3d8.h"

class ZIndexSet;

class ZRENDER_API ZD3DGeomHelper final : public ZuvObjectRootBase, public IZGeomHelper {
  ZUV_DECLARE_CLASS(ZD3DGeomHelper)

  HRESULT GetComponentData(ZShape* shape, uint32_t component, void** data, uint8_t* offset,
                           uint32_t* stride, uint32_t* count) override;
  HRESULT ReleaseComponentData(ZShape* shape, uint32_t component) override;
  HRESULT UnlockStream(ZVertexStream* stream) override;
  HRESULT LockStream(ZVertexStream* stream) override;
  HRESULT UnlockIndices(ZShape* shape) override;
  HRESULT LockIndices(ZShape* shape, uint16_t** indices, uint32_t* count) override;
  HRESULT GetIndices(ZShape* shape, uint16_t** indices, uint32_t* count) override;
  HRESULT SetDevice(IDirect3DDevice8* device) override;
  ZuvClass* GetClass() override { return &c_class; }
  // Two operations of the interface's tail that this renderer leaves out.
  virtual HRESULT Reserved1() { return E_NOTIMPL; }
  virtual HRESULT Reserved2() { return E_NOTIMPL; }

  IDirect3DDevice8* GetDevice() const { return m_pDevice; }

 private:
  ZD3DGeomHelper() = default;
  // Open locks are closed (and copied back) as at their last unlock.
  ~ZD3DGeomHelper();

  struct StreamLock {
    ZuvPtr<ZVertexStream> stream;
    ZuvPtr<IDirect3DVertexBuffer8> buffer;
  };
  struct IndexLock {
    ZuvPtr<ZIndexSet> set;
    ZuvPtr<IDirect3DIndexBuffer8> buffer;
    uint16_t* data = nullptr;
    uint32_t length = 0;  // the indices the locked memory holds
    uint32_t count = 0;   // nested locks
  };
  void CloseStreamLock(StreamLock& lock);
  void CloseIndexLock(IndexLock& lock);

  IDirect3DDevice8* m_pDevice = nullptr;  // not counted, never called
  std::map<ZVertexStream*, StreamLock> m_streamLocks;
  std::map<ZIndexSet*, IndexLock> m_indexLocks;
};

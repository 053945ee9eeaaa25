// ZGeomHelper: the scene library's placeholder for a geometry helper, the
// service through which code reads and writes the vertex and index data of
// custom triangle sets without knowing where the renderer keeps them. This
// class does none of the work: every operation answers E_NOTIMPL. The
// renderer library supplies the working helper with the same interface,
// and the game creates that one by its class id once the renderer is
// loaded.
//
// The operations, as the renderer's helper gives them their work:
// GetComponentData finds a vertex component of a shape's custom triangle
// set (system streams first, then vertex streams, which it locks) and
// ReleaseComponentData unlocks what it locked; LockStream and UnlockStream
// lock a vertex stream's buffer (nested locks are counted); LockIndices and
// UnlockIndices give writable indices of the shape's index set; GetIndices
// gives them for reading; SetDevice hands over the device.
#pragma once

#include <cstdint>

#include "ZScnApi.h"
#include "ZuvObject.h"

class ZShape;
class ZVertexStream;
struct IDirect3DDevice8;

inline constexpr CLSID CLSID_ZGeomHelper = ZuvGuid("DD665152-B08A-4E9E-8CEE-C1F7C9FBED99");
// The scene library's id of the interface; the renderer's helper answers
// it besides an id of its own.
inline constexpr IID IID_IZGeomHelper = ZuvGuid("5BA78E12-3E3C-40B3-8D4F-63CB1A1A9F80");

struct IZGeomHelper : public IUnknown {
  // The data of the component (FourCC) of the shape's custom triangle set:
  // first byte of the vertex data, the component's byte offset in a vertex,
  // the stride and, when count is not null, the vertex count.
  virtual HRESULT GetComponentData(ZShape* shape, uint32_t component, void** data,
                                   uint8_t* offset, uint32_t* stride, uint32_t* count) = 0;
  virtual HRESULT ReleaseComponentData(ZShape* shape, uint32_t component) = 0;
  virtual HRESULT UnlockStream(ZVertexStream* stream) = 0;
  virtual HRESULT LockStream(ZVertexStream* stream) = 0;
  virtual HRESULT UnlockIndices(ZShape* shape) = 0;
  // Writable 16-bit indices of the shape's index set and, when count is not
  // null, their number.
  virtual HRESULT LockIndices(ZShape* shape, uint16_t** indices, uint32_t* count) = 0;
  // The same for reading: neither unshared nor locked.
  virtual HRESULT GetIndices(ZShape* shape, uint16_t** indices, uint32_t* count) = 0;
  virtual HRESULT SetDevice(IDirect3DDevice8* device) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZGeomHelper() = default;
};

class ZSCN_API ZGeomHelper final : public ZuvObjectRootBase, public IZGeomHelper {
  ZUV_DECLARE_CLASS(ZGeomHelper)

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

 private:
  ZGeomHelper() = default;
  ~ZGeomHelper() = default;
};

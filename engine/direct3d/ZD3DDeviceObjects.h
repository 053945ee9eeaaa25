// The device objects of scene containers: vertex buffers of vertex streams,
// index buffers of index sets and vertex shaders, and the one way from a
// 32-bit handle kept in a scene field to the object it names.
//
// Each object the renderer makes for a container is tied to it with the
// API resource manager (ZD3DApiResourceManager.h), so that it goes with the
// container and with ReleaseAllResources. Before an object is used, its
// tie is checked: when the container has no tie, or the tied object belongs
// to another device than the one drawn on (the renderer was made again, or
// every tie was let go), the object is made again as on first use from the
// container's own data and tied in place of the old one. The container's
// 32-bit field (DataAPIHandle, IndexAPIHandle, APIHandle) is kept equal to
// the new object's handle.
//
// Changes from the original behaviour, each for a plain fault: the original
// makes these objects once and never releases them, and keeps using them
// after the device they belong to was replaced; a vertex shader's tie
// deletes the shader on its device when the tie goes.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZRenderApi.h"
#include "ZuvGuid.h"
#include "win/d3d8.h"
#include "win/handles.h"

class ZContainer;
class ZIndexSet;
class ZVertexShader;
class ZVertexStream;

// An object of the renderer that stands for device objects of one device
// (a vertex shader's number, a sprite set's buffers) and is tied to a
// container in their place: it answers this interface with that device.
inline constexpr IID IID_IZD3DDeviceHolder = ZuvGuid("F183FB76-7C06-4697-B63D-B00B7BBD16E8");
struct IZD3DDeviceHolder : public IUnknown {
  // The device, without a reference.
  virtual IDirect3DDevice8* GetHeldDevice() = 0;

 protected:
  ~IZD3DDeviceHolder() = default;
};

// The base of such holders: counted from 1 (the creator's reference, which
// a tie takes over), holding the device with a reference, answering
// IUnknown, IZD3DDeviceHolder and the interface id of its kind, all as the
// holder itself.
class ZRENDER_API ZD3DDeviceHolder : public IZD3DDeviceHolder {
 public:
  ZD3DDeviceHolder(IDirect3DDevice8* device, REFIID kind);
  ZD3DDeviceHolder(const ZD3DDeviceHolder&) = delete;
  ZD3DDeviceHolder& operator=(const ZD3DDeviceHolder&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  IDirect3DDevice8* GetHeldDevice() override { return m_device; }

 protected:
  virtual ~ZD3DDeviceHolder();

 private:
  std::atomic<ULONG> m_refs{1};
  IDirect3DDevice8* m_device;  // one reference
  IID m_kind;
};

// Ties the object to the container with the API resource manager (the
// object's reference passes to the tie); false, the object released, when
// no tie could be made.
ZRENDER_API bool ZD3DTie(ZContainer* container, IUnknown* object);

// The object a handle names as interface `iid` when it belongs to the
// device, without a reference; null for 0, a stale handle, an object of
// another kind or of another device.
ZRENDER_API void* ZD3DDeviceObject(ZwinHandle handle, REFIID iid, IDirect3DDevice8* device);
// The texture a handle names on the device (null draws a stage untextured).
ZRENDER_API IDirect3DBaseTexture8* ZD3DTextureOf(ZwinHandle handle, IDirect3DDevice8* device);
// True when the resource is a device object of that device, or a holder of
// that device's objects.
ZRENDER_API bool ZD3DBelongsTo(IUnknown* resource, IDirect3DDevice8* device);
// The object tied to the container as interface `iid` when it belongs to
// the device, without a reference; else null.
ZRENDER_API void* ZD3DTiedObject(ZContainer* container, REFIID iid, IDirect3DDevice8* device);

// A vertex buffer made from the stream's Data (its length, write-only, the
// stream's FVF, managed pool), filled, tied to the stream and named by its
// DataAPIHandle. Null, nothing tied, without data or when the device
// refuses.
ZRENDER_API IDirect3DVertexBuffer8* ZD3DMakeVertexBuffer(ZVertexStream* stream,
                                                         IDirect3DDevice8* device);
// The stream's tied buffer on the device, else one made as above.
ZRENDER_API IDirect3DVertexBuffer8* ZD3DVertexBufferOf(ZVertexStream* stream,
                                                       IDirect3DDevice8* device);
// An index buffer made from the set's Index (16-bit, write-only, managed
// pool), filled, tied and named by IndexAPIHandle; null as above.
ZRENDER_API IDirect3DIndexBuffer8* ZD3DMakeIndexBuffer(ZIndexSet* set, IDirect3DDevice8* device);
// The set's tied buffer on the device, else one made as above.
ZRENDER_API IDirect3DIndexBuffer8* ZD3DIndexBufferOf(ZIndexSet* set, IDirect3DDevice8* device);
// A vertex shader made from the shader's Declaration and Function (none
// when Function is empty) with Flags as usage, tied to the container and
// kept in APIHandle (the device's own number). 0 when the device refuses
// (APIHandle is then 0 too).
ZRENDER_API DWORD ZD3DMakeVertexShader(ZVertexShader* shader, IDirect3DDevice8* device);
// The shader's tied number on the device, else one made as above.
ZRENDER_API DWORD ZD3DVertexShaderOf(ZVertexShader* shader, IDirect3DDevice8* device);

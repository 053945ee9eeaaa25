// IZD3DContext: the drawing context of one window. It begins and ends
// scenes, clears, keeps the viewport and sets the view and projection
// transforms; the context made current publishes its device to every draw
// handler of the renderer:
//
//   context->Attach(window);          // after IZD3DWindow::Create
//   context->MakeCurrent();
//   const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
//   context->SetClearColor(orange);
//   ... every frame: BeginScene(), Clear(3), draw, EndScene() ...
//
// This header only declares interfaces: code that includes it does not link
// against ZRenderDLL.
#pragma once

#include <cstdint>

#include "IZD3DWindow.h"
#include "ZuvGuid.h"
#include "win/d3d8.h"
#include "win/types.h"

class ZuvClass;

inline constexpr CLSID CLSID_ZD3DContext = ZuvGuid("298816E5-AD1F-48E2-BD30-9C4EBC04B1C7");
inline constexpr IID IID_IZD3DContext = ZuvGuid("7D57F729-1B44-4E1B-B6C8-65FF9E315968");

// Bits of IZD3DContext::Clear.
enum ZD3DClearFlags : uint32_t {
  kZD3DClearTarget = 1,
  kZD3DClearDepth = 2,
  kZD3DClearStencil = 4,
};

struct IZD3DContext : public IUnknown {
  // Holds the window and its screen's Direct3D object and device.
  // E_INVALIDARG, nothing changed, when the object is not a Direct3D window.
  virtual HRESULT Attach(IUnknown* window) = 0;
  // Publishes this context and its device as the renderer's current ones;
  // ReleaseCurrent clears both.
  virtual HRESULT MakeCurrent() = 0;
  virtual HRESULT ReleaseCurrent() = 0;
  virtual IZD3DWindow* GetWindow() = 0;
  // The device's results (E_FAIL without a device).
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // Always false.
  virtual bool Reserved() = 0;
  // Clears the viewport: bits kZD3DClearTarget, kZD3DClearDepth and
  // kZD3DClearStencil (others are dropped) with the stored values. Always 0.
  virtual HRESULT Clear(uint32_t flags) = 0;
  // Red, green, blue, alpha, each times 255 and truncated to its low byte
  // (not clamped).
  virtual HRESULT SetClearColor(const float rgba[4]) = 0;
  virtual float* GetClearColor(float out[4]) = 0;
  virtual HRESULT SetClearDepth(float depth) = 0;
  virtual float GetClearDepth() = 0;
  virtual HRESULT SetClearStencil(uint32_t stencil) = 0;
  virtual uint32_t GetClearStencil() = 0;
  // Sets the rectangle on the device and keeps its depth range; the device's
  // result (E_FAIL without a device).
  virtual HRESULT SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
  // The stored rectangle, written where the pointers are not null; 0.
  virtual HRESULT GetViewport(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) = 0;
  // The viewport's depth range: set on the device, or read back from it
  // into the stored viewport first. The device's result (E_FAIL without a
  // device; E_POINTER when a pointer of GetDepthRange is null).
  virtual HRESULT SetDepthRange(float minZ, float maxZ) = 0;
  virtual HRESULT GetDepthRange(float* minZ, float* maxZ) = 0;
  // The device's projection and view transforms. The setters answer 0
  // whatever the device says; the getters return `out`.
  virtual HRESULT SetProjectionMatrix(const D3DMATRIX* matrix) = 0;
  virtual D3DMATRIX* GetProjectionMatrix(D3DMATRIX* out) = 0;
  virtual HRESULT SetViewMatrix(const D3DMATRIX* matrix) = 0;
  virtual D3DMATRIX* GetViewMatrix(D3DMATRIX* out) = 0;
  // Replaces the Direct3D object, the device and the window at once; 0.
  virtual HRESULT SetInterfaces(IDirect3D8* direct3D, IDirect3DDevice8* device,
                                IZD3DWindow* window) = 0;
  // Without a reference.
  virtual IDirect3D8* GetDirect3D() = 0;
  virtual IDirect3DDevice8* GetDevice() = 0;
  // Whether the device reports hardware transform and lighting.
  virtual bool HasHardwareTnL() = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZD3DContext() = default;
};

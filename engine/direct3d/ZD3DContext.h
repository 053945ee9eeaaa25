// ZD3DContext: the drawing context of one window. It holds the window, the
// Direct3D object and the device, the clear values and the viewport; it
// begins and ends scenes, clears, and sets the view and projection
// transforms. MakeCurrent publishes it and its device as the library's
// current ones (g_ZD3DCurrentContext, g_ZD3DCurrentDevice), which every
// draw handler draws with.
//
// Changes from the original behaviour, each for a plain fault:
// - without a device (before Attach, or attached to a window whose Create
//   failed) the scene, viewport and depth-range operations answer E_FAIL,
//   Clear and the matrix setters do nothing and answer 0, and
//   HasHardwareTnL answers false, where the original would call through a
//   null device;
// - the release of the current context clears the library's current
//   context and device, which would otherwise point at freed objects;
// - GetDepthRange answers E_POINTER for a null pointer.
#pragma once

#include "IZD3DContext.h"
#include "ZRenderApi.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

class ZRENDER_API ZD3DContext final : public ZuvObjectRootBase, public IZD3DContext {
  ZUV_DECLARE_CLASS(ZD3DContext)

  HRESULT Attach(IUnknown* window) override;
  HRESULT MakeCurrent() override;
  HRESULT ReleaseCurrent() override;
  IZD3DWindow* GetWindow() override { return m_window.Get(); }
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  bool Reserved() override { return false; }
  HRESULT Clear(uint32_t flags) override;
  HRESULT SetClearColor(const float rgba[4]) override;
  float* GetClearColor(float out[4]) override;
  HRESULT SetClearDepth(float depth) override;
  float GetClearDepth() override { return m_clearDepth; }
  HRESULT SetClearStencil(uint32_t stencil) override;
  uint32_t GetClearStencil() override { return m_clearStencil; }
  HRESULT SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
  HRESULT GetViewport(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override;
  HRESULT SetDepthRange(float minZ, float maxZ) override;
  HRESULT GetDepthRange(float* minZ, float* maxZ) override;
  HRESULT SetProjectionMatrix(const D3DMATRIX* matrix) override;
  D3DMATRIX* GetProjectionMatrix(D3DMATRIX* out) override;
  HRESULT SetViewMatrix(const D3DMATRIX* matrix) override;
  D3DMATRIX* GetViewMatrix(D3DMATRIX* out) override;
  HRESULT SetInterfaces(IDirect3D8* direct3D, IDirect3DDevice8* device,
                        IZD3DWindow* window) override;
  IDirect3D8* GetDirect3D() override { return m_direct3D.Get(); }
  IDirect3DDevice8* GetDevice() override { return m_device.Get(); }
  bool HasHardwareTnL() override;
  ZuvClass* GetClass() override { return &c_class; }

  // The stored clear colour, 0xAARRGGBB.
  D3DCOLOR GetClearColorValue() const { return m_clearColor; }

 private:
  ZD3DContext();
  ~ZD3DContext();

  ZuvPtr<IDirect3D8> m_direct3D;
  ZuvPtr<IDirect3DDevice8> m_device;
  ZuvPtr<IZD3DWindow> m_window;
  D3DCOLOR m_clearColor = 0;
  float m_clearDepth = 1.0f;
  uint32_t m_clearStencil = 0;
  D3DVIEWPORT8 m_viewport{0, 0, 640, 480, 0.0f, 1.0f};
};

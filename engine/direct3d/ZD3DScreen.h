// ZD3DScreen: the renderer's view of the display adapter. It owns the
// Direct3D object (made at construction, and again by the operations that
// need it while there is none), lists adapter 0's modes as ZD3DDisplayMode
// objects, finds the current mode and the desktop size, and holds the
// device that the window creates.
//
// Without a Direct3D object (no Direct3D on the machine) GetDesktopSize
// answers E_FAIL and writes nothing, and the mode list is empty: the screen
// has nothing to ask.
#pragma once

#include "IZD3DScreen.h"
#include "ZRenderApi.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"
#include "ZuvRefArray.h"

class ZRENDER_API ZD3DScreen final : public ZuvObjectRootBase, public IZD3DScreen {
  ZUV_DECLARE_CLASS(ZD3DScreen)

  HRESULT GetDesktopSize(uint32_t* width, uint32_t* height) override;
  HRESULT Reserved(void*) override { return S_OK; }
  IZD3DDisplayMode** GetDisplayModes(uint32_t* count) override;
  IZD3DDisplayMode* GetCurrentDisplayMode() override;
  HRESULT SelectDisplayMode(IZD3DDisplayMode*, int32_t) override { return E_NOTIMPL; }
  HRESULT RestoreDisplayMode() override { return E_NOTIMPL; }
  HRESULT Reserved2(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved3(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved4(void*, void*, void*) override { return E_NOTIMPL; }
  uint32_t GetReservedValue() override { return m_reservedValue; }
  IDirect3D8* GetDirect3D() override { return m_direct3D.Get(); }
  IDirect3DDevice8* GetDevice() override { return m_device.Get(); }
  HRESULT SetDevice(IDirect3DDevice8* device) override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  ZD3DScreen();
  ~ZD3DScreen();

  // Makes the Direct3D object when there is none; false when it cannot.
  bool EnsureDirect3D();

  ZuvRefArrayT<IZD3DDisplayMode> m_modes;
  ZuvPtr<IDirect3D8> m_direct3D;
  ZuvPtr<IDirect3DDevice8> m_device;
  uint32_t m_reservedValue = 0;
};

// IZD3DScreen and IZD3DDisplayMode: the renderer's view of the display
// adapter. The screen owns the Direct3D object, lists the modes of adapter
// 0, reports the current mode and the desktop size, and holds the device
// that the window creates, so that every renderer class reaches the one
// device through it:
//
//   IZD3DScreen* screen = nullptr;
//   ZuvGetZuvmo()->CreateInstance(CLSID_ZD3DScreen, IID_IZD3DScreen,
//                                 reinterpret_cast<void**>(&screen));
//   uint32_t count = 0;
//   IZD3DDisplayMode** modes = screen->GetDisplayModes(&count);
//
// This header only declares interfaces: code that includes it does not link
// against ZRenderDLL (the first request for one of its class ids loads it).
#pragma once

#include <cstdint>

#include "ZuvGuid.h"
#include "win/d3d8.h"
#include "win/types.h"

class ZuvClass;

inline constexpr CLSID CLSID_ZD3DScreen = ZuvGuid("06B88EAA-B1C8-4C1F-8ACC-2026ED2DF794");
inline constexpr IID IID_IZD3DScreen = ZuvGuid("FFBB918B-5647-429A-B52B-4E6D2E703B19");
// The renderer-neutral screen interface, answered by every renderer's screen.
inline constexpr IID IID_IZScreen = ZuvGuid("AB862615-99BD-4F50-BFEB-61EF62319B0D");
inline constexpr IID IID_IZD3DDisplayMode = ZuvGuid("32B1F50C-06BC-4D0F-BC88-870EA483A70F");
// The renderer-neutral display-mode interface.
inline constexpr IID IID_IZDisplayMode = ZuvGuid("5EC84161-F3CD-4553-90C9-4168B6D18DA2");

// One display mode of the adapter. Only the screen makes them; they cannot
// be created by class id.
struct IZD3DDisplayMode : public IUnknown {
  // Writes to whichever pointers are not null; 0.
  virtual HRESULT GetSize(uint32_t* width, uint32_t* height) = 0;
  // 8, 16, 24 or 32 by the mode's format; 0 for a format the renderer does
  // not know (A8R8G8B8 among them).
  virtual uint8_t GetBitsPerPixel() = 0;
  // In Hz as the adapter reports it; 0 is the adapter's default.
  virtual uint16_t GetRefreshRate() = 0;
  // 3 for every Direct3D mode.
  virtual int32_t GetKind() = 0;
  // Width, height and refresh rate widened to 32 bits, and the format; 0.
  virtual HRESULT GetMode(D3DDISPLAYMODE* out) = 0;

 protected:
  ~IZD3DDisplayMode() = default;
};

struct IZD3DScreen : public IUnknown {
  // The size of adapter 0's current mode, written to whichever pointers are
  // not null; 0 (E_FAIL, nothing written, without a Direct3D object).
  virtual HRESULT GetDesktopSize(uint32_t* width, uint32_t* height) = 0;
  // Does nothing; 0.
  virtual HRESULT Reserved(void* argument) = 0;
  // Rebuilds the list of adapter 0's modes with new objects and returns it
  // with its count. The list belongs to the screen and stays valid until the
  // next call; the caller gets no references.
  virtual IZD3DDisplayMode** GetDisplayModes(uint32_t* count) = 0;
  // The listed mode equal to the current one in size, refresh rate and
  // format (no reference), or null with the line "Unable to find current
  // display mode!".
  virtual IZD3DDisplayMode* GetCurrentDisplayMode() = 0;
  // E_NOTIMPL: the full-screen size comes from the window's creation.
  virtual HRESULT SelectDisplayMode(IZD3DDisplayMode* mode, int32_t n) = 0;
  // E_NOTIMPL; the game calls it as it releases a full-screen renderer.
  virtual HRESULT RestoreDisplayMode() = 0;
  // E_NOTIMPL.
  virtual HRESULT Reserved2(void* a, void* b) = 0;
  virtual HRESULT Reserved3(void* a, void* b) = 0;
  virtual HRESULT Reserved4(void* a, void* b, void* c) = 0;
  // Always 0.
  virtual uint32_t GetReservedValue() = 0;
  // The Direct3D object and the device, without a reference; the device is
  // null until a window has created it.
  virtual IDirect3D8* GetDirect3D() = 0;
  virtual IDirect3DDevice8* GetDevice() = 0;
  // Holds the device (a reference of its own) in place of the one before; 0.
  virtual HRESULT SetDevice(IDirect3DDevice8* device) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZD3DScreen() = default;
};

// IZD3DWindow: the game's top-level window with the Direct3D device on it.
// The game creates it by class id after the screen, calls Create and
// SetEventSink, presents once per frame and takes screenshots with
// GetFrontBuffer:
//
//   window->Create(screen, "Title", 0, 0, 640, 480, nullptr, false, false);
//   window->SetEventSink(eventMapper);
//   ... every frame: draw through the context, then window->Present() ...
//
// This header only declares interfaces: code that includes it does not link
// against ZRenderDLL.
#pragma once

#include <cstdint>

#include "IZD3DScreen.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZImage;
class ZuvClass;

inline constexpr CLSID CLSID_ZD3DWindow = ZuvGuid("F0026319-AB8E-4948-96C3-EF1EAF422282");
inline constexpr IID IID_IZD3DWindow = ZuvGuid("2FDC7002-A8AC-4C82-BBC1-8182DF1923D0");
// The two renderer-neutral window interfaces, answered by every renderer's
// window.
inline constexpr IID IID_IZWindow = ZuvGuid("95EF1AB4-9A8D-4FE1-942E-D54645B68872");
inline constexpr IID IID_IZWindow2 = ZuvGuid("32D376C0-527A-4969-A939-1A8C353A34C6");

struct IZD3DWindow : public IUnknown {
  // The screen given to Create or AttachHwnd, without a reference.
  virtual IZD3DScreen* GetScreen() = 0;
  // Does nothing; 0.
  virtual HRESULT Reserved(void* argument) = 0;
  // The client area's size, written where the pointers are not null;
  // E_FAIL when it cannot be read (no window).
  virtual HRESULT GetClientSize(uint32_t* width, uint32_t* height) = 0;
  // E_NOTIMPL.
  virtual HRESULT Reserved2() = 0;
  // Copies the window's picture as shown into the image: R8G8B8, one mip
  // level, bottom row first, the client area's size in a window and the
  // back buffer's size in full screen. The rectangle and the last two
  // arguments are not used. E_FAIL without a device or a window; a
  // Direct3D failure is returned.
  virtual HRESULT GetFrontBuffer(int32_t x, int32_t y, int32_t width, int32_t height,
                                 ZImage* image, int32_t reserved1, int32_t reserved2) = 0;
  // Opens the window ("ZD3DWindow" class; a bordered window whose client
  // area is width x height at (x, y), or a topmost pop-up over the whole
  // screen) and creates the device on it, hardware vertex processing first
  // unless softwareVertexProcessing is set. E_INVALIDARG when `screen` is
  // not a Direct3D screen; E_FAIL when the window or the device cannot be
  // made. `reserved` is not read.
  virtual HRESULT Create(IUnknown* screen, const char* title, int32_t x, int32_t y, int32_t width,
                         int32_t height, void* reserved, bool fullScreen,
                         bool softwareVertexProcessing) = 0;
  // Resize and move without activating; 0, or E_FAIL without a window.
  virtual HRESULT SetSize(int32_t width, int32_t height) = 0;
  virtual HRESULT GetPosition(int32_t* x, int32_t* y) = 0;
  virtual HRESULT SetPosition(int32_t x, int32_t y) = 0;
  // Presents the frame and resets a lost device once it can be reset.
  // Always 0.
  virtual HRESULT Present() = 0;
  // Offers every window message to the sink's IZWin32EventMapper first. 0
  // when a sink is held; E_INVALIDARG for null or an object without that
  // interface (the window then has none).
  virtual HRESULT SetEventSink(IUnknown* sink) = 0;
  virtual HWND GetHwnd() = 0;
  // Two values kept for the caller; 0.
  virtual HRESULT SetUserData(uint32_t a, uint32_t b) = 0;
  virtual HRESULT GetUserData(uint32_t* a, uint32_t* b) = 0;
  // Binds the object to an existing window without making a device.
  // E_INVALIDARG when `screen` is not a Direct3D screen.
  virtual HRESULT AttachHwnd(IUnknown* screen, HWND hwnd) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZD3DWindow() = default;
};

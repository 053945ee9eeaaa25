// ZD3DWindow: the game's top-level window and the Direct3D device on it.
// Create opens a bordered window or a full-screen pop-up of the window class
// "ZD3DWindow", creates the device (hardware vertex processing first,
// software second) and hands it to the screen; Present shows each frame and
// resets a lost device; GetFrontBuffer copies what the window shows into an
// image;
// the window procedure offers the window's messages to the event sink.
//
// Changes from the original behaviour, each for a plain fault:
// - the window rectangle is grown for the window's own style (with its
//   sizing frame), so the client area and the windowed back buffer are
//   exactly the size asked for, not 2 pixels smaller each way;
// - without a device Present does nothing and GetFrontBuffer answers E_FAIL,
//   and a missing Direct3D object fails Create with its log line, where the
//   original would call through a null device;
// - the window class is registered on every Create (a second registration
//   fails harmlessly), since the window layer can be shut down and started
//   again and its classes go with it;
// - the release erases every handle-map entry of the object, so that a
//   handle left behind by a second Create or AttachHwnd never reaches a
//   freed window.
// - GetFrontBuffer gives the window's picture, not the whole desktop: the
//   client area cut out of the desktop's copy, at the client area's size in
//   a window and at the back buffer's size in full screen (a display whose
//   mode was not changed shows the back buffer scaled into the window, with
//   its aspect kept between black bands: ZwinD3D8PictureRect); it fails
//   without a window.
#pragma once

#include "IZD3DWindow.h"
#include "IZWin32EventMapper.h"
#include "ZRenderApi.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"
#include "win/d3d8.h"
#include "win/user.h"

class ZRENDER_API ZD3DWindow final : public ZuvObjectRootBase, public IZD3DWindow {
  ZUV_DECLARE_CLASS(ZD3DWindow)

  // The window style of a full-screen pop-up and of a bordered window.
  static constexpr DWORD kFullScreenStyle =
      WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
  static constexpr DWORD kWindowedStyle =
      kFullScreenStyle | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

  IZD3DScreen* GetScreen() override { return m_screen.Get(); }
  HRESULT Reserved(void*) override { return S_OK; }
  HRESULT GetClientSize(uint32_t* width, uint32_t* height) override;
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT GetFrontBuffer(int32_t x, int32_t y, int32_t width, int32_t height, ZImage* image,
                         int32_t reserved1, int32_t reserved2) override;
  HRESULT Create(IUnknown* screen, const char* title, int32_t x, int32_t y, int32_t width,
                 int32_t height, void* reserved, bool fullScreen,
                 bool softwareVertexProcessing) override;
  HRESULT SetSize(int32_t width, int32_t height) override;
  HRESULT GetPosition(int32_t* x, int32_t* y) override;
  HRESULT SetPosition(int32_t x, int32_t y) override;
  HRESULT Present() override;
  HRESULT SetEventSink(IUnknown* sink) override;
  HWND GetHwnd() override { return m_hwnd; }
  HRESULT SetUserData(uint32_t a, uint32_t b) override;
  HRESULT GetUserData(uint32_t* a, uint32_t* b) override;
  HRESULT AttachHwnd(IUnknown* screen, HWND hwnd) override;
  ZuvClass* GetClass() override { return &c_class; }

  // The presentation parameters of the last Create, as the device filled
  // them in; every reset uses them.
  const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParameters; }
  IZWin32EventMapper* GetEventSink() const { return m_sink.Get(); }

  // The procedure of every "ZD3DWindow" window.
  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The window object of a handle in the process-wide map, or null.
  static ZD3DWindow* FromHwnd(HWND hwnd);

 private:
  ZD3DWindow();
  ~ZD3DWindow();

  // Takes the object's IZD3DScreen in place of the screen held; false (and
  // no screen held) when it has none.
  bool TakeScreen(IUnknown* screen);
  // Creates the device with the stored parameters: hardware vertex
  // processing first unless software is asked for, software second.
  HRESULT CreateDevice(HWND hwnd, bool softwareVertexProcessing, IDirect3DDevice8** device);
  // Tells the log why Create failed, with the Direct3D result's name.
  static void LogFailure(ZTextStream& stream, const char* text, HRESULT result);

  ZuvPtr<IZD3DScreen> m_screen;
  HWND m_hwnd = nullptr;
  uint32_t m_userData[2] = {0, 0};
  D3DPRESENT_PARAMETERS m_presentParameters{};
  ZuvPtr<IZWin32EventMapper> m_sink;
};

/*
 * A COM window object for a Direct3D 8 screen: it creates a Win32 window or adopts an existing
 * handle, fills present parameters, makes a device and hands it to the screen object. Present
 * resets a lost device, GetFrontBuffer copies the client area's picture into an image, and the
 * size and position methods act on the window. A file-wide map from window handle to object lets
 * the static window procedure pass messages to the object's event sink; Create and AttachHwnd add
 * entries and the destructor removes them. The screen must be taken first, because the device and
 * the desktop format come from its Direct3D object.
 */
#include "ZD3DWindow.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "ZImage.h"
#include "ZRenderInternal.h"
#include "ZRenderUnit.h"
#include "ZTextStream.h"
#include "ZuvLog.h"
#include "ZuvTime.h"
#include "win/d3dx8.h"
#include "win/gdi.h"
#include "win/zwin_d3d8.h"

ZUV_IMPLEMENT_CLASS(ZD3DWindow, ZD3DWindow, CLSID_ZD3DWindow, g_ZRenderUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZD3DWindow)
  ZUV_INTERFACE_ENTRY(IZD3DWindow)
  ZUV_INTERFACE_ENTRY_IID(IID_IZWindow, IZD3DWindow)
  ZUV_INTERFACE_ENTRY_IID(IID_IZWindow2, IZD3DWindow)
ZUV_END_INTERFACE_MAP()

namespace {

// Registered by RegisterWindowClass and used when Create makes the window.
constexpr const char* kClassName = "ZD3DWindow";
// SetWindowPos flags of SetSize (no move) and SetPosition (no resize),
// neither changing the z-order nor activating.
constexpr UINT kSizeFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
constexpr UINT kMoveFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

// Window handle to window object, for the window procedure. No references:
// an object takes its entries out as it goes.
std::map<HWND, ZD3DWindow*> c_windows;

// Called on every Create; the result is not checked, so a later registration of the same name
// leaves the first in place.
void RegisterWindowClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  // CS_OWNDC gives the window its own device context, kept between calls.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  wc.lpfnWndProc = &ZD3DWindow::WindowProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClassExA(&wc);
}

}  // namespace

ZD3DWindow::ZD3DWindow() = default;

ZD3DWindow::~ZD3DWindow() {
  // A window adopted through AttachHwnd is destroyed too; the main window handle is cleared only
  // when it is this one.
  if (m_hwnd) {
    DestroyWindow(m_hwnd);
    if (ZuvGetMainHwnd() == m_hwnd) ZuvSetMainHwnd(nullptr);
  }
  // Every entry pointing at this object goes, including one for an adopted handle.
  for (auto it = c_windows.begin(); it != c_windows.end();)
    it = it->second == this ? c_windows.erase(it) : std::next(it);
  m_sink.Release();
  m_screen.Release();
}

ZD3DWindow* ZD3DWindow::FromHwnd(HWND hwnd) {
  auto it = c_windows.find(hwnd);
  return it == c_windows.end() ? nullptr : it->second;
}

bool ZD3DWindow::TakeScreen(IUnknown* screen) {
  // The old screen is released first, so a failed query leaves no screen.
  m_screen.Release();
  IZD3DScreen* d3dScreen = nullptr;
  if (!screen ||
      FAILED(screen->QueryInterface(IID_IZD3DScreen, reinterpret_cast<void**>(&d3dScreen))))
    return false;
  m_screen.Attach(d3dScreen);
  return true;
}

void ZD3DWindow::LogFailure(ZTextStream& stream, const char* text, HRESULT result) {
  char name[128] = {};
  // The name of the result is written after the caller's text, one line per failure.
  D3DXGetErrorStringA(result, name, sizeof(name));
  stream << text << name << "\n";
}

HRESULT ZD3DWindow::Create(IUnknown* screen, const char* title, int32_t x, int32_t y,
                           int32_t width, int32_t height, void*, bool fullScreen,
                           bool softwareVertexProcessing) {
  // The screen is needed below for the desktop format and the device.
  if (!TakeScreen(screen)) return E_INVALIDARG;
  RegisterWindowClass();

  // Full screen covers the primary screen and stays topmost; the x and y arguments are not used.
  DWORD style = kFullScreenStyle;
  DWORD exStyle = WS_EX_TOPMOST;
  RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (!fullScreen) {
    style = kWindowedStyle;
    exStyle = 0;
    // E.g. x 10, y 20, 640 x 480 gives 10,20 to 650,500 before AdjustWindowRect grows it.
    rect = RECT{x, y, x + width, y + height};
    // Grown for the window's own frame, so the client area is width x height.
    AdjustWindowRect(&rect, style, FALSE);
  }
  HWND hwnd = CreateWindowExA(exStyle, kClassName, title, style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                              nullptr, nullptr);
  if (!hwnd) {
    m_screen.Release();
    return E_FAIL;
  }
  // Entered before the device is made; the failure path below erases it again.
  c_windows[hwnd] = this;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);

  // Cleared first, so fields not set below stay zero.
  m_presentParameters = D3DPRESENT_PARAMETERS{};
  D3DPRESENT_PARAMETERS& pp = m_presentParameters;
  pp.hDeviceWindow = hwnd;
  pp.MultiSampleType = D3DMULTISAMPLE_NONE;
  pp.Windowed = fullScreen ? FALSE : TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  // In full screen width and height become the back buffer size, in a 16-bit format with one back
  // buffer that is flipped at each vertical retrace.
  if (fullScreen) {
    pp.BackBufferWidth = static_cast<UINT>(width);
    pp.BackBufferHeight = static_cast<UINT>(height);
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.FullScreen_RefreshRateInHz = 0;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  } else {
    // The back buffer follows the client area (0 x 0) in the desktop's format.
    D3DDISPLAYMODE desktop{};
    // Without a Direct3D object the format stays zero, and CreateDevice then returns E_FAIL.
    if (IDirect3D8* direct3D = m_screen->GetDirect3D())
      direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    pp.BackBufferFormat = desktop.Format;
    pp.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  }

  IDirect3DDevice8* device = nullptr;
  HRESULT hr = CreateDevice(hwnd, softwareVertexProcessing, &device);
  // A failed device undoes everything: screen, window and map entry.
  if (FAILED(hr)) {
    m_screen.Release();
    DestroyWindow(hwnd);
    c_windows.erase(hwnd);
    LogFailure(LogInfoStream(), "Failed to create D3D device! Error: ", hr);
    return E_FAIL;
  }
  // m_hwnd is set only on success, and the window becomes the main window.
  m_hwnd = hwnd;
  ZuvSetMainHwnd(hwnd);
  m_screen->SetDevice(device);
  device->Release();
  return S_OK;
}

HRESULT ZD3DWindow::CreateDevice(HWND hwnd, bool softwareVertexProcessing,
                                 IDirect3DDevice8** device) {
  IDirect3D8* direct3D = m_screen->GetDirect3D();
  if (!direct3D) return E_FAIL;
  HRESULT hr = E_FAIL;
  // Hardware vertex processing is tried first unless software was asked for; its failure falls
  // through to software processing with the same parameters.
  if (!softwareVertexProcessing) {
    hr = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_presentParameters, device);
    if (SUCCEEDED(hr)) return hr;
  }
  return direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &m_presentParameters,
                                device);
}

HRESULT ZD3DWindow::Present() {
  IDirect3DDevice8* device = m_screen ? m_screen->GetDevice() : nullptr;
  if (!device) return S_OK;
  // Only a lost device that is ready to be reset is reset; each successful reset counts in
  // g_ZD3DResetCount, and every other outcome still returns S_OK.
  if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST &&
      device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET &&
      SUCCEEDED(device->Reset(&m_presentParameters)))
    ++g_ZD3DResetCount;
  return S_OK;
}

HRESULT ZD3DWindow::GetFrontBuffer(int32_t, int32_t, int32_t, int32_t, ZImage* image, int32_t,
                                   int32_t) {
  IDirect3DDevice8* device = m_screen ? m_screen->GetDevice() : nullptr;
  // A missing device or window fails before the image is checked.
  if (!device || !m_hwnd) return E_FAIL;
  if (!image) return E_POINTER;
  // Direct3D copies the whole desktop; the picture is the client area's part
  // of it, where the window shows on the desktop.
  uint32_t desktopWidth = 0, desktopHeight = 0;
  HRESULT hr = m_screen->GetDesktopSize(&desktopWidth, &desktopHeight);
  if (FAILED(hr)) return hr;
  // Sizes above 0xFFFF are refused because the image's width and height are 16-bit.
  if (desktopWidth == 0 || desktopHeight == 0 || desktopWidth > 0xFFFF || desktopHeight > 0xFFFF) return E_FAIL;
  RECT client{};
  POINT origin{0, 0};
  if (!GetClientRect(m_hwnd, &client) || !ClientToScreen(m_hwnd, &origin)) return E_FAIL;
  // 64-bit sizes keep the products in sourceOf from overflowing.
  const int64_t clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
  // The picture's own size: the client area's in a window, the back
  // buffer's in full screen, where a display whose mode was not changed
  // shows the back buffer scaled into the screen-sized client area with its
  // aspect kept, between black bands.
  int64_t width = clientWidth, height = clientHeight;
  if (!m_presentParameters.Windowed) {
    width = m_presentParameters.BackBufferWidth;
    height = m_presentParameters.BackBufferHeight;
  }
  // This also keeps width and height within the 16-bit image fields set below.
  if (clientWidth <= 0 || clientHeight <= 0 || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    return E_FAIL;
  // Where the picture shows in the client area.
  RECT shown{0, 0, static_cast<LONG>(clientWidth), static_cast<LONG>(clientHeight)};
  if (!m_presentParameters.Windowed)
    shown = ZwinD3D8PictureRect(static_cast<UINT>(width), static_cast<UINT>(height), static_cast<UINT>(clientWidth),
                                static_cast<UINT>(clientHeight));
  const int64_t shownWidth = shown.right - shown.left, shownHeight = shown.bottom - shown.top;

  IDirect3DSurface8* surface = nullptr;
  // The copy needs a desktop-sized A8R8G8B8 surface in system memory.
  hr = device->CreateImageSurface(desktopWidth, desktopHeight, D3DFMT_A8R8G8B8, &surface);
  if (FAILED(hr)) return hr;
  hr = device->GetFrontBuffer(surface);
  if (FAILED(hr)) {
    LogFailure(LogErrorStream(), "GetFrontBuffer failed! : ", hr);
    surface->Release();
    return hr;
  }
  // Size, mip levels and format are set before Initialize, which allocates the pixel data by them.
  image->SetWidth(static_cast<uint16_t>(width));
  image->SetHeight(static_cast<uint16_t>(height));
  image->SetMipLevels(1);
  image->SetFormat(kImageFormat_R8G8B8);
  hr = image->Initialize();
  if (FAILED(hr)) {
    surface->Release();
    return hr;
  }
  D3DLOCKED_RECT locked{};
  hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) {
    LogFailure(LogErrorStream(), "GetFrontBuffer failed! : ", hr);
    surface->Release();
    return hr;
  }
  // The desktop pixel that shows a picture pixel: the pixel of the same
  // place where the picture shows, scaled when the sizes differ (the first
  // of the pixels a stretch by the nearest pixel made of it); black off the
  // desktop.
  auto sourceOf = [](int64_t at, int64_t size, int64_t shownSize) {
    // E.g. 640 pixels shown over 1280: pixel 1 reads (1280 + 639) / 640 = 2; shown over 320, pixel
    // 3 reads (960 + 639) / 640 = 2; the result is clamped to the last shown pixel.
    return std::min((at * shownSize + size - 1) / size, shownSize - 1);
  };
  // Image row 0 is the bottom row; each source pixel is blue, green, red,
  // alpha in memory and becomes red, green, blue.
  const uint32_t stride = image->m_Strides[0];
  uint8_t* target = image->m_Data.EditInPlace();
  const auto* source = static_cast<const uint8_t*>(locked.pBits);
  for (int64_t row = 0; row < height; ++row) {
    // Row 0 reads the bottom of the shown area, so the image comes out bottom-up.
    const int64_t y = origin.y + shown.top + sourceOf(height - 1 - row, height, shownHeight);
    uint8_t* to = target + static_cast<size_t>(row) * stride;
    for (int64_t column = 0; column < width; ++column, to += 3) {
      const int64_t x = origin.x + shown.left + sourceOf(column, width, shownWidth);
      if (x < 0 || y < 0 || x >= desktopWidth || y >= desktopHeight) {
        to[0] = to[1] = to[2] = 0;
        continue;
      }
      // Each desktop row starts Pitch bytes after the last, 4 bytes per pixel.
      const uint8_t* from = source + static_cast<size_t>(y) * locked.Pitch + static_cast<size_t>(x) * 4;
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  // The surface is unlocked before its release.
  surface->UnlockRect();
  surface->Release();
  return S_OK;
}

HRESULT ZD3DWindow::GetClientSize(uint32_t* width, uint32_t* height) {
  RECT client{};
  if (!m_hwnd || !GetClientRect(m_hwnd, &client)) return E_FAIL;
  // A null output is skipped, so either size may be asked for alone.
  if (width) *width = static_cast<uint32_t>(client.right - client.left);
  if (height) *height = static_cast<uint32_t>(client.bottom - client.top);
  return S_OK;
}

HRESULT ZD3DWindow::SetSize(int32_t width, int32_t height) {
  // SetWindowPos takes the outer window size, frame included, whereas Create takes the client
  // size.
  if (!m_hwnd || !SetWindowPos(m_hwnd, nullptr, 0, 0, width, height, kSizeFlags)) return E_FAIL;
  return S_OK;
}

HRESULT ZD3DWindow::GetPosition(int32_t* x, int32_t* y) {
  RECT rect{};
  if (!m_hwnd || !GetWindowRect(m_hwnd, &rect)) return E_FAIL;
  // The outer window's top-left corner in screen coordinates.
  if (x) *x = rect.left;
  if (y) *y = rect.top;
  return S_OK;
}

HRESULT ZD3DWindow::SetPosition(int32_t x, int32_t y) {
  if (!m_hwnd || !SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, kMoveFlags)) return E_FAIL;
  return S_OK;
}

HRESULT ZD3DWindow::SetEventSink(IUnknown* sink) {
  // The old sink goes first, so a sink without the mapper interface leaves none.
  m_sink.Release();
  IZWin32EventMapper* mapper = nullptr;
  if (!sink || FAILED(sink->QueryInterface(IID_IZWin32EventMapper,
                                           reinterpret_cast<void**>(&mapper))))
    return E_INVALIDARG;
  m_sink.Attach(mapper);
  return S_OK;
}

HRESULT ZD3DWindow::SetUserData(uint32_t a, uint32_t b) {
  // Stored for GetUserData; nothing else here reads them.
  m_userData[0] = a;
  m_userData[1] = b;
  return S_OK;
}

HRESULT ZD3DWindow::GetUserData(uint32_t* a, uint32_t* b) {
  if (a) *a = m_userData[0];
  if (b) *b = m_userData[1];
  return S_OK;
}

HRESULT ZD3DWindow::AttachHwnd(IUnknown* screen, HWND hwnd) {
  // m_hwnd is kept even when the screen is refused; then the handle gets no map entry. No device
  // is made here.
  m_hwnd = hwnd;
  if (!TakeScreen(screen)) return E_INVALIDARG;
  c_windows[hwnd] = this;
  return S_OK;
}

LRESULT ZD3DWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // No entry while CreateWindowExA runs: those messages go to the default.
  ZD3DWindow* window = FromHwnd(hwnd);
  switch (message) {
    case WM_DESTROY:
      // Destroying any window of this class ends the message loop.
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      // Paint only validates the area; the picture comes from Present.
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ACTIVATEAPP:
      // Swallowed: the sink never sees WM_ACTIVATEAPP.
      return 0;
    case WM_NCRBUTTONUP:
      // Only the system-menu icon opens a menu; the caption and the frame
      // do not.
      if (SendMessageA(hwnd, WM_NCHITTEST, 0, lParam) == HTSYSMENU)
        return ZD3DDefaultWindowProc(hwnd, message, wParam, lParam);
      return 0;
    case WM_COMMAND:
      // Commands go straight to the default handling and skip the sink.
      return ZD3DDefaultWindowProc(hwnd, message, wParam, lParam);
    default:
      break;
  }
  // Any other message goes to the sink first; a result of 1 means it was handled and 0 is
  // returned, anything else falls through to the default.
  if (window && window->m_sink &&
      window->m_sink->HandleMessage(nullptr, static_cast<IZD3DWindow*>(window), hwnd, message,
                                    wParam, lParam) == 1)
    return 0;
  return ZD3DDefaultWindowProc(hwnd, message, wParam, lParam);
}

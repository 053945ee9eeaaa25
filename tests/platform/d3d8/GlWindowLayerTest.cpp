// A device on a window of the window layer, found without a resolver of the
// test's own, as the renderer's window creates it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GlFixture.h"
#include "win/zwin_user.h"

namespace d3d8test {
namespace {

class D3D8WindowLayer : public testing::Test {
 protected:
  void SetUp() override { ZwinSetBackend(ZwinBackend::Sdl); }
  void TearDown() override { ZwinShutdown(); }

  HWND Make(const char* className, UINT style) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = className;
    EXPECT_NE(RegisterClassExA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, className, "d3d8", WS_POPUP | WS_VISIBLE, 10, 20, 48, 32, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_TRUE(hwnd);
    return hwnd;
  }

  IDirect3DDevice8* Device(IDirect3D8* d3d, HWND hwnd, D3DPRESENT_PARAMETERS* pp) {
    *pp = WindowedParameters();
    pp->hDeviceWindow = hwnd;
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, pp, &device), D3D_OK);
    return device;
  }
};

TEST_F(D3D8WindowLayer, ADeviceDrawsIntoTheWindowOfItsHandle) {
  // CS_OWNDC windows are OpenGL windows from the start; others are made
  // OpenGL windows for the device.
  for (UINT style : {0x23u, 0u}) {
    SCOPED_TRACE(style);
    HWND hwnd = Make(style ? "D3D8OwnDc" : "D3D8Plain", style);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);
    D3DPRESENT_PARAMETERS pp;
    IDirect3DDevice8* device = Device(d3d, hwnd, &pp);
    ASSERT_TRUE(device);
    EXPECT_TRUE(ZwinIsOpenGLWindow(hwnd));
    // The back buffer follows the client area.
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(pp.BackBufferWidth, static_cast<UINT>(client.right));
    EXPECT_EQ(pp.BackBufferHeight, static_cast<UINT>(client.bottom));
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    ASSERT_EQ(ZwinD3D8ReadBackBuffer(device, &pixels, &w, &h), D3D_OK);
    EXPECT_EQ(pixels.at(0), 0xFF336699u);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    DestroyWindow(hwnd);
  }
}

TEST_F(D3D8WindowLayer, TheDeviceOutlivesItsWindowSafely) {
  // The renderer destroys its window before the screen lets the device go.
  HWND hwnd = Make("D3D8Short", 0x23);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp;
  IDirect3DDevice8* device = Device(d3d, hwnd, &pp);
  ASSERT_TRUE(device);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  device->SetTexture(0, texture);
  DestroyWindow(hwnd);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(texture->Release(), 1u);  // still set on stage 0
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3D8WindowLayer, AHandleWithoutAWindowGetsNoDevice) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
  D3DPRESENT_PARAMETERS pp;
  HWND stranger = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777));
  pp = WindowedParameters();
  pp.hDeviceWindow = stranger;
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, stranger, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace
}  // namespace d3d8test

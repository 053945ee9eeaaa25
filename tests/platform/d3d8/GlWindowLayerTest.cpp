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

  // The back buffer of a device made with Device() follows the client area.
  static void ExpectClientSized(HWND hwnd, const D3DPRESENT_PARAMETERS& pp) {
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(pp.BackBufferWidth, static_cast<UINT>(client.right));
    EXPECT_EQ(pp.BackBufferHeight, static_cast<UINT>(client.bottom));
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
    ExpectClientSized(hwnd, pp);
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

// A program that draws nothing: its CS_OWNDC window is made without OpenGL
// and stays so, its device keeps resources and states and checks its calls
// but has no pixels to read; switched back, the next window and device are
// OpenGL ones again.
TEST_F(D3D8WindowLayer, ANullDeviceKeepsItsWindowPlainAndItsStatesButDrawsNothing) {
  ZwinSetOpenGLWindows(false);
  ZwinD3D8SetNullDevices(true);
  HWND hwnd = Make("D3D8Null", 0x23);
  EXPECT_FALSE(ZwinIsOpenGLWindow(hwnd));
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
  D3DPRESENT_PARAMETERS pp;
  IDirect3DDevice8* device = Device(d3d, hwnd, &pp);
  ASSERT_TRUE(device);
  EXPECT_FALSE(ZwinIsOpenGLWindow(hwnd));
  ExpectClientSized(hwnd, pp);

  // Resources hold their bytes; states read back; calls are checked.
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  static_cast<DWORD*>(locked.pBits)[0] = 0xFF102030u;
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  std::vector<BYTE> bytes;
  ASSERT_EQ(ZwinD3D8ReadTexture(texture, 0, &bytes, nullptr), D3D_OK);
  DWORD first = 0;
  std::memcpy(&first, bytes.data(), 4);
  EXPECT_EQ(first, 0xFF102030u);
  EXPECT_EQ(device->SetTexture(0, texture), D3D_OK);
  EXPECT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
  ZwinD3D8StateView state;
  ASSERT_TRUE(ZwinD3D8GetState(device, &state));
  EXPECT_EQ(state.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);  // no scene begun
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
  const float triangle[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  EXPECT_EQ(device->SetVertexShader(D3DFVF_XYZ), D3D_OK);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  std::vector<DWORD> pixels;
  UINT w = 0, h = 0;
  EXPECT_TRUE(FAILED(ZwinD3D8ReadBackBuffer(device, &pixels, &w, &h)));
  EXPECT_TRUE(FAILED(ZwinD3D8ReadLastFrame(device, &pixels, &w, &h)));
  // A reset to another size keeps the device usable.
  pp.BackBufferWidth = 20;
  pp.BackBufferHeight = 10;
  EXPECT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_FALSE(ZwinIsOpenGLWindow(hwnd));

  // A handle without a window gets no device, as from OpenGL.
  HWND stranger = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777));
  D3DPRESENT_PARAMETERS other = WindowedParameters();
  other.hDeviceWindow = stranger;
  IDirect3DDevice8* none = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, stranger, D3DCREATE_HARDWARE_VERTEXPROCESSING, &other, &none),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(texture->Release(), 0u);  // the reset's default states let it go
  EXPECT_EQ(device->Release(), 0u);
  DestroyWindow(hwnd);

  ZwinSetOpenGLWindows(true);
  ZwinD3D8SetNullDevices(false);
  HWND drawn = Make("D3D8Drawn", 0x23);
  EXPECT_TRUE(ZwinIsOpenGLWindow(drawn));
  IDirect3DDevice8* gl = Device(d3d, drawn, &pp);
  ASSERT_TRUE(gl);
  EXPECT_EQ(ZwinD3D8ReadBackBuffer(gl, &pixels, &w, &h), D3D_OK);
  EXPECT_EQ(gl->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  DestroyWindow(drawn);
}

}  // namespace
}  // namespace d3d8test

// Frames on the OpenGL device: clears, viewports, presents (full screen
// with the picture's aspect, kept to the refresh rate), screenshots, lost
// devices and the vertex-program plug-in.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "GlFixture.h"

namespace d3d8test {
namespace {

using D3D8Frame = GlDeviceTest;

TEST_F(D3D8Frame, ClearFillsTheViewportOnlyWhateverTheWriteMasks) {
  Open(Windowed());
  PixelSetup();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
  D3DVIEWPORT8 viewport{16, 8, 32, 16, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF7F00, 0.0f, 0), D3D_OK);
  const std::vector<DWORD> pixels = Pixels();
  EXPECT_EQ(pixels[8 * kSize + 16], 0xFFFF7F00u);       // first pixel inside
  EXPECT_EQ(pixels[23 * kSize + 47], 0xFFFF7F00u);      // last pixel inside
  EXPECT_EQ(pixels[7 * kSize + 16], 0xFF0000FFu);       // above
  EXPECT_EQ(pixels[8 * kSize + 15], 0xFF0000FFu);       // left
  EXPECT_EQ(pixels[24 * kSize + 47], 0xFF0000FFu);      // below
  EXPECT_EQ(pixels[23 * kSize + 48], 0xFF0000FFu);      // right
  // The depth was cleared to 0 too: nothing passes LESSEQUAL at 0.5 there.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  viewport = {0, 0, kSize, kSize, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  Quad(0, 0, kSize, kSize, 0.5f, 0xFF00FF00);
  EXPECT_EQ(Pixel(20, 10), 0xFFFF7F00u);
  EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u);
  // Rectangles are clipped to the viewport.
  const D3DRECT rect{4, 4, 8, 8};
  viewport = {6, 0, 58, 64, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(Pixel(6, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(7, 7), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(8, 8), 0xFF00FF00u);
}

TEST_F(D3D8Frame, PixelCentresAreAtIntegerCoordinates) {
  Open(Windowed());
  PixelSetup();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // From -0.5 to 1.5 covers exactly pixels 0 and 1 in each direction.
  Quad(0, 0, 2, 2, 0.5f, 0xFFFFFFFF);
  const std::vector<DWORD> p = Pixels();
  EXPECT_EQ(p[0], 0xFFFFFFFFu);
  EXPECT_EQ(p[1 * kSize + 1], 0xFFFFFFFFu);
  EXPECT_EQ(p[2], 0xFF000000u);
  EXPECT_EQ(p[2 * kSize], 0xFF000000u);
  // Screen-space vertices follow the same rule.
  struct Rhw {
    float x, y, z, rhw;
    DWORD color;
  };
  const Rhw v[4] = {{9.5f, 9.5f, 0.5f, 1, 0xFF00FF00},
                    {11.5f, 9.5f, 0.5f, 1, 0xFF00FF00},
                    {9.5f, 11.5f, 0.5f, 1, 0xFF00FF00},
                    {11.5f, 11.5f, 0.5f, 1, 0xFF00FF00}};
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Rhw)), D3D_OK);
  const std::vector<DWORD> q = Pixels();
  EXPECT_EQ(q[10 * kSize + 10], 0xFF00FF00u);
  EXPECT_EQ(q[11 * kSize + 11], 0xFF00FF00u);
  EXPECT_EQ(q[9 * kSize + 9], 0xFF000000u);
  EXPECT_EQ(q[12 * kSize + 12], 0xFF000000u);
}

TEST_F(D3D8Frame, EdgesThroughPixelCentresCoverByTheTopLeftRule) {
  Open(Windowed());
  PixelSetup();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // Squares from (8, 8) to (16, 16) and (24, 8) to (32, 16): their left
  // and top edges pass through the centres of the pixels they cover, their
  // right and bottom edges through those of the pixels they do not.
  const ColorVertex v[4] = {{8, 8, 0.5f, 0xFFFFFFFF}, {16, 8, 0.5f, 0xFFFFFFFF},
                            {8, 16, 0.5f, 0xFFFFFFFF}, {16, 16, 0.5f, 0xFFFFFFFF}};
  device->SetVertexShader(kColorFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
  struct Rhw {
    float x, y, z, rhw;
    DWORD color;
  };
  const Rhw w[4] = {{24, 8, 0.5f, 1, 0xFF00FF00}, {32, 8, 0.5f, 1, 0xFF00FF00},
                    {24, 16, 0.5f, 1, 0xFF00FF00}, {32, 16, 0.5f, 1, 0xFF00FF00}};
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, w, sizeof(Rhw)), D3D_OK);
  const std::vector<DWORD> p = Pixels();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 36; ++x) {
      DWORD expected = 0xFF000000;
      if (y >= 8 && y < 16 && x >= 8 && x < 16) expected = 0xFFFFFFFF;
      if (y >= 8 && y < 16 && x >= 24 && x < 32) expected = 0xFF00FF00;
      EXPECT_EQ(p[y * kSize + x], expected) << "pixel " << x << ", " << y;
    }
  }
}

TEST_F(D3D8Frame, AScreenshotEqualsThePresentedFrameAtTheWindowsPlace) {
  Open(Windowed(), 100, 50);
  PixelSetup();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
  device->BeginScene();
  Quad(0, 0, 32, 16, 0.5f, 0xFFFF0000);
  Quad(40, 40, 64, 64, 0.5f, 0xFF00FF00);
  device->EndScene();
  const std::vector<DWORD> frame = Pixels();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // The next frame has started; the screenshot still shows the last one.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device->CreateImageSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  ASSERT_EQ(device->GetFrontBuffer(surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  auto at = [&](int px, int py) {
    DWORD v;
    std::memcpy(&v, static_cast<BYTE*>(locked.pBits) + py * locked.Pitch + px * 4, 4);
    return v;
  };
  int differences = 0;
  for (int row = 0; row < static_cast<int>(kSize); ++row)
    for (int column = 0; column < static_cast<int>(kSize); ++column)
      differences += at(x + column, y + row) != (frame[row * kSize + column] | 0xFF000000u);
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(at(x, y), 0xFFFF0000u);
  if (x > 0) {
    EXPECT_EQ(at(x - 1, y), 0xFF000000u);  // the desktop around it is black
  }
  EXPECT_EQ(at(x + kSize, y + kSize), 0xFF000000u);
  surface->UnlockRect();
  surface->Release();
}

TEST_F(D3D8Frame, TheLastFrameReadsWhatTheLastPresentShowed) {
  Open(Windowed());
  PixelSetup();
  std::vector<DWORD> last;
  UINT w = 0, h = 0;
  EXPECT_EQ(ZwinD3D8ReadLastFrame(device, &last, &w, &h), D3DERR_INVALIDCALL);  // nothing shown yet
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
  device->BeginScene();
  Quad(0, 0, 32, 16, 0.5f, 0xFFFF0000);
  device->EndScene();
  const std::vector<DWORD> frame = Pixels();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // A frame drawn and not presented does not count.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  ASSERT_EQ(ZwinD3D8ReadLastFrame(device, &last, &w, &h), D3D_OK);
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);
  EXPECT_EQ(last, frame);
  EXPECT_EQ(last[0], 0xFFFF0000u);
  EXPECT_EQ(ZwinD3D8ReadLastFrame(nullptr, &last, &w, &h), D3DERR_INVALIDCALL);
}

D3DPRESENT_PARAMETERS FullScreen(UINT width, UINT height) {
  D3DPRESENT_PARAMETERS pp = WindowedParameters();
  pp.Windowed = FALSE;
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_R5G6B5;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_FLIP;
  pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  return pp;
}

// What the window shows after a Present: its own framebuffer, read back
// (0xAARRGGBB, top row first).
std::vector<DWORD> WindowPixels(int width, int height) {
  using BindFramebuffer = void (*)(unsigned target, unsigned framebuffer);
  using ReadPixels = void (*)(int x, int y, int width, int height, unsigned format, unsigned type, void* pixels);
  auto bind = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
  auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
  std::vector<DWORD> rows(static_cast<size_t>(width) * height), pixels(rows.size());
  if (!bind || !read) return {};
  constexpr unsigned kReadFramebuffer = 0x8CA8, kBgra = 0x80E1, kUnsignedInt8888Rev = 0x8367;
  bind(kReadFramebuffer, 0);
  read(0, 0, width, height, kBgra, kUnsignedInt8888Rev, rows.data());
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * width], &rows[static_cast<size_t>(height - 1 - y) * width],
                static_cast<size_t>(width) * 4);
  return pixels;
}

// A copy of the whole desktop as GetFrontBuffer makes it.
struct DesktopCopy {
  UINT width = 0, height = 0;
  std::vector<DWORD> pixels;  // 0xAARRGGBB, top row first
  DWORD At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + static_cast<size_t>(x)); }
};
DesktopCopy CopyDesktop(IDirect3D8* d3d, IDirect3DDevice8* device) {
  DesktopCopy copy;
  D3DDISPLAYMODE desktop{};
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(d3d->GetAdapterDisplayMode(0, &desktop)) ||
      FAILED(device->CreateImageSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8, &surface)))
    return copy;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(device->GetFrontBuffer(surface)) && SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    copy.width = desktop.Width;
    copy.height = desktop.Height;
    copy.pixels.resize(static_cast<size_t>(desktop.Width) * desktop.Height);
    for (UINT y = 0; y < desktop.Height; ++y)
      std::memcpy(&copy.pixels[static_cast<size_t>(y) * desktop.Width],
                  static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, static_cast<size_t>(desktop.Width) * 4);
    surface->UnlockRect();
  }
  surface->Release();
  return copy;
}

// A full-screen back buffer is scaled to the window with its own aspect:
// 32 x 16 in a 64 x 64 window shows as 64 x 32 from row 16, black above
// and below; the viewport is the back buffer's.
TEST_F(D3D8Frame, AFullScreenBackBufferIsScaledToTheWindowWithItsAspect) {
  Open(FullScreen(32, 16));
  EXPECT_EQ(width, 32u);
  EXPECT_EQ(height, 16u);
  ZwinD3D8StateView state;
  ASSERT_TRUE(ZwinD3D8GetState(device, &state));
  EXPECT_EQ(state.viewport.Width, 32u);
  EXPECT_EQ(state.viewport.Height, 16u);
  PixelSetup();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  Quad(16, 0, 32, 16, 0.5f, 0xFFFFFF00);  // right half
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const DesktopCopy desktop = CopyDesktop(d3d, device);
  ASSERT_FALSE(desktop.pixels.empty());
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  EXPECT_EQ(desktop.At(x, y + 15), 0xFF000000u);
  EXPECT_EQ(desktop.At(x + 31, y + 16), 0xFF0000FFu);
  EXPECT_EQ(desktop.At(x + 32, y + 16), 0xFFFFFF00u);
  EXPECT_EQ(desktop.At(x + 63, y + 47), 0xFFFFFF00u);
  EXPECT_EQ(desktop.At(x + 63, y + 48), 0xFF000000u);
}

// The game's 800 x 600 in full screen on a 5:4 screen of 1280 x 1024 (the
// display's mode is not changed): the window shows the picture at 1280 x
// 960, centred, with black bands of 32 rows above and below, whatever
// colour mask the frame left; a copy of the desktop shows the same.
TEST_F(D3D8Frame, AFullScreenPictureOnAScreenOfAnotherShapeIsCentredBetweenBlackBands) {
  constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
  Open(FullScreen(800, 600), 0, 0, kScreenWidth, kScreenHeight);
  PixelSetup();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  device->BeginScene();
  Quad(400, 0, 800, 600, 0.5f, 0xFFFFFF00);  // right half
  device->EndScene();
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  const std::vector<DWORD> shown = WindowPixels(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(shown.empty());
  auto pixel = [&](int px, int py) { return shown[static_cast<size_t>(py) * kScreenWidth + px] | 0xFF000000u; };
  // The bands measured in columns across the screen: the picture's first
  // and last rows.
  for (const int column : {0, 320, 630, 650, 960, kScreenWidth - 1}) {
    SCOPED_TRACE(column);
    int first = -1, last = -1;
    for (int row = 0; row < kScreenHeight; ++row)
      if (pixel(column, row) != 0xFF000000u) {
        if (first < 0) first = row;
        last = row;
      }
    EXPECT_EQ(first, 32);
    EXPECT_EQ(last, 991);
  }
  int lit = 0;
  for (int row = 0; row < kScreenHeight; ++row)
    if (row < 32 || row >= 992)
      for (int column = 0; column < kScreenWidth; ++column) lit += pixel(column, row) != 0xFF000000u;
  EXPECT_EQ(lit, 0) << "band pixels that are not black";
  // The picture is scaled by 1.6 both ways: its halves meet at column 640.
  EXPECT_EQ(pixel(0, 32), 0xFF0000FFu);
  EXPECT_EQ(pixel(636, 500), 0xFF0000FFu);
  EXPECT_EQ(pixel(644, 500), 0xFFFFFF00u);
  EXPECT_EQ(pixel(kScreenWidth - 1, 991), 0xFFFFFF00u);

  // The desktop's copy, as far as the desktop reaches.
  const DesktopCopy desktop = CopyDesktop(d3d, device);
  ASSERT_GE(desktop.height, 40u);
  EXPECT_EQ(desktop.At(0, 31), 0xFF000000u);
  EXPECT_EQ(desktop.At(0, 32), 0xFF0000FFu);
  EXPECT_EQ(desktop.At(636, 39), 0xFF0000FFu);
  EXPECT_EQ(desktop.At(644, 39), 0xFFFFFF00u);
}

// With a swap interval of one (a window's COPY_VSYNC, full screen's
// INTERVAL_ONE) presents keep to the display: on a display that states
// 60 Hz, once the first presents have shown that the swap does not wait for
// the display (the offscreen driver's does not), they are held to 61 Hz,
// the fastest such a display may be. A lower bound only. The tests'
// environment turns the wait off (vblank_mode=0); a person's has no such
// setting.
TEST_F(D3D8Frame, PresentsKeepToTheDisplaysRefreshPeriod) {
  struct PersonsEnvironment {
    std::optional<std::string> kept;
    PersonsEnvironment() {
      if (const char* v = std::getenv("vblank_mode")) kept = v;
      unsetenv("vblank_mode");
      ZwinD3D8SetDisplayQuery({[](SDL_Window*) { return 0; }, [](int) { return 60; }});
    }
    ~PersonsEnvironment() {
      ZwinD3D8SetDisplayQuery({nullptr, nullptr});
      if (kept) setenv("vblank_mode", kept->c_str(), 1);
    }
  } environment;
  Open(Windowed());
  constexpr int kPresents = 6;
  const auto period = std::chrono::nanoseconds(1'000'000'000 / 61);
  for (const bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
    if (fullScreen) {
      D3DPRESENT_PARAMETERS pp = FullScreen(kSize, kSize);
      ASSERT_EQ(device->Reset(&pp), D3D_OK);
    }
    const auto start = std::chrono::steady_clock::now();
    // The first two presents show the pacer that the swap runs ahead (it
    // returns at once); from then on each waits out a period after the one
    // before.
    for (int i = 0; i <= kPresents + 2; ++i) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | static_cast<DWORD>(i), 1.0f, 0);
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, kPresents * period);
  }
}

// The presents keep to the rate of the display the window is on: read when
// the device is made, and again at a present after the window moved to
// another display (two displays of the test's own, 75 and 144 Hz).
TEST_F(D3D8Frame, PresentsFollowTheWindowToAnotherDisplaysRate) {
  static int s_display = 0;
  struct Displays {
    static int Of(SDL_Window*) { return s_display; }
    static int Rate(int display) { return display == 0 ? 75 : 144; }
  };
  std::optional<std::string> kept;
  if (const char* v = std::getenv("vblank_mode")) kept = v;
  unsetenv("vblank_mode");
  s_display = 0;
  ZwinD3D8SetDisplayQuery({&Displays::Of, &Displays::Rate});
  Open(Windowed());
  EXPECT_EQ(ZwinD3D8PresentRateHz(device), 75);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(ZwinD3D8PresentRateHz(device), 75) << "on the same display";
  s_display = 1;
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(ZwinD3D8PresentRateHz(device), 144) << "moved to the second display";
  ZwinD3D8SetDisplayQuery({nullptr, nullptr});
  if (kept) setenv("vblank_mode", kept->c_str(), 1);
  // IMMEDIATE is never paced.
  D3DPRESENT_PARAMETERS immediate = Windowed();
  immediate.SwapEffect = D3DSWAPEFFECT_DISCARD;
  immediate.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(device->Reset(&immediate), D3D_OK);
  EXPECT_EQ(ZwinD3D8PresentRateHz(device), 0);
}

TEST_F(D3D8Frame, ALostDeviceComesBackAfterReset) {
  Open(Windowed());
  PixelSetup();
  D3DVIEWPORT8 viewport{0, 0, 8, 8, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  ASSERT_EQ(ZwinD3D8LoseDevice(device, 1), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS pp = Windowed();
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, kSize);
  ZwinD3D8StateView state;
  ASSERT_TRUE(ZwinD3D8GetState(device, &state));
  EXPECT_EQ(state.viewport.Width, kSize);
  EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 1u);
  PixelSetup();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(Pixel(63, 63), 0xFF123456u);
  // Present inside a scene is refused.
  device->BeginScene();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  device->EndScene();
}

// A stand-in for the vs.1.x translator: the program passes the position
// through the clip-space fix-up and takes its colour from register v5.
HRESULT FakeTranslator(const DWORD* function, size_t count, std::string* program, std::string* error) {
  if (count != 2 || function[0] != 0xFFFE0101) {
    *error = "only the empty test function";
    return E_FAIL;
  }
  *program = "!!ARBvp1.0\nTEMP p;\n"
             "DP4 p.x, program.env[0], vertex.attrib[0];\nDP4 p.y, program.env[1], vertex.attrib[0];\n"
             "DP4 p.z, program.env[2], vertex.attrib[0];\nDP4 p.w, program.env[3], vertex.attrib[0];\n" +
             ZwinD3D8ArbPositionFixup("p") + "MOV result.color, vertex.attrib[5];\nEND\n";
  return S_OK;
}

DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

TEST_F(D3D8Frame, ShaderFunctionsDrawThroughTheInstalledTranslator) {
  Open(Windowed());
  PixelSetup();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // c0..c3: the pixel projection as rows of a column-vector matrix.
  const D3DMATRIX p = PixelProjection();
  std::vector<DWORD> declaration = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                    D3DVSD_CONST(0, 4)};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) declaration.push_back(Bits(p.m[column][row]));
  declaration.push_back(D3DVSD_END());
  const DWORD function[] = {0xFFFE0101, 0x0000FFFF};
  DWORD handle = 0;
  ZwinD3D8SetShaderTranslator(nullptr);
  EXPECT_EQ(device->CreateVertexShader(declaration.data(), function, &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_NE(ZwinD3D8LastShaderError().find("translator"), std::string::npos);
  ZwinD3D8SetShaderTranslator(&FakeTranslator);
  const DWORD other[] = {0xFFFE0100, 0x0000FFFF};
  EXPECT_EQ(device->CreateVertexShader(declaration.data(), other, &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(ZwinD3D8LastShaderError(), "only the empty test function");
  ASSERT_EQ(device->CreateVertexShader(declaration.data(), function, &handle, 0), D3D_OK);
  ASSERT_EQ(device->SetVertexShader(handle), D3D_OK);
  const ColorVertex v[4] = {{-0.5f, -0.5f, 0.5f, 0xFF3366CC},
                            {3.5f, -0.5f, 0.5f, 0xFF3366CC},
                            {-0.5f, 3.5f, 0.5f, 0xFF3366CC},
                            {3.5f, 3.5f, 0.5f, 0xFF3366CC}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
  const std::vector<DWORD> pixels = Pixels();
  EXPECT_EQ(pixels[0], 0xFF3366CCu);
  EXPECT_EQ(pixels[3 * kSize + 3], 0xFF3366CCu);
  EXPECT_EQ(pixels[4 * kSize + 4], 0xFF000000u);

  // Programmed and fixed-function draws in turn: the arrays one of them
  // enabled (and the device leaves enabled between draws) do not feed the
  // other.
  for (int i = 0; i < 4; ++i) {
    const float x = 8.0f * static_cast<float>(i + 1);
    if (i % 2 == 0) {
      Quad(8 * (i + 1), 0, 8 * (i + 1) + 4, 4, 0.5f, 0xFF00FF00);
      continue;
    }
    ASSERT_EQ(device->SetVertexShader(handle), D3D_OK);
    const ColorVertex w[4] = {{x - 0.5f, -0.5f, 0.5f, 0xFFCC6633},
                              {x + 3.5f, -0.5f, 0.5f, 0xFFCC6633},
                              {x - 0.5f, 3.5f, 0.5f, 0xFFCC6633},
                              {x + 3.5f, 3.5f, 0.5f, 0xFFCC6633}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, w, sizeof(ColorVertex)), D3D_OK);
  }
  const std::vector<DWORD> turns = Pixels();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const size_t x = 8 * static_cast<size_t>(i + 1);
    EXPECT_EQ(turns[kSize + x + 1], i % 2 == 0 ? 0xFF00FF00u : 0xFFCC6633u);
    EXPECT_EQ(turns[kSize + x + 5], 0xFF000000u);
  }
  EXPECT_EQ(turns[0], 0xFF3366CCu);
  ZwinD3D8SetShaderTranslator(nullptr);
}

}  // namespace
}  // namespace d3d8test

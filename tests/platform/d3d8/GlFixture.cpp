/*
 * Runs a Direct3D 8 device on an SDL OpenGL window for the tests, and gives them helpers to draw
 * in pixel coordinates and read the back buffer. SetUp starts SDL video and installs a resolver
 * that maps window handles to the SDL window in g_window, which Open sets before CreateDevice.
 * PixelSetup makes vertex coordinates into pixel coordinates for Quad and TexturedQuad, and Pixels
 * and Pixel read the result back. TearDown releases the device before the Direct3D object and
 * expects each count to reach zero, then uninstalls the resolver and destroys the window.
 */
#include "GlFixture.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "win/zwin_user.h"

namespace d3d8test {

namespace {
SDL_Window* g_window = nullptr;
// The handle is ignored, so every HWND resolves to the current window. It returns null before Open
// or after TearDown.
SDL_Window* Resolve(HWND) { return g_window; }
}  // namespace

void GlDeviceTest::SetUp() {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ZwinD3D8SetWindowResolver(&Resolve);
}

void GlDeviceTest::TearDown() {
  if (device) {
    EXPECT_EQ(device->Release(), 0u);
  }
  if (d3d) {
    EXPECT_EQ(d3d->Release(), 0u);
  }
  ZwinD3D8SetWindowResolver(nullptr);
  if (window) {
    // Mesa's memory kept until exit stays with a library that is loaded.
    ZwinKeepGlLibrariesLoaded();
    SDL_DestroyWindow(window);
  }
  g_window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The value only has to be non-null, because Resolve never looks at it.
HWND GlDeviceTest::Window() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0xD3D8)); }

D3DPRESENT_PARAMETERS WindowedParameters() {
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;  // alpha is read back
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  return pp;
}

void GlDeviceTest::Open(const D3DPRESENT_PARAMETERS& parameters, int windowX, int windowY, int windowWidth,
                        int windowHeight) {
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  window = SDL_CreateWindow("d3d8", windowX, windowY, windowWidth, windowHeight, SDL_WINDOW_OPENGL);
  // A failed ASSERT returns from Open only, not from the calling test.
  ASSERT_TRUE(window) << SDL_GetError();
  // This must be set before CreateDevice, which reaches the window through Resolve.
  g_window = window;
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
  // CreateDevice writes the back buffer size into pp, so a copy keeps the caller's parameters
  // const.
  D3DPRESENT_PARAMETERS pp = parameters;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
            D3D_OK);
  width = pp.BackBufferWidth;
  height = pp.BackBufferHeight;
}

D3DMATRIX GlDeviceTest::PixelProjection() const {
  D3DMATRIX m{};
  // For a width of 64, x = 0 maps to -1 and x = 64 maps to 1. The y axis is flipped, so y = 0 maps
  // to 1 and y = 64 maps to -1.
  m._11 = 2.0f / static_cast<float>(width);
  m._22 = -2.0f / static_cast<float>(height);
  m._33 = 1.0f;
  m._41 = -1.0f;
  m._42 = 1.0f;
  m._44 = 1.0f;
  return m;
}

void GlDeviceTest::PixelSetup() {
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  const D3DMATRIX projection = PixelProjection();
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void GlDeviceTest::Quad(int x0, int y0, int x1, int y1, float z, DWORD color) {
  // Shifting by half a pixel puts the edges between pixel centres. Quad(0, 0, 2, 2) spans -0.5 to
  // 1.5 and covers only pixels 0 and 1.
  const float l = x0 - 0.5f, t = y0 - 0.5f, r = x1 - 0.5f, b = y1 - 0.5f;
  const ColorVertex v[4] = {{l, t, z, color}, {r, t, z, color}, {l, b, z, color}, {r, b, z, color}};
  device->SetVertexShader(kColorFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
}

void GlDeviceTest::TexturedQuad(int x0, int y0, int x1, int y1, DWORD color) {
  const float l = x0 - 0.5f, t = y0 - 0.5f, r = x1 - 0.5f, b = y1 - 0.5f;
  const TexVertex v[4] = {{l, t, 0, color, 0, 0}, {r, t, 0, color, 1, 0}, {l, b, 0, color, 0, 1},
                          {r, b, 0, color, 1, 1}};
  device->SetVertexShader(kTexFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
}

std::vector<DWORD> GlDeviceTest::Pixels() {
  std::vector<DWORD> pixels;
  UINT w = 0, h = 0;
  // These are EXPECTs, so a mismatch is recorded but the pixels are still returned.
  EXPECT_EQ(ZwinD3D8ReadBackBuffer(device, &pixels, &w, &h), D3D_OK);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  return pixels;
}

// Rows are laid out one after another: with a width of 64, pixel (3, 2) is element 131. at()
// throws when the index is out of range.
DWORD GlDeviceTest::Pixel(int x, int y) { return Pixels().at(static_cast<size_t>(y) * width + static_cast<size_t>(x)); }

testing::AssertionResult Near(DWORD actual, DWORD expected, int tolerance) {
  // Each of the four bytes is checked separately. For example, 0xFF102030 against 0xFF10201F
  // differs by 1 in the low byte, which passes the default tolerance of 2.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof(text), "0x%08x, expected 0x%08x", actual, expected);
      return testing::AssertionFailure() << text;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace d3d8test

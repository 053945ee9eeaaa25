// A device on a real OpenGL context: an SDL window under the offscreen
// driver stands for the window handle. Helpers draw in pixel coordinates:
// with PixelProjection, vertex (x, y, z) lands on Direct3D screen position
// (x, y), so pixel (i, j) has its centre at (i, j).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "win/zwin_d3d8.h"

struct SDL_Window;

namespace d3d8test {

constexpr UINT kSize = 64;

struct ColorVertex {
  float x, y, z;
  DWORD color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct TexVertex {
  float x, y, z;
  DWORD color;
  float u, v;
};
constexpr DWORD kTexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Windowed presentation with a 16-bit depth buffer, as the renderer asks.
D3DPRESENT_PARAMETERS WindowedParameters();

class GlDeviceTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the window (at x, y on the desktop, kSize x kSize unless told)
  // and the device.
  void Open(const D3DPRESENT_PARAMETERS& parameters, int windowX = 0, int windowY = 0, int windowWidth = kSize,
            int windowHeight = kSize);
  static D3DPRESENT_PARAMETERS Windowed() { return WindowedParameters(); }
  HWND Window() const;

  // Identity view and world, pixel projection, no lighting, no culling.
  void PixelSetup();
  D3DMATRIX PixelProjection() const;
  // A quad covering pixels [x0, x1) x [y0, y1) at depth z.
  void Quad(int x0, int y0, int x1, int y1, float z, DWORD color);
  void TexturedQuad(int x0, int y0, int x1, int y1, DWORD color);

  std::vector<DWORD> Pixels();
  DWORD Pixel(int x, int y);

  SDL_Window* window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  UINT width = kSize;
  UINT height = kSize;
};

// Channels within `tolerance`.
testing::AssertionResult Near(DWORD actual, DWORD expected, int tolerance = 2);

}  // namespace d3d8test

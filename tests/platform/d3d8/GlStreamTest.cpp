// Draws from user memory go through a ring buffer of a few MiB. Frames of
// draws large enough to wrap the ring (twice, within one frame) and draws
// larger than the ring must show every draw's own pixels: data of a draw
// still to be read is never overwritten. Both ways of filling the ring are
// run: mapped for good (buffer storage) and mapped per draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GlDevice.h"
#include "GlFixture.h"

namespace d3d8test {
namespace {

struct Rhw {
  float x, y, z, rhw;
  DWORD color;
};
constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr int kCell = 8;
constexpr int kCells = static_cast<int>(kSize) / kCell;  // per row

DWORD CellColor(int cell, int frame) {
  return 0xFF000000u | static_cast<DWORD>((cell * 40 + frame * 7) % 256) << 16 |
         static_cast<DWORD>((cell * 13 + 50) % 256) << 8 | static_cast<DWORD>((255 - cell * 3 - frame) % 256);
}

// A triangle list: the cell's two triangles after `padding` degenerate ones
// (three vertices on one point, which draw nothing).
std::vector<Rhw> CellTriangles(int cell, DWORD color, size_t padding) {
  std::vector<Rhw> v(padding * 3, Rhw{1.0f, 1.0f, 0.5f, 1.0f, 0xFFFF00FF});
  const float x = static_cast<float>(cell % kCells * kCell) - 0.5f, y = static_cast<float>(cell / kCells * kCell) - 0.5f;
  const float r = x + kCell, b = y + kCell;
  for (Rhw corner : {Rhw{x, y, 0.5f, 1, color}, Rhw{r, y, 0.5f, 1, color}, Rhw{x, b, 0.5f, 1, color},
                     Rhw{r, y, 0.5f, 1, color}, Rhw{r, b, 0.5f, 1, color}, Rhw{x, b, 0.5f, 1, color}})
    v.push_back(corner);
  return v;
}

class D3D8Stream : public GlDeviceTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    zwin_d3d8::GlDevice::s_useBufferStorage = GetParam();
    Open(Windowed());
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetVertexShader(kRhwFvf);
  }
  void TearDown() override {
    GlDeviceTest::TearDown();
    zwin_d3d8::GlDevice::s_useBufferStorage = true;
  }

  // Draws every cell, alternating plain and indexed draws, each carrying
  // `padding` degenerate triangles; checks every cell's pixels.
  void DrawFrame(int frame, size_t padding) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    for (int cell = 0; cell < kCells * kCells; ++cell) {
      const std::vector<Rhw> v = CellTriangles(cell, CellColor(cell, frame), padding);
      const UINT triangles = static_cast<UINT>(v.size() / 3);
      if (cell % 2 == 0) {
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, v.data(), sizeof(Rhw)), D3D_OK);
      } else {
        // Indices of the cell's six vertices only; the range the draw names
        // starts part-way into the padding, so its first vertex is not 0.
        const UINT last = static_cast<UINT>(v.size()), first = std::min(last / 2, last - 6);
        std::vector<WORD> indices;
        for (UINT i = last - 6; i < last; ++i) indices.push_back(static_cast<WORD>(i));
        ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, first, last - first, 2, indices.data(),
                                                 D3DFMT_INDEX16, v.data(), sizeof(Rhw)),
                  D3D_OK);
      }
    }
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<DWORD> pixels = Pixels();
    for (int cell = 0; cell < kCells * kCells; ++cell) {
      const int x = cell % kCells * kCell, y = cell / kCells * kCell;
      for (auto [dx, dy] : {std::pair{0, 0}, std::pair{kCell - 1, 0}, std::pair{3, 4}, std::pair{kCell - 1, kCell - 1}})
        ASSERT_EQ(pixels[static_cast<size_t>(y + dy) * kSize + static_cast<size_t>(x + dx)], CellColor(cell, frame))
            << "frame " << frame << " cell " << cell;
    }
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
};

TEST_P(D3D8Stream, FramesThatWrapTheRingShowEveryDraw) {
  // 64 draws of about 150 KiB: the ring of 4 MiB wraps twice a frame, at a
  // different place in each frame; small frames in between.
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_NO_FATAL_FAILURE(DrawFrame(frame, 2500 + static_cast<size_t>(frame) * 311));
    ASSERT_NO_FATAL_FAILURE(DrawFrame(frame + 100, static_cast<size_t>(frame)));
  }
}

TEST_P(D3D8Stream, ADrawLargerThanTheRingAndTheDrawsAfterIt) {
  // 5 MiB of padding in one draw, then frames of ordinary ones.
  std::vector<Rhw> big = CellTriangles(0, 0xFF12AB34, 90000);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(big.size() / 3), big.data(), sizeof(Rhw)),
            D3D_OK);
  EXPECT_EQ(Pixel(3, 3), 0xFF12AB34u);
  EXPECT_EQ(Pixel(kCell + 3, 3), 0xFF000000u);
  for (int frame = 0; frame < 3; ++frame) ASSERT_NO_FATAL_FAILURE(DrawFrame(frame, 4000));
}

INSTANTIATE_TEST_SUITE_P(Rings, D3D8Stream, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "MappedForGood" : "MappedPerDraw");
                         });

}  // namespace
}  // namespace d3d8test

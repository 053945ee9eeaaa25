// Screen text and sprites on OpenGL with a font made from a generated
// image of 16 x 16 cells of 8 x 8 texels, in which only the cells of "A"
// and "C" are opaque (red and green): a string lights exactly the pixels of
// its glyphs' squares, and a sprite set draws its frames at their
// positions and sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "ZImage.h"
#include "ZRenderGlSupport.h"
#include "ZScreenText.h"
#include "ZSpriteSet.h"
#include "ZuvCreateTexFont.h"

namespace rendertest {
namespace {

constexpr uint32_t kCell = 8;

class GlTextTest : public GlFrameTest {
 protected:
  void SetUp() override {
    GlFrameTest::SetUp();
    ZImage* image = g.Hold(TwoGlyphFontImage(kCell));
    ASSERT_NE(image, nullptr);
    font = ZuvCreateTexFontFromImage(image, 16, 16);
    ASSERT_TRUE(font);
    // One texel per pixel at size 8, sampled as it is.
    auto* map = static_cast<ZTextureMap*>(font->m_TextureStages[0]);
    map->SetMagFilter(kFilterModeNearest);
    map->SetMinFilter(kFilterModeNearest);
  }
  void TearDown() override {
    font.Release();
    GlFrameTest::TearDown();
  }

  // Every pixel's colour without alpha.
  std::vector<DWORD> Pixels() {
    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    EXPECT_EQ(ZwinD3D8ReadBackBuffer(renderer.screen->GetDevice(), &pixels, &w, &h), S_OK);
    for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
  }

  ZuvPtr<ZTexFont> font;
};

TEST_F(GlTextTest, AStringLightsExactlyItsGlyphsSquares) {
  auto* text = g.Add<ZScreenText>();
  text->Print(ZString("A C"), ZVector2(8, 8), 8, ZColor4f(1, 1, 1, 1));
  text->Print(ZString("C"), ZVector2(40, 30), 16, ZColor4f(1, 1, 1, 1));
  overlay = g.Shape(font.Get(), text);
  Frame(Root({}));
  const std::vector<DWORD> pixels = Pixels();
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      DWORD expected = 0;
      if (y >= 8 && y < 16 && x >= 8 && x < 16) expected = kRed & 0xFFFFFF;
      if (y >= 8 && y < 16 && x >= 24 && x < 32) expected = kGreen & 0xFFFFFF;
      if (y >= 30 && y < 46 && x >= 40 && x < 56) expected = kGreen & 0xFFFFFF;
      EXPECT_EQ(pixels[y * kSize + x], expected) << "pixel " << x << ", " << y;
    }
  }
}

TEST_F(GlTextTest, SpritesDrawTheirFramesAtTheirPositionsAndSizes) {
  auto* sprites = g.Add<ZSpriteSet>();
  Fill(sprites->m_FrameNumber, {uint8_t{'A'}, uint8_t{'C'}, uint8_t{'A'}});
  // Frames are 8 texels a side: Size 0.05 makes them 0.4 wide, 2 x 0.05 0.8
  // high (the camera shows -1 to 1 on 64 pixels).
  Fill(sprites->m_Position, {ZVector3(-0.5f, 0.5f, -2.5f), ZVector3(0.5f, -0.5f, -2.5f),
                             ZVector3(0, 0, -2.5f)});
  Fill(sprites->m_Size, {ZVector2(0.05f, 0.1f)});
  Fill(sprites->m_Enable, {uint8_t{1}, uint8_t{1}, uint8_t{0}});
  overlay = g.Shape(font.Get(), sprites);
  Frame(Root({}));
  struct Probe {
    float x, y;
    DWORD color;
  };
  const Probe kProbes[] = {
      {-0.5f, 0.5f, kRed},    {-0.35f, 0.85f, kRed},  {-0.25f, 0.5f, 0},  {-0.5f, 0.05f, 0},
      {0.5f, -0.5f, kGreen},  {0.65f, -0.15f, kGreen}, {0.75f, -0.5f, 0},  {0.5f, -0.95f, 0},
      {0, 0, 0},  // disabled
  };
  const std::vector<DWORD> pixels = Pixels();
  for (const Probe& p : kProbes) {
    const int x = static_cast<int>((p.x + 1) * kSize / 2);
    const int y = static_cast<int>((1 - p.y) * kSize / 2);
    EXPECT_EQ(pixels[y * kSize + x], p.color & 0xFFFFFF) << p.x << ", " << p.y;
  }
}

}  // namespace
}  // namespace rendertest

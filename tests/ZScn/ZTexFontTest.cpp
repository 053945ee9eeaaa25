// Texture fonts made from a grid image: the texture map, the four
// attributes and the cell of every character code.
#include <gtest/gtest.h>

#include "ZAttribute.h"
#include "ZImage.h"
#include "ZScnResourceManagerDouble.h"
#include "ZScnTestSupport.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZuvCreateTexFont.h"

namespace {

Held<ZTexFont> Hold(ZTexFont* font) { return Held<ZTexFont>(font); }

}  // namespace

TEST(ZTexFont, FromImageHasOneBlendingTextureMapAndFourDirtyAttributes) {
  Held<ZImage> image = Make<ZImage>();
  ZTexFont* raw = ZuvCreateTexFontFromImage(image, 16, 16);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->GetRefCount(), 0u);  // the caller takes the first reference
  Held<ZTexFont> font = Hold(raw);

  ASSERT_EQ(font->m_TextureStages.GetCount(), 1u);
  ZTextureStage* stage = font->m_TextureStages[0];
  ASSERT_EQ(stage->GetClass(), &ZOglTextureMap::c_class);
  auto* map = static_cast<ZOglTextureMap*>(stage);
  EXPECT_EQ(map->GetRefCount(), 1u);
  EXPECT_EQ(map->GetTexture(), image.Get());
  EXPECT_EQ(image->GetRefCount(), 2u);
  EXPECT_TRUE(map->GetEnable());
  EXPECT_EQ(map->GetBlend(), kOglBlendBlend);
  EXPECT_EQ(map->GetMinFilter(), kFilterModeLinear);  // the rest as created

  ASSERT_EQ(font->m_Attributes.GetCount(), 4u);
  const ZContainerClass* order[] = {&ZDepthTest::c_class, &ZLightingEnable::c_class,
                                    &ZAlphaTest::c_class, &ZBlendModeGL::c_class};
  for (uint32_t i = 0; i < 4; ++i) {
    ZAttribute* attribute = font->m_Attributes[i];
    EXPECT_EQ(attribute->GetClass(), order[i]) << i;
    EXPECT_TRUE(attribute->IsDirty()) << i;
    EXPECT_EQ(attribute->GetRefCount(), 1u) << i;
  }
  auto* depth = static_cast<ZDepthTest*>(font->m_Attributes[0]);
  EXPECT_FALSE(depth->GetEnable());
  EXPECT_EQ(depth->GetCompareFunction(), kCompareFunctionLessEqual);
  EXPECT_FALSE(static_cast<ZLightingEnable*>(font->m_Attributes[1])->GetEnable());
  auto* alpha = static_cast<ZAlphaTest*>(font->m_Attributes[2]);
  EXPECT_TRUE(alpha->GetEnable());
  EXPECT_EQ(alpha->GetCompareFunction(), kCompareFunctionGreaterEqual);
  EXPECT_EQ(alpha->GetRefValue(), 0.1f);
  auto* blend = static_cast<ZBlendModeGL*>(font->m_Attributes[3]);
  EXPECT_EQ(blend->GetSourceFactor(), kBlendFactorSrcAlpha);
  EXPECT_EQ(blend->GetDestFactor(), kBlendFactorOneMinusSrcAlpha);

  font.Release();
  EXPECT_EQ(image->GetRefCount(), 1u);  // the map let its image go with the font
}

// Cells: code k in column k mod columns, row k div columns counted from
// the top (v near 1); entries past the grid stay zero.
TEST(ZTexFont, CellsRunRowByRowFromTheTop) {
  struct Case {
    uint32_t columns, rows, code;
    float u, v;
  };
  const Case cases[] = {
      {16, 16, 0, 0.0f, 15.0f / 16},    {16, 16, 17, 1.0f / 16, 14.0f / 16},
      {16, 16, 255, 15.0f / 16, 0.0f},  {16, 8, 0, 0.0f, 7.0f / 8},
      {16, 8, 127, 15.0f / 16, 0.0f},   {4, 2, 5, 0.25f, 0.0f},
      // Grids whose cell sizes are not exact in binary keep every column
      // and row: the last cell of a 10 x 10 grid is on the bottom row.
      {10, 10, 9, 0.9f, 0.9f},          {10, 10, 99, 0.9f, 0.0f},
      {10, 10, 10, 0.0f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows << " code " << c.code);
    Held<ZTexFont> font = Hold(ZuvCreateTexFontFromImage(nullptr, c.columns, c.rows));
    ASSERT_NE(font.Get(), nullptr);
    ASSERT_EQ(font->m_CharCoords.GetCount(), 256u);
    ASSERT_EQ(font->m_CharSizes.GetCount(), 256u);
    EXPECT_NEAR(font->m_CharCoords[c.code].x, c.u, 1e-6f);
    EXPECT_NEAR(font->m_CharCoords[c.code].y, c.v, 1e-6f);
    EXPECT_EQ(font->m_CharSizes[c.code].x, 1.0f / static_cast<float>(c.columns));
    EXPECT_EQ(font->m_CharSizes[c.code].y, 1.0f / static_cast<float>(c.rows));
    const uint32_t cells = c.columns * c.rows;
    if (cells < 256) {
      EXPECT_EQ(font->m_CharSizes[cells].x, 0.0f);
      EXPECT_EQ(font->m_CharSizes[255].y, 0.0f);
      EXPECT_EQ(font->m_CharCoords[255].y, 0.0f);
    }
  }
}

// Power-of-two grids give the exact corners, bit for bit.
TEST(ZTexFont, PowerOfTwoGridIsExact) {
  Held<ZTexFont> font = Hold(ZuvCreateTexFontFromImage(nullptr, 16, 16));
  for (uint32_t k = 0; k < 256; ++k) {
    ASSERT_EQ(font->m_CharCoords[k].x, static_cast<float>(k % 16) / 16) << k;
    ASSERT_EQ(font->m_CharCoords[k].y, static_cast<float>(15 - k / 16) / 16) << k;
  }
}

// Grids the font cannot hold: no cells at all is refused, more than 256
// describe only the first 256 without writing past the arrays.
TEST(ZTexFont, RefusesEmptyGridsAndStopsAt256Cells) {
  EXPECT_EQ(ZuvCreateTexFontFromImage(nullptr, 0, 16), nullptr);
  EXPECT_EQ(ZuvCreateTexFontFromImage(nullptr, 16, 0), nullptr);
  Held<ZTexFont> font = Hold(ZuvCreateTexFontFromImage(nullptr, 32, 32));
  ASSERT_NE(font.Get(), nullptr);
  ASSERT_EQ(font->m_CharCoords.GetCount(), 256u);
  EXPECT_EQ(font->m_CharCoords[255].x, 31.0f / 32);
  EXPECT_EQ(font->m_CharCoords[255].y, 24.0f / 32);
}

using ZTexFontByName = WithResourceManager;

TEST_F(ZTexFontByName, LoadsTheImageThroughTheResourceManager) {
  Held<ZImage> image = Make<ZImage>();
  m_resources.Put("font.tga", image);
  Held<ZTexFont> font = Hold(ZuvCreateTexFont("font.tga", 16, 16));
  ASSERT_NE(font.Get(), nullptr);
  EXPECT_EQ(m_resources.m_asked, std::vector<std::string>{"font.tga"});
  auto* map = static_cast<ZOglTextureMap*>(font->m_TextureStages[0]);
  EXPECT_EQ(map->GetTexture(), image.Get());
  // The test, the double and the map: the loader's own reference is gone.
  EXPECT_EQ(image->GetRefCount(), 3u);
}

TEST_F(ZTexFontByName, ReturnsNullWhenTheImageDoesNotLoad) {
  EXPECT_EQ(ZuvCreateTexFont("missing.tga", 16, 16), nullptr);
  EXPECT_EQ(m_resources.m_asked, std::vector<std::string>{"missing.tga"});
}

// Images, palettes and texture stages: the pixel formats and the layout of
// mip levels they give, image numbers, archive round trips, and the
// references texture stages hold on their images.
#include <gtest/gtest.h>

#include <vector>

#include "ZImage.h"
#include "ZScnTestSupport.h"
#include "ZTextureStage.h"

namespace {

// Row i must describe format i, so the table order follows the enum. Each info entry lists bits
// per pixel, tile width and tile height.
TEST(ZImageFormats, EachFormatHasItsBitsAndTile) {
  struct Row {
    ImageFormat format;
    ZImageFormatInfo info;
  };
  const Row rows[] = {
      {kImageFormat_R8G8B8, {24, 1, 1}},    {kImageFormat_A8R8G8B8, {32, 1, 1}},
      {kImageFormat_X8R8G8B8, {32, 1, 1}},  {kImageFormat_X1R5G5B5, {16, 1, 1}},
      {kImageFormat_A1R5G5B5, {16, 1, 1}},  {kImageFormat_R5G6B5, {16, 1, 1}},
      {kImageFormat_A8, {8, 1, 1}},         {kImageFormat_P8, {8, 1, 1}},
      {kImageFormat_P4, {4, 1, 1}},         {kImageFormat_NgcRGBA8, {32, 4, 4}},
      {kImageFormat_NgcRGB5A3, {16, 4, 4}}, {kImageFormat_NgcR5G6B5, {16, 4, 4}},
      {kImageFormat_NgcIA8, {16, 4, 4}},    {kImageFormat_NgcIA4, {8, 8, 4}},
      {kImageFormat_NgcI8, {8, 8, 4}},      {kImageFormat_NgcI4, {4, 8, 8}},
      {kImageFormat_NgcCI12A4, {16, 4, 4}}, {kImageFormat_NgcCI8, {8, 8, 4}},
      {kImageFormat_NgcCI4, {4, 8, 8}},
  };
  // The table holds exactly one row per format.
  ASSERT_EQ(std::size(rows), size_t{kImageFormat_Count});
  for (uint32_t i = 0; i < kImageFormat_Count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].format, i);
    const ZImageFormatInfo* info = ZuvGetImageFormatInfo(i);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->bitsPerPixel, rows[i].info.bitsPerPixel);
    EXPECT_EQ(info->tileWidth, rows[i].info.tileWidth);
    EXPECT_EQ(info->tileHeight, rows[i].info.tileHeight);
  }
  // Any value from kImageFormat_Count upward has no info.
  EXPECT_EQ(ZuvGetImageFormatInfo(kImageFormat_Count), nullptr);
  EXPECT_EQ(ZuvGetImageFormatInfo(0xFFFFFFFF), nullptr);
  uint32_t stride = 1, rowCount = 1;
  // For an unknown format the layout call returns false and leaves its outputs unwritten, so the
  // stride keeps its 1.
  EXPECT_FALSE(ZuvGetImageLevelLayout(kImageFormat_Count, 4, 4, 0, &stride, &rowCount));
  EXPECT_EQ(stride, 1u);
}

// Strides, offsets and the size of Data for each mip level: packed rows,
// tiles rounded up, 4-bit rows in whole bytes, levels that stop at 1 x 1.
TEST(ZImageFormats, InitializeLaysOutEveryMipLevel) {
  struct Row {
    ImageFormat format;
    uint16_t width, height, levels;
    std::vector<uint32_t> strides, offsets;
    uint32_t size;
  };
  // Worked R8G8B8 5 x 3 case: the levels are 5 x 3, 2 x 1 and 1 x 1, giving strides 15, 6 and 3
  // and offsets 0, 45 and 51, for a total of 54. Tiled formats round up to whole tiles: NgcI4 3 x
  // 3 becomes one 8 x 8 tile with 4-byte rows, 32 bytes in all, and a 1 x 1 NgcCI12A4 level still
  // takes a full 32-byte tile.
  const Row rows[] = {
      {kImageFormat_R8G8B8, 5, 3, 3, {15, 6, 3}, {0, 45, 51}, 54},
      {kImageFormat_NgcRGBA8, 5, 3, 1, {32}, {0}, 128},
      {kImageFormat_A8R8G8B8, 4, 4, 3, {16, 8, 4}, {0, 64, 80}, 84},
      {kImageFormat_R5G6B5, 3, 1, 2, {6, 2}, {0, 6}, 8},
      {kImageFormat_A8, 1, 1, 3, {1, 1, 1}, {0, 1, 2}, 3},
      {kImageFormat_P4, 5, 2, 1, {3}, {0}, 6},
      {kImageFormat_NgcI4, 3, 3, 1, {4}, {0}, 32},
      {kImageFormat_NgcIA4, 9, 1, 1, {16}, {0}, 64},
      {kImageFormat_NgcCI12A4, 2, 2, 2, {8, 8}, {0, 32}, 64},
      {kImageFormat_X8R8G8B8, 0, 0, 0, {}, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.format << " " << row.width << "x" << row.height);
    Held<ZImage> image = Make<ZImage>();
    image->SetFormat(row.format);
    image->SetWidth(row.width);
    image->SetHeight(row.height);
    image->SetMipLevels(row.levels);
    ASSERT_EQ(image->Initialize(), S_OK);
    EXPECT_EQ(std::vector<uint32_t>(image->m_Strides.begin(), image->m_Strides.end()),
              row.strides);
    EXPECT_EQ(std::vector<uint32_t>(image->m_Offsets.begin(), image->m_Offsets.end()),
              row.offsets);
    EXPECT_EQ(image->m_Data.GetCount(), row.size);
  }
}

// An unknown format, or a picture whose bytes do not fit one array, leaves
// the image as it was.
TEST(ZImageFormats, InitializeRefusesWhatItCannotLayOut) {
  Held<ZImage> image = Make<ZImage>();
  image->SetWidth(2);
  image->SetHeight(2);
  // The default image lays out a 2-texel row with a stride of 6.
  ASSERT_EQ(image->Initialize(), S_OK);
  // Data is grown to 12 bytes and byte 11 marked, so any rewrite by the failed calls below would
  // show.
  image->m_Data.Edit(12)[11] = 0x5A;
  image->SetFormat(static_cast<ImageFormat>(kImageFormat_Count));
  EXPECT_EQ(image->Initialize(), E_INVALIDARG);
  image->SetFormat(kImageFormat_A8R8G8B8);
  // 65535 * 65535 * 4 bytes is about 1.7e10, which does not fit a 32-bit count.
  image->SetWidth(65535);
  image->SetHeight(65535);
  EXPECT_EQ(image->Initialize(), E_INVALIDARG);
  EXPECT_EQ(image->m_Strides.GetCount(), 1u);
  EXPECT_EQ(image->m_Strides[0], 6u);
  ASSERT_EQ(image->m_Data.GetCount(), 12u);
  EXPECT_EQ(image->m_Data[11], 0x5A);
}

TEST(ZImages, ImagesTakeConsecutiveNumbersAndAReadImageANewOne) {
  Held<ZImage> first = Make<ZImage>();
  Held<ZImage> second = Make<ZImage>();
  // The cast lets the check hold even when the 16-bit image number wraps.
  EXPECT_EQ(static_cast<uint16_t>(first->GetImageNumber() + 1), second->GetImageNumber());
  uint16_t next = ZImage::PeekNextImageNumber();
  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(second), &hr);
  ASSERT_EQ(hr, S_OK);
  // A loaded image takes the next free number rather than the saved one.
  EXPECT_EQ(static_cast<ZImage*>(loaded.Get())->GetImageNumber(), next);
}

TEST(ZImages, AnImageWithItsPaletteRoundTrips) {
  Held<ZImage> image = Make<ZImage>();
  Held<ZPalette> palette = Make<ZPalette>();
  palette->SetIndexSize(8);
  palette->SetFormat(kPaletteFormat_R8G8B8X8);
  for (uint8_t byte : {10, 20, 30, 255}) palette->m_Data.Append(byte);
  image->SetName(ZString("paletted.tga"));
  image->SetFormat(kImageFormat_P8);
  image->SetWidth(3);
  image->SetHeight(2);
  image->SetPalette(palette);
  image->SetTransparencyMode(2);
  image->SetFlags(static_cast<uint16_t>(image->GetFlags() | 0x100));
  ASSERT_EQ(image->Initialize(), S_OK);
  for (uint32_t i = 0; i < 6; ++i) image->m_Data.EditInPlace()[i] = static_cast<uint8_t>(i);

  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(image), &hr);
  ASSERT_EQ(hr, S_OK);
  auto* copy = static_cast<ZImage*>(loaded.Get());
  EXPECT_STREQ(copy->GetName(), "paletted.tga");
  EXPECT_EQ(copy->GetTransparencyMode(), 2u);
  // After loading, the flags read 0x104, and this is checked here rather than through a field
  // comparison.
  EXPECT_EQ(copy->GetFlags(), 0x104);
  for (const char* name : {"Width", "Height", "MipLevels", "Format", "Strides", "Offsets", "Data"})
    EXPECT_TRUE(FieldOf(image, name)->Compare(image, copy)) << name;
  ASSERT_NE(copy->GetPalette(), nullptr);
  EXPECT_EQ(copy->GetPalette()->GetIndexSize(), 8);
  EXPECT_EQ(copy->GetPalette()->GetFormat(), kPaletteFormat_R8G8B8X8);
  EXPECT_TRUE(FieldOf(palette, "Data")->Compare(palette, copy->GetPalette()));
}

TEST(ZTextureStages, TextureMapsHoldTheirImagesAndCubeMapsAreNoTextureMaps) {
  Held<ZImage> image = Make<ZImage>();
  {
    Held<ZTextureMap> map = Make<ZTextureMap>();
    map->SetTexture(image);
    // Setting the same image twice keeps one reference, so the count is the test's own plus the
    // map's, which makes 2.
    map->SetTexture(image);
    EXPECT_EQ(image->GetRefCount(), 2);
    Held<ZCubeTextureMap> cube = Make<ZCubeTextureMap>();
    cube->SetRight(image);
    // The right and back faces each hold their own reference, which brings the count to 4.
    cube->SetBack(image);
    EXPECT_EQ(image->GetRefCount(), 4);
    EXPECT_FALSE(cube->GetClass()->IsKindOf(&ZTextureMap::c_class));
    EXPECT_TRUE(cube->GetClass()->IsKindOf(&ZTextureStage::c_class));
    EXPECT_TRUE(Make<ZOglTextureMap>()->GetClass()->IsKindOf(&ZTextureMap::c_class));
  }
  // Leaving the scope releases the map and the cube, so only the test's own reference remains.
  EXPECT_EQ(image->GetRefCount(), 1);
}

// A stage keeps its sampling state and matrix; the renderer's handle is not
// written.
TEST(ZTextureStages, AStageRoundTripsWithoutItsHandle) {
  Held<ZOglTextureMap> stage = Make<ZOglTextureMap>();
  Held<ZImage> image = Make<ZImage>();
  image->SetWidth(4);
  stage->SetTexture(image);
  // The handle is set so that its absence after the round trip can be seen.
  stage->SetApiHandle(1234);
  stage->SetAddressModeT(kAddressModeClamp);
  stage->SetMipFilter(kFilterModeAnisotropic);
  stage->SetTexCoordIndex(2);
  stage->SetBlend(kOglBlendDecal);
  ZMatrix4 matrix = ZMatrix4::Identity;
  // A translation entry makes the matrix differ from the identity, so a matrix that was not
  // written would fail the comparison.
  matrix.m[3][0] = 0.5f;
  stage->SetMatrix(matrix);
  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(stage), &hr);
  ASSERT_EQ(hr, S_OK);
  auto* copy = static_cast<ZOglTextureMap*>(loaded.Get());
  EXPECT_EQ(copy->GetApiHandle(), 0u);
  EXPECT_EQ(copy->GetAddressModeT(), kAddressModeClamp);
  EXPECT_EQ(copy->GetMipFilter(), kFilterModeAnisotropic);
  EXPECT_EQ(copy->GetTexCoordIndex(), 2);
  EXPECT_EQ(copy->GetBlend(), kOglBlendDecal);
  EXPECT_EQ(copy->GetMatrix(), matrix);
  ASSERT_NE(copy->GetTexture(), nullptr);
  // The texture is stored with the stage, and the copy brings back the image's width of 4.
  EXPECT_EQ(copy->GetTexture()->GetWidth(), 4);
}

}  // namespace

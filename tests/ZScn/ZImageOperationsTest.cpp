// Image operations: resizing, cropping, colour keys, alpha classes, the
// format converter and the filtered rescaling behind them, and images whose
// fields promise more rows than their Data holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ImageFormatConverter.h"
#include "ZFilteredZoom.h"
#include "ZImageOperations.h"
#include "ZImageTestSupport.h"

namespace {

Bytes Repeat(const Bytes& texel, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), texel.begin(), texel.end());
  return out;
}

// Each output byte is the floor of the mean of one byte position over a 2 x 2 source block. With
// texels[i] = i * 3, output texel (0, 0) byte 0 averages source bytes 0, 4, 16 and 20 (values 0,
// 12, 48 and 60): the sum is 120, and 120 >> 2 gives 30.
TEST(ZImageResize, HalvingAveragesEachTwoByTwoBlockPerByteTruncating) {
  // 4 x 4 A8R8G8B8; block (0, 0) holds bytes 0..3 as 0, 1, 2, 3 per texel.
  Bytes texels(64);
  // The largest value is 63 * 3 = 189, so the cast never wraps and each sum below stays exact.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 3);
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 4, 4, texels);
  ASSERT_EQ(image->Resize(2, 2), S_OK);
  ASSERT_EQ(image->GetWidth(), 2);
  // After a resize the image has a single mip level, whatever it had before.
  ASSERT_EQ(image->GetMipLevels(), 1);
  Bytes out = Level0(image);
  ASSERT_EQ(out.size(), 16u);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 2; ++x)
      for (uint32_t b = 0; b < 4; ++b) {
        // at(sx, sy) reads byte b of source texel (sx, sy) in rows of four 4-byte texels.
        auto at = [&](uint32_t sx, uint32_t sy) { return texels[(sy * 4 + sx) * 4 + b]; };
        uint32_t sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                       at(2 * x + 1, 2 * y + 1);
        // The expected value is sum >> 2, a floor, so a resize that rounded to nearest would fail
        // here.
        EXPECT_EQ(out[(y * 2 + x) * 4 + b], sum >> 2) << x << "," << y << "," << b;
      }
}

// Each output's weights add up to 1 and each pass truncates: a constant
// comes back within a step a pass.
TEST(ZImageResize, OtherRatiosKeepAConstantPicture) {
  // The picture goes from 5 x 3 to 7 x 2, so it widens by a non-integer ratio and shrinks by
  // another, and both passes run.
  Held<ZImage> rgb = MakeImage(kImageFormat_R8G8B8, 5, 3, Repeat({10, 200, 77}, 15));
  ASSERT_EQ(rgb->Resize(7, 2), S_OK);
  Bytes out = Level0(rgb);
  ASSERT_EQ(out.size(), 7u * 2 * 3);
  for (size_t i = 0; i < out.size(); i += 3) {
    EXPECT_NEAR(out[i], 10, 1);
    EXPECT_NEAR(out[i + 1], 200, 1);
    EXPECT_NEAR(out[i + 2], 77, 1);
  }
}

// Each 16-bit format is reduced from 2 x 2 to 1 x 1. In the X1R5G5B5 row the low channel sums 31 +
// 30 + 1 + 0 = 62, and 62 / 4 gives 15, while the top bit is set in three texels and survives. In
// the A1R5G5B5 row the top bit is set in only two texels and is cleared, and green gives 4 / 4 =
// 1. In R5G6B5, green gives (63 + 62) / 4 = 31 and red gives (31 + 30) / 4 = 15.
TEST(ZImageResize, SixteenBitImagesOnlyHalve) {
  struct Row {
    ImageFormat format;
    uint16_t texels[4];
    uint16_t expected;
  };
  const Row rows[] = {
      // Channels averaged and truncated; the top bit needs three of four.
      {kImageFormat_X1R5G5B5, {0x8000 | 31, 0x8000 | 30, 0x8000 | 1, 0}, 0x8000 | 15},
      {kImageFormat_A1R5G5B5, {0x8000 | (4 << 5), 0x8000, 0, 0}, 1 << 5},
      {kImageFormat_R5G6B5, {63 << 5, 62 << 5, 31 << 11, 30 << 11}, (31 << 5) | (15 << 11)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    Bytes bytes;
    // Texels are stored little-endian, low byte first.
    for (uint16_t t : row.texels) bytes.insert(bytes.end(), {uint8_t(t), uint8_t(t >> 8)});
    Held<ZImage> image = MakeImage(row.format, 2, 2, bytes);
    ASSERT_EQ(image->Resize(1, 1), S_OK);
    Bytes out = Level0(image);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0] | (out[1] << 8), row.expected);

    // A fresh image is used so that the refused resize can be checked against the untouched width
    // and bytes.
    Held<ZImage> other = MakeImage(row.format, 2, 2, bytes);
    // 2 x 2 to 3 x 3 is not a halving, so a 16-bit image returns E_NOTIMPL and keeps its size and
    // data.
    EXPECT_EQ(other->Resize(3, 3), E_NOTIMPL);
    EXPECT_EQ(other->GetWidth(), 2);
    EXPECT_EQ(Level0(other), bytes);
  }
}

TEST(ZImageCrop, KeepsTheRowsBelowYAndTheTexelsFromX) {
  // 4 x 4 P8 whose texel (x, row) holds row * 16 + x.
  Bytes texels(16);
  // Texel at row r and column c holds r * 16 + c, so 0x20 is row 2, column 0.
  for (uint8_t i = 0; i < 16; ++i) texels[i] = static_cast<uint8_t>((i / 4) * 16 + i % 4);
  Held<ZImage> image = MakeImage(kImageFormat_P8, 4, 4, texels);
  // y names the lower edge and the rectangle spans rows y - h to y - 1. Crop(0, 4, 2, 2) therefore
  // keeps rows 2 and 3 and columns 0 and 1.
  ASSERT_EQ(image->Crop(0, 4, 2, 2), S_OK);
  EXPECT_EQ(Level0(image), (Bytes{0x20, 0x21, 0x30, 0x31}));

  Held<ZImage> rgba = MakeImage(kImageFormat_A8R8G8B8, 3, 2, Bytes(24, 0));
  // Texel (1, 1) of a 3-wide 4-byte image starts at byte (1 * 3 + 1) * 4 = 16.
  rgba->m_Data.EditInPlace()[4 * 4] = 9;  // texel (1, 1)
  // Crop(1, 2, 2, 1) keeps row 1 only (y - h = 1), columns 1 and 2, so the marked texel comes
  // first.
  ASSERT_EQ(rgba->Crop(1, 2, 2, 1), S_OK);
  EXPECT_EQ(Level0(rgba), (Bytes{9, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ZImageCrop, RefusesRectanglesOutsideTheImage) {
  struct Row {
    uint16_t x, y, w, h;
  };
  // The rows fail in turn because y - h goes below 0 (1 < 2), because y exceeds the height of 4,
  // because x + w = 5 exceeds the width, because the width is zero, and because the height is
  // zero.
  const Row rows[] = {{0, 1, 2, 2}, {0, 5, 2, 2}, {3, 4, 2, 2}, {0, 4, 0, 2}, {0, 4, 2, 0}};
  for (const Row& row : rows) {
    Held<ZImage> image = MakeImage(kImageFormat_R8G8B8, 4, 4, Bytes(48, 7));
    EXPECT_EQ(image->Crop(row.x, row.y, row.w, row.h), E_INVALIDARG) << row.x << "," << row.y;
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(Level0(image), Bytes(48, 7));
  }
  // A tiled format gives E_NOTIMPL rather than E_INVALIDARG, even for a rectangle that fits.
  Held<ZImage> tiled = MakeImage(kImageFormat_NgcRGBA8, 4, 4);
  EXPECT_EQ(tiled->Crop(0, 4, 2, 2), E_NOTIMPL);
}

// An image whose fields promise more than its Data holds (as a damaged
// archive could give): every operation refuses and touches nothing.
TEST(ZImageOperations, DamagedLevelZeroIsRefused) {
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 4, 4, Bytes(64, 0x80));
  // Data is cut to 20 bytes while width, height and format still call for 64.
  image->m_Data.Edit(20);
  // The flags are cleared so that AnalyzeTransparency leaving them at 0 shows that it refused.
  image->SetFlags(0);
  EXPECT_EQ(image->Resize(2, 2), E_INVALIDARG);
  EXPECT_EQ(image->Crop(0, 2, 2, 2), E_INVALIDARG);
  image->AnalyzeTransparency();
  EXPECT_EQ(image->GetFlags(), 0);
  EXPECT_EQ(ImageFormatConverter::Convert(image, kImageFormat_R8G8B8, nullptr), E_INVALIDARG);
  EXPECT_EQ(image->GetFormat(), kImageFormat_A8R8G8B8);
  EXPECT_EQ(image->m_Data.GetCount(), 20u);

  Held<ZImage> strides = MakeImage(kImageFormat_R8G8B8, 4, 4, Bytes(48, 1));
  // A 4-texel R8G8B8 row needs 4 * 3 = 12 bytes, so a stride of 5 cannot hold it.
  strides->m_Strides.Edit(1)[0] = 5;  // shorter than a row
  EXPECT_EQ(strides->Resize(2, 2), E_INVALIDARG);
  // With no strides at all, ConvertColorKey also refuses and the format stays R8G8B8.
  strides->m_Strides.Edit(0);
  strides->ConvertColorKey(ZColor4f(0, 0, 0, 1));
  EXPECT_EQ(strides->GetFormat(), kImageFormat_R8G8B8);
}

TEST(ZImageColorKey, KeyTexelsBecomeTransparentTheRestOpaque) {
  const Bytes magenta = {255, 0, 255}, grey = {50, 60, 70};
  Bytes texels = grey;
  texels.insert(texels.end(), magenta.begin(), magenta.end());
  Held<ZImage> image = MakeImage(kImageFormat_R8G8B8, 2, 1, texels);
  // The key (1, 0, 1, 1) matches the 255, 0, 255 texel. That texel is cleared to all-zero bytes,
  // colour included, and every other texel gains alpha 255.
  image->ConvertColorKey(ZColor4f(1, 0, 1, 1));
  EXPECT_EQ(image->GetFormat(), kImageFormat_A8R8G8B8);
  EXPECT_EQ(Level0(image), (Bytes{50, 60, 70, 255, 0, 0, 0, 0}));
  EXPECT_EQ(image->GetTransparencyMode(), kZuvAlphaCutOut);

  // Without the key nothing changes.
  Held<ZImage> plain = MakeImage(kImageFormat_R8G8B8, 2, 1, Repeat(grey, 2));
  plain->ConvertColorKey(ZColor4f(1, 0, 1, 1));
  EXPECT_EQ(plain->GetFormat(), kImageFormat_R8G8B8);
  EXPECT_EQ(Level0(plain), Repeat(grey, 2));

  // X8R8G8B8 (its fourth byte ignored) gets the same alpha.
  Held<ZImage> x8 = MakeImage(kImageFormat_X8R8G8B8, 2, 1, {255, 0, 255, 17, 1, 2, 3, 17});
  x8->ConvertColorKey(ZColor4f(1, 0, 1, 1));
  EXPECT_EQ(x8->GetFormat(), kImageFormat_A8R8G8B8);
  EXPECT_EQ(Level0(x8), (Bytes{0, 0, 0, 0, 1, 2, 3, 255}));

  // Only one-level images change; key values no integer holds key on 0.
  Held<ZImage> levels = MakeImage(kImageFormat_R8G8B8, 2, 1, texels);
  // Initialize lays out the second level, so the image is no longer single-level and the key
  // conversion leaves it as R8G8B8.
  levels->SetMipLevels(2);
  ASSERT_EQ(levels->Initialize(), S_OK);
  levels->ConvertColorKey(ZColor4f(1, 0, 1, 1));
  EXPECT_EQ(levels->GetFormat(), kImageFormat_R8G8B8);
  Held<ZImage> black = MakeImage(kImageFormat_R8G8B8, 1, 1, {0, 0, 0});
  // An all-zero result means the black texel was taken as the key and converted to transparent
  // A8R8G8B8.
  black->ConvertColorKey(ZColor4f(1e30f, -1e30f, __builtin_nanf(""), 1));
  EXPECT_EQ(Level0(black), (Bytes{0, 0, 0, 0}));
}

// In the expected column, 0 is opaque, 1 is blended and 2 is cut-out. A8 counts as blended even
// when fully opaque, and R8G8B8 is opaque by format. A P8 index past the end of the palette does
// not make the image transparent.
TEST(ZImageTransparency, AlphaClassFromTexelsFormatOrPalette) {
  struct Row {
    const char* what;
    ImageFormat format;
    Bytes texels;
    Bytes palette;  // P8 only: 4-byte entries, empty for no palette
    uint32_t expected;
  };
  const Row rows[] = {
      {"opaque", kImageFormat_A8R8G8B8, {1, 2, 3, 255, 4, 5, 6, 255}, {}, 0},
      {"blended", kImageFormat_A8R8G8B8, {1, 2, 3, 0, 4, 5, 6, 128}, {}, 1},
      {"cut-out", kImageFormat_A8R8G8B8, {1, 2, 3, 0, 4, 5, 6, 255}, {}, 2},
      {"A8", kImageFormat_A8, {255, 255}, {}, 1},
      {"R8G8B8", kImageFormat_R8G8B8, Bytes(6, 0), {}, 0},
      {"A1R5G5B5 set", kImageFormat_A1R5G5B5, {0, 0x80, 0, 0x80}, {}, 0},
      {"A1R5G5B5 clear", kImageFormat_A1R5G5B5, {0, 0x80, 0, 0x00}, {}, 2},
      {"P8 blended", kImageFormat_P8, {0, 1}, {0, 0, 0, 255, 0, 0, 0, 100}, 1},
      {"P8 cut-out", kImageFormat_P8, {0, 1}, {0, 0, 0, 255, 0, 0, 0, 0}, 2},
      {"P8 past palette", kImageFormat_P8, {0, 7}, {0, 0, 0, 255}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Held<ZImage> image = MakeImage(row.format, 2, 1, row.texels);
    // The check below masks out bits 1 and 2 (~6u), so AnalyzeTransparency may change only those
    // bits, and 0x0101 must survive.
    image->SetFlags(0x0107);
    if (!row.palette.empty()) {
      Held<ZPalette> palette = Make<ZPalette>();
      palette->SetFormat(kPaletteFormat_R8G8B8A8);
      // Palette entries are R8G8B8A8, so the fourth byte of each 4-byte entry is the alpha the
      // analysis reads.
      std::memcpy(palette->m_Data.Edit(static_cast<uint32_t>(row.palette.size())),
                  row.palette.data(), row.palette.size());
      image->SetPalette(palette);
    }
    image->AnalyzeTransparency();
    EXPECT_EQ(image->GetTransparencyMode(), row.expected);
    EXPECT_EQ(image->GetFlags() & ~6u, 0x0101u);
  }
}

TEST(ZImageConvert, PackedFormatsInPlaceAndIntoATarget) {
  struct Row {
    ImageFormat from, to;
    Bytes source, expected;
  };
  // Worked A1R5G5B5 case: R 0xF8 >> 3 = 31, G 0x08 >> 3 = 1 << 5 = 0x20, B 0x80 >> 3 = 16 << 10 =
  // 0x4000, and A 0x80 >> 7 = 1 << 15. Together they make 0xC03F, stored as 3F C0. Widening shifts
  // each 5-bit channel left by 3 with zero low bits, so 31 returns as 0xF8.
  const Row rows[] = {
      {kImageFormat_R8G8B8, kImageFormat_A8R8G8B8, {1, 2, 3}, {1, 2, 3, 255}},
      {kImageFormat_A8R8G8B8, kImageFormat_R8G8B8, {1, 2, 3, 4}, {1, 2, 3}},
      // R >> 3 into bits 0-4, G into 5-9, B into 10-14, A >> 7 into 15.
      {kImageFormat_A8R8G8B8, kImageFormat_A1R5G5B5, {0xF8, 0x08, 0x80, 0x80}, {0x3F, 0xC0}},
      {kImageFormat_A8R8G8B8, kImageFormat_A1R5G5B5, {0xF8, 0x08, 0x80, 0x7F}, {0x3F, 0x40}},
      {kImageFormat_R8G8B8, kImageFormat_A1R5G5B5, {0xF8, 0x08, 0x80}, {0x3F, 0xC0}},
      {kImageFormat_A1R5G5B5, kImageFormat_A8R8G8B8, {0x3F, 0x40}, {0xF8, 0x08, 0x80, 0}},
      {kImageFormat_A1R5G5B5, kImageFormat_A8R8G8B8, {0x3F, 0xC0}, {0xF8, 0x08, 0x80, 255}},
      {kImageFormat_A1R5G5B5, kImageFormat_R8G8B8, {0x3F, 0xC0}, {0xF8, 0x08, 0x80}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
    Held<ZImage> inPlace = MakeImage(row.from, 1, 1, row.source);
    // A null target converts in place, changing the format and the data.
    ASSERT_EQ(ImageFormatConverter::Convert(inPlace, row.to, nullptr), S_OK);
    EXPECT_EQ(inPlace->GetFormat(), row.to);
    EXPECT_EQ(Level0(inPlace), row.expected);

    // With a target, the result goes into the target and the source bytes stay as they were.
    Held<ZImage> source = MakeImage(row.from, 1, 1, row.source);
    Held<ZImage> target = Make<ZImage>();
    ASSERT_EQ(ImageFormatConverter::Convert(source, row.to, target), S_OK);
    EXPECT_EQ(Level0(target), row.expected);
    EXPECT_EQ(Level0(source), row.source);
  }
}

TEST(ZImageConvert, UnlistedPairsAndPalettedRowsChangeNothing) {
  const Bytes texels = {1, 2, 3, 4, 5, 6};
  Held<ZImage> image = MakeImage(kImageFormat_R8G8B8, 2, 1, texels);
  // R8G8B8 to R5G6B5 is not a listed pair, so it returns E_NOTIMPL and leaves format and bytes
  // alone.
  EXPECT_EQ(ImageFormatConverter::Convert(image, kImageFormat_R5G6B5, nullptr), E_NOTIMPL);
  EXPECT_EQ(image->GetFormat(), kImageFormat_R8G8B8);
  EXPECT_EQ(Level0(image), texels);

  Held<ZImage> paletted = MakeImage(kImageFormat_P8, 2, 1, {0, 1});
  EXPECT_EQ(ImageFormatConverter::Convert(paletted, kImageFormat_NgcCI8, nullptr), E_NOTIMPL);
  EXPECT_EQ(paletted->GetFormat(), kImageFormat_P8);

  // The same format: nothing to do in place, a clone into a target.
  EXPECT_EQ(ImageFormatConverter::Convert(image, kImageFormat_R8G8B8, nullptr), S_OK);
  Held<ZImage> target = Make<ZImage>();
  EXPECT_EQ(ImageFormatConverter::Convert(image, kImageFormat_R8G8B8, target), S_OK);
  EXPECT_EQ(Level0(target), texels);
  // A null source is refused with E_INVALIDARG.
  EXPECT_EQ(ImageFormatConverter::Convert(nullptr, kImageFormat_R8G8B8, target), E_INVALIDARG);
}

// Console tiles of a 5 x 3 picture: two tiles across, one down; texel
// (x, y) goes to tile x / 4 at index y * 4 + x % 4. Texels outside the
// picture stay 0.
TEST(ZImageConvert, ConsoleTilesHoldTheirTexelsInTileOrder) {
  // Byte order per texel is R = x, G = y, B = 0x80 and A = 0xF0, so every channel shows where it
  // landed.
  Bytes rgba;
  for (uint8_t y = 0; y < 3; ++y)
    for (uint8_t x = 0; x < 5; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), 0x80, 0xF0});
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 5, 3, rgba);
  Held<ZImage> tiled = Make<ZImage>();
  ASSERT_EQ(ImageFormatConverter::Convert(image, kImageFormat_NgcRGBA8, tiled), S_OK);
  // 5 x 3 rounds up to 8 x 4, which is two 4 x 4 tiles. Each tile holds 16 texels * 4 bytes = 64,
  // so the total is 128.
  ASSERT_EQ(tiled->m_Data.GetCount(), 128u);
  const uint8_t* data = tiled->m_Data.GetData();
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      // Each 64-byte tile keeps A and R pairs in its first 32 bytes and G and B pairs in its last
      // 32.
      const uint8_t* tile = data + (x / 4) * 64;
      const uint32_t i = y * 4 + x % 4;
      const bool inside = x < 5 && y < 3;
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(tile[2 * i], inside ? 0xF0 : 0);          // A
      EXPECT_EQ(tile[2 * i + 1], inside ? x : 0);         // R
      EXPECT_EQ(tile[32 + 2 * i], inside ? y : 0);        // G
      EXPECT_EQ(tile[32 + 2 * i + 1], inside ? 0x80 : 0);  // B
    }

  struct Row {
    ImageFormat from, to;
    Bytes texel;
    uint16_t expected;  // the first texel of the tile, big-endian
  };
  // Worked RGB5A3 cases, read big-endian. Alpha 224 gives the opaque form: 0x8000 | 31 << 10 | 1
  // << 5 | 16 = 0xFC30. Alpha 0xA0 gives the 3-4-4-4 form: 0xA0 >> 5 = 5 in bits 12-14, then 0xF,
  // 0x1 and 0x8 from each channel >> 4, which makes 0x5F18. R8G8B8 to NgcR5G6B5 gives 31 << 11 |
  // 63 << 5 | 1 = 0xFFE1.
  const Row rows[] = {
      {kImageFormat_A8R8G8B8, kImageFormat_NgcRGB5A3, {0xF8, 0x08, 0x80, 224}, 0xFC30},
      {kImageFormat_A8R8G8B8, kImageFormat_NgcRGB5A3, {0xF0, 0x10, 0x80, 0xA0}, 0x5F18},
      // Widened to (248, 64, 128, 0) first.
      {kImageFormat_A1R5G5B5, kImageFormat_NgcRGB5A3, {0x1F, 0x41}, 0x0F48},
      // R 1, G 33, B 16 move as they are.
      {kImageFormat_R5G6B5, kImageFormat_NgcR5G6B5, {0x21, 0x84}, (1 << 11) | (33 << 5) | 16},
      {kImageFormat_R8G8B8, kImageFormat_NgcR5G6B5, {0xF8, 0xFC, 0x08}, 0xFFE1},
      {kImageFormat_A8R8G8B8, kImageFormat_NgcR5G6B5, {0xF8, 0xFC, 0x08, 0}, 0xFFE1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
    Held<ZImage> one = MakeImage(row.from, 1, 1, row.texel);
    ASSERT_EQ(ImageFormatConverter::Convert(one, row.to, nullptr), S_OK);
    // One texel still fills a whole 4 x 4 tile at 2 bytes each, which is 32 bytes. The padding
    // stays zero.
    ASSERT_EQ(one->m_Data.GetCount(), 32u);
    EXPECT_EQ((one->m_Data[0] << 8) | one->m_Data[1], row.expected);
    for (uint32_t i = 2; i < 32; ++i) EXPECT_EQ(one->m_Data[i], 0) << i;
  }
}

// --- Filtered rescaling --------------------------------------------------------

Bytes Zoom(const Bytes& source, int32_t sw, int32_t sh, int32_t tw, int32_t th, int32_t filter) {
  // Filling the output with 0xCD makes any texel the zoom fails to write stand out.
  Bytes in = source, out(static_cast<size_t>(tw * th), 0xCD);
  // Each plane is tightly packed: the row pitch equals the width and the step between texels is 1
  // byte. ZuvFilteredZoom takes the target first and the source second.
  ZuvImagePlane from = {sw, sh, in.data(), sw, 1};
  ZuvImagePlane to = {tw, th, out.data(), tw, 1};
  ZuvFilteredZoom(&to, &from, filter);
  return out;
}

TEST(ZFilteredZoom, BoxFilterDoublingRepeatsEachTexel) {
  EXPECT_EQ(Zoom({10, 20, 30, 40}, 4, 1, 8, 1, kZuvFilterBox),
            (Bytes{10, 10, 20, 20, 30, 30, 40, 40}));
}

TEST(ZFilteredZoom, EveryFilterKeepsAConstantPlane) {
  const Bytes plane(7 * 5, 100);
  // The loop assumes the filter ids run contiguously from Box to Mitchell.
  for (int32_t filter = kZuvFilterBox; filter <= kZuvFilterMitchell; ++filter) {
    // The sizes cover shrinking, enlarging, the same size, and 1 x 1.
    for (auto [tw, th] : {std::pair{3, 2}, std::pair{13, 11}, std::pair{7, 5}, std::pair{1, 1}}) {
      SCOPED_TRACE(testing::Message() << "filter " << filter << " to " << tw << "x" << th);
      for (uint8_t v : Zoom(plane, 7, 5, tw, th, filter)) EXPECT_NEAR(v, 100, 2);
    }
  }
}

TEST(ZFilteredZoom, NegativeLobesAreClampedAndUnknownFiltersActAsCubic) {
  // A sharp edge rings with Lanczos3: next to it the sums leave 0..255 and
  // are clamped, never wrapped.
  const Bytes edge = {0, 0, 0, 255, 255, 255};
  const Bytes up = Zoom(edge, 6, 1, 18, 1, kZuvFilterLanczos3);
  // Outputs 0-6 lie on the dark side of the edge and outputs 10 onward on the bright side. Only
  // 7-9 may take values in between.
  for (size_t i = 0; i < 7; ++i) EXPECT_LE(up[i], 40) << i;
  for (size_t i = 10; i < up.size(); ++i) EXPECT_GE(up[i], 215) << i;
  // Exact 0 and 255 both appear because the overshoot on each side is clamped to the range ends.
  EXPECT_NE(std::find(up.begin(), up.end(), 255), up.end());
  EXPECT_NE(std::find(up.begin(), up.end(), 0), up.end());

  testing::internal::CaptureStderr();
  // Filter id 9 is not a known filter. The zoom reports an assertion on stderr and then gives the
  // same bytes as the cubic filter.
  Bytes odd = Zoom(edge, 6, 1, 11, 1, 9);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(" Assert failed: x\n"), std::string::npos);
  EXPECT_EQ(odd, Zoom(edge, 6, 1, 11, 1, kZuvFilterCubic));
}

TEST(ZFilteredZoom, InterleavedPlanesTouchOnlyTheirOwnBytes) {
  // Byte 1 of 3-byte texels scaled from 4 x 2 to 2 x 3; bytes 0 and 2 of
  // the target are left alone.
  Bytes source(4 * 2 * 3, 0), target(2 * 3 * 3, 0xEE);
  for (size_t i = 1; i < source.size(); i += 3) source[i] = 60;
  // The plane starts at byte 1 with a 12-byte row pitch (4 texels * 3) and a 3-byte texel step, so
  // it reads only byte 1 of each texel.
  ZuvImagePlane from = {4, 2, source.data() + 1, 12, 3};
  ZuvImagePlane to = {2, 3, target.data() + 1, 6, 3};
  ZuvFilteredZoom(&to, &from, kZuvFilterCubic);
  for (size_t i = 0; i < target.size(); ++i) {
    if (i % 3 == 1)
      EXPECT_NEAR(target[i], 60, 1) << i;
    else
      EXPECT_EQ(target[i], 0xEE) << i;
  }
}

}  // namespace

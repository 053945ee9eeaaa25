// Pictures into images: BMP files of every layout the loader takes and the
// ones it refuses, PNG and JPEG through their libraries, damaged files, and
// loading by name through the picture opener.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "CDib.h"
#include "PictureCodecs.h"
#include "PictureFile.h"
#include "MediaTestSupport.h"
#include "PictureTestSupport.h"
#include "RPRect.h"

namespace {

// Pairs the loaded image with Load's return value, which the tests expect to be 1 on success and 0
// on refusal.
struct Loaded {
  CDib image;
  int32_t result = 0;
};

// Each call wraps the caller's bytes in a memory file that lives only for this call, so Load has
// to finish reading before it returns. The vector itself is not copied.
std::unique_ptr<Loaded> LoadBytes(const Bytes& bytes) {
  auto loaded = std::make_unique<Loaded>();
  CMemoryPictureFile file(bytes.data(), bytes.size());
  loaded->result = loaded->image.Load(file);
  return loaded;
}

// The image's picture as 0x00RRGGBB values, rows from the top, through an
// opaque copy into a 24-bit image.
std::vector<std::vector<uint32_t>> Colours(const CDib& image) {
  // The canvas has the source's width and line count, so blitting the whole Rect() covers every
  // pixel. PixelAt then reads the result from the top whatever the source's own line order was.
  CDib canvas;
  EXPECT_EQ(canvas.Create(image.Width(), image.Lines(), 24), 1);
  EXPECT_EQ(image.Blit(&canvas, image.Rect(), image.Rect(), -1), 1);
  std::vector<std::vector<uint32_t>> rows;
  for (int32_t y = 0; y < canvas.Lines(); ++y) {
    rows.emplace_back();
    for (int32_t x = 0; x < canvas.Width(); ++x) rows.back().push_back(PixelAt(canvas, x, y));
  }
  return rows;
}

// Writes each 0x00RRGGBB colour as blue, green and red bytes, the BMP order. For example, 0x102030
// becomes 30 20 10.
Bytes Rgb24(std::initializer_list<uint32_t> colours) {
  Bytes row;
  for (uint32_t c : colours) {
    row.push_back(static_cast<uint8_t>(c));
    row.push_back(static_cast<uint8_t>(c >> 8));
    row.push_back(static_cast<uint8_t>(c >> 16));
  }
  return row;
}

// Entry i is i*255/(count-1) in all three channels. With 16 entries, entry 3 is 51 (0x333333) and
// entry 15 is 0xFFFFFF; with 256 entries, entry i is i. A count of 0 gives an empty table, and a
// count of 1 would divide by zero.
std::vector<uint32_t> GreyRamp(int count) {
  std::vector<uint32_t> palette;
  for (int i = 0; i < count; ++i) palette.push_back(0x010101u * static_cast<uint32_t>(i * 255 / (count - 1)));
  return palette;
}

// ---- BMP ------------------------------------------------------------------------------------

struct BmpCase {
  const char* name;
  BmpSpec spec;
  // The stride the loaded image must report: bytes per stored line, rounded up to a multiple of 4.
  uint32_t stride;
  // The palette size the loaded image must report.
  int32_t paletteCount;
  std::vector<std::vector<uint32_t>> colours;  // rows from the top
};

class BmpLoading : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpLoading, PixelsColoursAndLayout) {
  const BmpCase& c = GetParam();
  auto loaded = LoadBytes(MakeBmp(c.spec));
  ASSERT_EQ(loaded->result, 1) << loaded->image.LastError();
  const CDib& image = loaded->image;
  EXPECT_EQ(image.Width(), c.spec.width);
  EXPECT_EQ(image.Lines(), c.spec.height);
  EXPECT_EQ(image.BitCount(), c.spec.bits);
  EXPECT_EQ(image.Stride(), c.stride);
  EXPECT_EQ(image.IsTopDown(), c.spec.topDown);
  EXPECT_EQ(image.PaletteCount(), c.paletteCount);
  // Even a true-colour BMP is expected to come back marked DIB_PAL_COLORS.
  EXPECT_EQ(image.ColourUse(), DIB_PAL_COLORS);
  // Header size 40 is expected even for the 124-byte file header case, so the loader keeps only
  // the 40-byte header.
  EXPECT_EQ(image.Header().biSize, 40u);
  // For the 24-bit cases this is 12 bytes times 2 lines, 24.
  EXPECT_EQ(image.Header().biSizeImage, c.stride * static_cast<uint32_t>(c.spec.height));
  // The first line in memory is the picture's last line unless top-down.
  size_t firstStored = c.spec.topDown ? 0 : static_cast<size_t>(c.spec.height - 1);
  // Only the row's unpadded bytes are compared, because the spec rows carry no padding.
  EXPECT_EQ(std::memcmp(image.Pixels(), c.spec.rows[firstStored].data(), c.spec.rows[firstStored].size()), 0);
  EXPECT_EQ(Colours(image), c.colours);
}

// 3 pixels of 3 bytes give 9 bytes per line, padded to a stride of 12.
BmpSpec Bmp24(bool topDown) {
  BmpSpec s;
  s.width = 3;
  s.height = 2;
  s.topDown = topDown;
  s.rows = {Rgb24({0xFF0000, 0x00FF00, 0x0000FF}), Rgb24({0xFFFFFF, 0x000000, 0x102030})};
  return s;
}

// Width 4 at 8 bits gives a stride of 4. A coloursUsed of 0 with 256 entries checks that a zero
// count means the full table for 8 bits.
BmpSpec Bmp8(uint32_t coloursUsed, int paletteEntries) {
  BmpSpec s;
  s.width = 4;
  s.height = 1;
  s.bits = 8;
  s.coloursUsed = coloursUsed;
  s.palette = GreyRamp(paletteEntries);
  // 200 names an entry past a 16-entry table: the padded palette makes it black.
  s.rows = {Bytes{0, 3, 15, 200}};
  return s;
}

// A header size of 124 makes the writer pad the header with zeros. The gap is filled with 0xEE
// bytes before the pixels, and the pixel offset includes it.
BmpSpec WithHeader(BmpSpec s, uint32_t headerSize, uint32_t gap) {
  s.headerSize = headerSize;
  s.gap = gap;
  return s;
}

// Ten 1-bit pixels take 10 bits, which round up to a stride of 4. The highest bit comes first, so
// 0xA5 (10100101) followed by the top two bits of 0x80 gives 1,0,1,0,0,1,0,1,1,0: yellow, blue,
// yellow, and so on.
BmpSpec Bmp1() {
  BmpSpec s;
  s.width = 10;
  s.height = 2;
  s.bits = 1;
  s.palette = {0x0000FF, 0xFFFF00};
  s.rows = {Bytes{0xA5, 0x80}, Bytes{0x0F, 0x40}};
  return s;
}

constexpr uint32_t kB = 0x0000FF, kY = 0xFFFF00;
const std::vector<std::vector<uint32_t>> kRgbRows = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x102030}};

// For the 256-entry grey ramp, indices 0, 3, 15 and 200 map to the same byte value in each
// channel, so 200 becomes 0xC8C8C8.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpLoading,
    ::testing::Values(
        BmpCase{"BottomUp24", Bmp24(false), 12, 0, kRgbRows},
        BmpCase{"TopDown24", Bmp24(true), 12, 0, kRgbRows},
        BmpCase{"EightBitSixteenColours", Bmp8(16, 16), 4, 16, {{0x000000, 0x333333, 0xFFFFFF, 0x000000}}},
        BmpCase{"EightBitColoursUsedZero", Bmp8(0, 256), 4, 256, {{0x000000, 0x030303, 0x0F0F0F, 0xC8C8C8}}},
        BmpCase{"OneBit", Bmp1(), 4, 2,
                {{kY, kB, kY, kB, kB, kY, kB, kY, kY, kB}, {kB, kB, kB, kB, kY, kY, kY, kY, kB, kY}}},
        BmpCase{"FiveVersionHeader", WithHeader(Bmp24(false), 124, 0), 12, 0, kRgbRows},
        BmpCase{"PixelOffsetPastAGap", WithHeader(Bmp24(false), 40, 6), 12, 0, kRgbRows}),
    [](const ::testing::TestParamInfo<BmpCase>& info) { return std::string(info.param.name); });

struct BadBmpCase {
  const char* name;
  Bytes bytes;
  // The test needs this text only somewhere inside LastError().
  const char* error;  // a part of the message
};

// Starts from a file that loads and applies one change, so each case differs from a good file in a
// single way.
Bytes Damaged(BmpSpec s, const std::function<void(Bytes&)>& change) {
  Bytes b = MakeBmp(s);
  change(b);
  return b;
}

class BmpRefused : public ::testing::TestWithParam<BadBmpCase> {};

TEST_P(BmpRefused, LoadsNothing) {
  const BadBmpCase& c = GetParam();
  auto loaded = LoadBytes(c.bytes);
  EXPECT_EQ(loaded->result, 0);
  // A refused load must leave no pixel buffer at all, not just an empty one.
  EXPECT_FALSE(loaded->image.HasPixels());
  EXPECT_EQ(loaded->image.Pixels(), nullptr);
  EXPECT_NE(loaded->image.LastError().find(c.error), std::string::npos) << loaded->image.LastError();
}

// No rows are given, so the writer fills every line with zeros; only the size is under test.
BmpSpec Sized(int32_t width, int32_t height) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  return s;
}

// Reuses the 8-bit spec with an empty palette and changes only the bit depth.
BmpSpec Bits(uint16_t bits, uint32_t coloursUsed) {
  BmpSpec s = Bmp8(coloursUsed, 0);
  s.bits = bits;
  return s;
}

// Little-endian, the byte order MakeBmp uses for every header field.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets follow MakeBmp's layout: 10 is the pixel offset, 14 the header size, 18 the width, 22
// the height, 26 the planes and 30 the compression. The Bmp24 file is 14+40+24 = 78 bytes, so
// offset 5000 lies past its end and offset 20 lies inside the header. 0xFFFFFFFD is -3 as a signed
// width. PaletteCutShort keeps 100 of the table's 1024 bytes, which start at 54, and
// HeaderCutShort keeps 16 of the header's 40 bytes.
INSTANTIATE_TEST_SUITE_P(
    Damaged, BmpRefused,
    ::testing::Values(
        BadBmpCase{"CoreHeader", Damaged(Bmp24(false), [](Bytes& b) { Set32(b, 14, 12); }), "header of 12 bytes"},
        BadBmpCase{"HugeHeader", Damaged(Bmp24(false), [](Bytes& b) { Set32(b, 14, 0x7FFFFFF0); }), "header of"},
        BadBmpCase{"RunLength8", Damaged(Bmp8(16, 16), [](Bytes& b) { Set32(b, 30, 1); }), "compression 1"},
        BadBmpCase{"BitFields", Damaged(Bmp24(false), [](Bytes& b) { Set32(b, 30, 3); }), "compression 3"},
        BadBmpCase{"Width70000", MakeBmp(Sized(70000, 1)), "70000 x 1"},
        BadBmpCase{"TooManyPixels",
                   Damaged(Bmp24(false), [](Bytes& b) { Set32(b, 18, 16000); Set32(b, 22, 16000); }),
                   "16000 x 16000"},
        BadBmpCase{"ZeroHeight", MakeBmp(Sized(3, 0)), "3 x 0"},
        BadBmpCase{"NegativeWidth", Damaged(Bmp24(false), [](Bytes& b) { Set32(b, 18, 0xFFFFFFFD); }), "-3 x 2"},
        BadBmpCase{"SevenBits", MakeBmp(Bits(7, 0)), "of 7 bits"},
        BadBmpCase{"TwoPlanes", Damaged(Bmp24(false), [](Bytes& b) { b[26] = 2; }), "2 planes"},
        BadBmpCase{"ThreeHundredColours", MakeBmp(Bits(8, 300)), "300 colours"},
        BadBmpCase{"SeventeenColoursOfFourBits", MakeBmp(Bits(4, 17)), "17 colours"},
        BadBmpCase{"PixelOffsetInsideTheHeader",
                   Damaged(Bmp24(false), [](Bytes& b) { Set32(b, 10, 20); }), "pixel offset 20"},
        BadBmpCase{"PixelOffsetPastTheEnd",
                   Damaged(Bmp24(false), [](Bytes& b) { Set32(b, 10, 5000); }), "cut short"},
        BadBmpCase{"PixelsCutShort", Damaged(Bmp24(false), [](Bytes& b) { b.erase(b.end() - 5, b.end()); }), "cut short"},
        BadBmpCase{"PaletteCutShort", Damaged(Bmp8(0, 256), [](Bytes& b) { b.erase(b.begin() + 154, b.end()); }), "colour table"},
        BadBmpCase{"HeaderCutShort", Damaged(Bmp24(false), [](Bytes& b) { b.erase(b.begin() + 30, b.end()); }), "header is cut"},
        BadBmpCase{"ShorterThanAFileHeader", Bytes{'B', 'M', 1, 2}, "too short"},
        BadBmpCase{"NoPicture", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "no BMP, PNG"}),
    [](const ::testing::TestParamInfo<BadBmpCase>& info) { return std::string(info.param.name); });

// After a good load, a refused second load must clear the earlier picture, its palette and its
// rect, not keep them.
TEST(CDibTest, LoadingAgainReplacesTheImageAndAFailureLeavesNone) {
  CDib image;
  Bytes good = MakeBmp(Bmp8(16, 16));
  CMemoryPictureFile file(good.data(), good.size());
  ASSERT_EQ(image.Load(file), 1);
  Bytes bad = MakeBmp(Sized(70000, 1));
  CMemoryPictureFile badFile(bad.data(), bad.size());
  EXPECT_EQ(image.Load(badFile), 0);
  EXPECT_FALSE(image.HasPixels());
  EXPECT_FALSE(image.HasPalette());
  EXPECT_TRUE(RectsEqual(image.Rect(), RECT{0, 0, 0, 0}));
}

// ---- Blank images and colour tables -------------------------------------------------------

TEST(CDibTest, BlankImagesOfEachDepth) {
  struct Case {
    int32_t bits;
    int32_t paletteCount;
    uint32_t stride;
  };
  // The strides are 10 pixels at each depth rounded up to 4 bytes. For example, 24 bits gives 30
  // bytes, stored as 32, and 4 bits gives 5 bytes, stored as 8.
  for (Case c : {Case{1, 2, 4}, Case{4, 16, 8}, Case{8, 256, 12}, Case{16, 0, 20}, Case{24, 0, 32}, Case{32, 0, 40}}) {
    // A height of -3 asks for a top-down image of 3 lines.
    std::unique_ptr<CDib> image = CreateDib(10, -3, c.bits);
    ASSERT_TRUE(image) << c.bits;
    EXPECT_EQ(image->PaletteCount(), c.paletteCount);
    EXPECT_EQ(image->Stride(), c.stride);
    EXPECT_TRUE(image->IsTopDown());
    EXPECT_EQ(image->Lines(), 3);
    EXPECT_EQ(image->Header().biXPelsPerMeter, 100);
    EXPECT_EQ(image->ColourUse(), DIB_PAL_COLORS);
    // A new image's colour table maps each index to itself.
    EXPECT_EQ(image->ColourIndex(77), 77);
    if (c.paletteCount > 0) {
      EXPECT_EQ(image->PaletteEntries()[0].peRed, 0);
      EXPECT_EQ(image->PaletteEntries()[c.paletteCount - 1].peGreen, 255);
      EXPECT_EQ(image->PaletteEntries()[c.paletteCount - 2].peGreen, 0);
    }
    // Every byte of a new image starts at zero.
    for (uint32_t i = 0; i < image->Stride() * 3; ++i) ASSERT_EQ(image->Pixels()[i], 0);
  }
  // Refused: zero width, a 12-bit depth and a width of 20000.
  EXPECT_FALSE(CreateDib(0, 5, 24));
  EXPECT_FALSE(CreateDib(5, 5, 12));
  EXPECT_FALSE(CreateDib(20000, 1, 24));
}

TEST(CDibTest, ColourUseConversions) {
  std::unique_ptr<CDib> image = CreateDib(2, 2, 8);
  PALETTEENTRY palette[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
  image->SetPalette(palette, 3);
  // So after conversion, quad 0 takes palette entry 2 (70, 80, 90), while quad 1 still takes entry
  // 1, whose blue is 60.
  image->SetColourIndex(0, 2);  // table entry 0 names palette entry 2
  ASSERT_EQ(image->SetColourUse(DIB_RGB_COLORS), 1);
  EXPECT_EQ(image->ColourQuad(0).rgbRed, 70);
  EXPECT_EQ(image->ColourQuad(1).rgbBlue, 60);
  EXPECT_EQ(image->ColourQuad(3).rgbRed, 0);  // past the palette: black
  // Converting to the form the image already has still succeeds.
  EXPECT_EQ(image->SetColourUse(DIB_RGB_COLORS), 1);
  ASSERT_EQ(image->SetColourUse(DIB_PAL_COLORS), 1);
  // Converting back builds a full 256-entry palette from the quads and resets the table to the
  // identity, so index 5 maps to 5.
  EXPECT_EQ(image->PaletteCount(), 256);
  EXPECT_EQ(image->PaletteEntries()[0].peRed, 70);
  EXPECT_EQ(image->ColourIndex(5), 5);
  // Without a palette the table cannot become colours.
  image->SetPalette(nullptr, 0);
  EXPECT_EQ(image->SetColourUse(DIB_RGB_COLORS), 0);
  EXPECT_EQ(image->ColourUse(), DIB_PAL_COLORS);
}

// ---- PNG --------------------------------------------------------------------------------

struct PngCase {
  const char* name;
  PngSpec spec;
  std::vector<std::vector<uint32_t>> colours;
};

class PngLoading : public ::testing::TestWithParam<PngCase> {};

// Every PNG kind is expected to arrive as a bottom-up 24-bit image with no palette.
TEST_P(PngLoading, BecomesBottomUpTrueColour) {
  const PngCase& c = GetParam();
  auto loaded = LoadBytes(MakePng(c.spec));
  ASSERT_EQ(loaded->result, 1) << loaded->image.LastError();
  const CDib& image = loaded->image;
  EXPECT_EQ(image.BitCount(), 24);
  EXPECT_FALSE(image.IsTopDown());
  EXPECT_FALSE(image.HasPalette());
  EXPECT_EQ(image.ColourUse(), DIB_PAL_COLORS);
  EXPECT_EQ(image.Header().biXPelsPerMeter, 2000);
  EXPECT_EQ(image.Stride(), DibStride(static_cast<int32_t>(c.spec.width), 24));
  EXPECT_EQ(Colours(image), c.colours);
}

PngSpec Png(uint32_t width, uint32_t height, int colourType, int depth, std::vector<Bytes> rows) {
  PngSpec s;
  s.width = width;
  s.height = height;
  s.colourType = colourType;
  s.bitDepth = depth;
  s.rows = std::move(rows);
  return s;
}

// The tRNS data covers only entries 0 and 1. Entry 1 has alpha 0 and is expected as white, while
// entry 2, beyond the tRNS data, stays opaque.
PngSpec PalettePng() {
  PngSpec s = Png(3, 1, 3 /* palette */, 8, {Bytes{0, 1, 2}});
  s.palette = {0x112233, 0x445566, 0x778899};
  s.transparency = {255, 0};  // entry 1 transparent
  return s;
}

// A 9x9 picture where red is x*20 and green is y*20, so each pixel's place shows in its colour.
// This checks that the interlaced passes are reassembled in the right positions.
PngSpec InterlacedPng() {
  std::vector<Bytes> rows;
  for (uint8_t y = 0; y < 9; ++y) {
    Bytes row;
    for (uint8_t x = 0; x < 9; ++x) row.insert(row.end(), {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 20), 7});
    rows.push_back(row);
  }
  PngSpec s = Png(9, 9, 2, 8, rows);
  s.interlaced = true;
  return s;
}

// For example, pixel (2, 3) is 0x283C07.
std::vector<std::vector<uint32_t>> InterlacedColours() {
  std::vector<std::vector<uint32_t>> rows(9);
  for (uint32_t y = 0; y < 9; ++y) {
    for (uint32_t x = 0; x < 9; ++x) rows[y].push_back((x * 20) << 16 | (y * 20) << 8 | 7);
  }
  return rows;
}

// In RgbaWithTransparentPixels, alphas of 0 and 127 both turn white while 128 keeps 0x010203, so
// 128 is the lowest alpha that stays. Grey 90 is 0x5A, 0xA0 reads as 1,0,1 from the high bit, and
// 16-bit samples keep their high bytes 0x12, 0x56 and 0x9A.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PngLoading,
    ::testing::Values(
        // Alpha below 128 becomes white, the transparent colour.
        PngCase{"RgbaWithTransparentPixels",
                Png(2, 2, 6, 8, {Bytes{255, 0, 0, 255, 0, 255, 0, 0}, Bytes{0, 0, 255, 127, 1, 2, 3, 128}}),
                {{0xFF0000, 0xFFFFFF}, {0xFFFFFF, 0x010203}}},
        PngCase{"PaletteWithTransparency", PalettePng(), {{0x112233, 0xFFFFFF, 0x778899}}},
        PngCase{"GreyWithAlpha", Png(2, 1, 4, 8, {Bytes{90, 200, 90, 20}}), {{0x5A5A5A, 0xFFFFFF}}},
        PngCase{"GreyOneBit", Png(3, 1, 0, 1, {Bytes{0xA0}}), {{0xFFFFFF, 0x000000, 0xFFFFFF}}},
        PngCase{"SixteenBitRgb", Png(1, 1, 2, 16, {Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}), {{0x12569A}}},
        PngCase{"Interlaced", InterlacedPng(), InterlacedColours()}),
    [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

// ---- JPEG --------------------------------------------------------------------------------

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

TEST(JpegLoading, GreyPictureThreePixelsWide) {
  // A 3-pixel line of 9 bytes rounds up to a stride of 12. The tolerance of 4 allows for lossy
  // coding of the grey levels 20, 120 and 220.
  auto loaded = LoadBytes(MakeJpeg(3, 1, 1, Bytes{20, 120, 220}, 100));
  ASSERT_EQ(loaded->result, 1) << loaded->image.LastError();
  const CDib& image = loaded->image;
  EXPECT_EQ(image.BitCount(), 24);
  EXPECT_EQ(image.Stride(), 12u);
  EXPECT_EQ(image.ColourUse(), DIB_RGB_COLORS);
  EXPECT_EQ(image.Header().biXPelsPerMeter, 2000);
  const uint32_t expected[] = {0x141414, 0x787878, 0xDCDCDC};
  for (int32_t x = 0; x < 3; ++x) {
    uint32_t p = PixelAt(image, x, 0);
    EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << x;   // blue = green
    EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << x;  // blue = red
    EXPECT_TRUE(Near(p, expected[x], 4)) << std::hex << p;
  }
}

// A colour picture: red above, blue below, so that both the byte order and
// the line order show. A little texture makes the pixel data most of the file.
Bytes RedOverBlue(uint32_t size) {
  // The noise runs from 0 to 23, so the top half stays near pure red and the bottom half near pure
  // blue. The pixels are written in red, green, blue order, as libjpeg takes them.
  Bytes pixels;
  for (uint32_t y = 0; y < size; ++y) {
    for (uint32_t x = 0; x < size; ++x) {
      uint8_t noise = static_cast<uint8_t>((x * 7 + y * 13 + x * y) % 24);
      bool top = y < size / 2;
      pixels.insert(pixels.end(), {static_cast<uint8_t>(top ? 255 - noise : noise), noise,
                                   static_cast<uint8_t>(top ? noise : 255 - noise)});
    }
  }
  return MakeJpeg(size, size, 3, pixels, 100);
}

TEST(JpegLoading, ColourPictureIsSwappedAndBottomUp) {
  auto loaded = LoadBytes(RedOverBlue(16));
  ASSERT_EQ(loaded->result, 1) << loaded->image.LastError();
  const CDib& image = loaded->image;
  EXPECT_FALSE(image.IsTopDown());
  EXPECT_TRUE(Near(PixelAt(image, 3, 2), 0xFF0000, 40)) << std::hex << PixelAt(image, 3, 2);
  EXPECT_TRUE(Near(PixelAt(image, 12, 13), 0x0000FF, 40)) << std::hex << PixelAt(image, 12, 13);
  // Stored bottom-up: the first bytes in memory are the blue bottom line.
  EXPECT_GT(image.Pixels()[0], 200);
  EXPECT_LT(image.Pixels()[2], 50);
}

// ---- Damaged files ------------------------------------------------------------------------

Bytes Cut(const Bytes& b, size_t size) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(size, b.size()))); }

// The offset of a PNG chunk's type.
size_t ChunkAt(const Bytes& png, const char* type) {
  // Starts after the 8-byte signature. Each chunk has a 4-byte length, a 4-byte type, its data and
  // a 4-byte CRC, so the next chunk starts 12 + length bytes on. If the type is not found, the
  // result is 0.
  for (size_t i = 8; i + 8 <= png.size();) {
    uint32_t length = static_cast<uint32_t>(png[i] << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3]);
    if (std::memcmp(&png[i + 4], type, 4) == 0) return i + 4;
    i += 12 + length;
  }
  return 0;
}

Bytes Flip(Bytes b, size_t at) {
  // XOR with a nonzero value always changes the byte.
  b[at] ^= 0x5A;
  return b;
}

// The first SOF0 marker's picture size, changed.
Bytes JpegSized(Bytes b, uint16_t width, uint16_t height) {
  // Starts after the 2-byte start marker. After FF C0 come a 2-byte length and a precision byte,
  // then the big-endian height and width. If there is no SOF0 marker, the bytes come back
  // unchanged.
  for (size_t i = 2; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      b[i + 5] = static_cast<uint8_t>(height >> 8);
      b[i + 6] = static_cast<uint8_t>(height);
      b[i + 7] = static_cast<uint8_t>(width >> 8);
      b[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  }
  return b;
}

// Entropy-coded data overwritten after the start of scan.
Bytes JpegScrambled(Bytes b) {
  for (size_t i = 2; i + 1 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == 0xDA) {
      // Starting 20 bytes past the marker leaves the scan header intact. Every third byte after
      // that becomes 0xF1, and the last two bytes are never touched, so the end marker survives.
      for (size_t j = i + 20; j + 2 < b.size(); j += 3) b[j] = 0xF1;
      break;
    }
  }
  return b;
}

struct DamagedCase {
  const char* name;
  Bytes bytes;
  bool loads;
};

class DamagedPictures : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPictures, FailOrLoadWithoutHarm) {
  const DamagedCase& c = GetParam();
  auto loaded = LoadBytes(c.bytes);
  EXPECT_EQ(loaded->result, c.loads ? 1 : 0) << loaded->image.LastError();
  EXPECT_EQ(loaded->image.HasPixels(), c.loads);
  if (!c.loads) {
    EXPECT_FALSE(loaded->image.LastError().empty());
  }
}

// Built once, before any test runs, from helpers defined above.
const Bytes kPng = MakePng(InterlacedPng());
const Bytes kJpeg = RedOverBlue(64);

// ChunkAt returns the offset of the chunk type. So IHDR+4+13 skips the type and the 13 data bytes
// to reach the CRC, IDAT+4 is the first data byte, and IEND-4 is the start of IEND's length field,
// which cuts the whole end chunk. PngSignatureOnly keeps the 8-byte signature and 6 bytes more.
INSTANTIATE_TEST_SUITE_P(
    Corpus, DamagedPictures,
    ::testing::Values(
        DamagedCase{"PngSignatureOnly", Cut(kPng, 14), false},
        DamagedCase{"PngCutInTheHeader", Cut(kPng, 20), false},
        DamagedCase{"PngCutInThePixels", Cut(kPng, ChunkAt(kPng, "IDAT") + 20), false},
        // The end chunk is not needed once the pixels are read.
        DamagedCase{"PngWithoutItsEnd", Cut(kPng, ChunkAt(kPng, "IEND") - 4), true},
        DamagedCase{"PngHeaderChecksum", Flip(kPng, ChunkAt(kPng, "IHDR") + 4 + 13), false},
        DamagedCase{"PngPixelChecksum", Flip(kPng, ChunkAt(kPng, "IDAT") + 4), false},
        DamagedCase{"PngTooWide", MakePng(Png(20000, 1, 0, 8, {Bytes(20000, 1)})), false},
        DamagedCase{"JpegSignatureOnly", Bytes{0xFF, 0xD8, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        DamagedCase{"JpegCutInTheHeader", Cut(kJpeg, 100), false},
        // An early end gives the lines read so far (the library's own rule).
        DamagedCase{"JpegCutInThePixels", Cut(kJpeg, kJpeg.size() - 200), true},
        DamagedCase{"JpegBadEntropyData", JpegScrambled(kJpeg), true},
        DamagedCase{"JpegTooLarge", JpegSized(kJpeg, 60000, 60000), false},
        DamagedCase{"JpegNoWidth", JpegSized(kJpeg, 0, 64), false}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST(JpegLoading, TruncatedPictureKeepsItsFirstLines) {
  auto loaded = LoadBytes(Cut(kJpeg, kJpeg.size() * 2 / 3));
  ASSERT_EQ(loaded->result, 1);
  EXPECT_TRUE(Near(PixelAt(loaded->image, 5, 2), 0xFF0000, 40)) << std::hex << PixelAt(loaded->image, 5, 2);
}

// ---- Loading by name ------------------------------------------------------------------------

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(CMediaTest, PicturesLoadByNameFromDiskContainerAndAnInstalledOpener) {
  Put("ART/BACK.BMP", Text(MakeBmp(Bmp24(false))));
  // The name is matched against "ART/BACK.BMP" regardless of case. Pixel (2, 1) is the last pixel
  // of Bmp24's second row.
  std::unique_ptr<CDib> image = LoadDib("q:\\art\\back.bmp");
  ASSERT_TRUE(image);
  EXPECT_EQ(PixelAt(*image, 2, 1), 0x102030u);
  EXPECT_FALSE(LoadDib("Q:\\ART\\MISSING.BMP"));
  EXPECT_FALSE(LoadDib(nullptr));
  EXPECT_FALSE(LoadDib("Q:\\ART"));                 // a folder is no picture
  // A name that climbs above the drive root is refused, the same as a missing file.
  EXPECT_FALSE(LoadDib("Q:\\..\\..\\etc\\passwd"));  // nor a name outside the drives

  // A picture stored in the open resource container.
  media_test::FixtureDir root{"", {}, {{"PICS", {{"BOX.PNG", Text(MakePng(PalettePng()))}}, {}}}};
  // The container holds PICS\BOX.PNG, and BACK.BMP stays only on disk.
  Put("MAIN.BIG", media_test::WriteContainer(media_test::LayOut(root)));
  auto fileSystem = std::make_unique<CFileSystem>();
  ASSERT_EQ(fileSystem->Open("Q:\\MAIN.BIG", nullptr), 1);
  InstallFileSystem(std::move(fileSystem));
  std::unique_ptr<CDib> stored = LoadDib("pics\\box.png");
  ASSERT_TRUE(stored);
  EXPECT_EQ(PixelAt(*stored, 2, 0), 0x778899u);
  // Names the container does not list still fall back to the disk.
  EXPECT_TRUE(LoadDib("q:\\art\\back.bmp"));  // not listed: from the disk

  // An installed opener is asked instead, by the name as given.
  std::vector<std::string> asked;
  Bytes boxed = MakeBmp(Bmp8(16, 16));
  // The opener captures asked and boxed by reference, and the memory file points into boxed, so
  // both must outlive every LoadDib made while the opener is installed.
  SetPictureOpener([&](const char* name) -> std::unique_ptr<IRPPictureFile> {
    asked.emplace_back(name);
    if (std::string(name) != "IN\\BOX.BMP") return nullptr;
    return std::make_unique<CMemoryPictureFile>(boxed.data(), boxed.size());
  });
  std::unique_ptr<CDib> fromOpener = LoadDib("IN\\BOX.BMP");
  // While an opener is installed, the container is not consulted. This name fails because the
  // opener returns nullptr for it.
  EXPECT_FALSE(LoadDib("pics\\box.png"));
  // Removed before the assertions, so a failed ASSERT cannot leave an opener that holds references
  // to this test's locals.
  SetPictureOpener(nullptr);
  ASSERT_TRUE(fromOpener);
  EXPECT_EQ(fromOpener->PaletteCount(), 16);
  EXPECT_EQ(asked, (std::vector<std::string>{"IN\\BOX.BMP", "pics\\box.png"}));
}

}  // namespace

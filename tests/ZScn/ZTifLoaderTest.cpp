// The TIFF loader: pictures written here with libtiff load with their rows
// bottom-up and the format their alphas call for; files libtiff cannot
// read, every truncation of two good files and headers that claim huge
// pictures are refused without harm.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>

#include "IZuvmo.h"
#include "ZImageOperations.h"
#include "ZImageTestSupport.h"
#include "ZTifLoader.h"
#include "ZuvLogCapture.h"
#include "ZMField.h"
#include "ZMemoryArena.h"

namespace {

// Makes an IFD entry of a little-endian TIFF a LONG of that value.
void PatchTag(Bytes& file, uint16_t tag, uint32_t value) {
  auto u16 = [&](size_t at) { return uint32_t(file[at] | (file[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  const size_t ifd = u32(4);
  const uint32_t count = u16(ifd);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    if (u16(entry) != tag) continue;
    file[entry + 2] = 4;
    file[entry + 3] = 0;
    for (int b = 0; b < 4; ++b) file[entry + 8 + b] = uint8_t(value >> (8 * b));
    return;
  }
  ADD_FAILURE() << "no tag " << tag;
}

class ZTifLoaderTest : public ImageLoaderTest {
 protected:
  ZTifLoaderTest() : ImageLoaderTest(CLSID_ZTifLoader) {}
  void SetUp() override {
    ASSERT_TRUE(ZTifLoader::IsLibraryAvailable());
    ImageLoaderTest::SetUp();
  }
};

TEST_F(ZTifLoaderTest, RgbWithoutAlphaLoadsOpaqueBottomRowFirst) {
  const Bytes top = {1, 2, 3, 4, 5, 6, 7, 8, 9}, bottom = {10, 11, 12, 13, 14, 15, 16, 17, 18};
  Bytes rows = top;
  rows.insert(rows.end(), bottom.begin(), bottom.end());
  for (uint16_t compression : {uint16_t{COMPRESSION_NONE}, uint16_t{COMPRESSION_LZW}}) {
    SCOPED_TRACE(compression);
    Held<ZImage> image = Load(WriteTiff(3, 2, 3, rows, compression));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), kImageFormat_R8G8B8);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(image->GetFlags(), 0);
    Bytes expected = bottom;
    expected.insert(expected.end(), top.begin(), top.end());
    EXPECT_EQ(Level0(image), expected);
  }
}

TEST_F(ZTifLoaderTest, AlphaChannelChoosesTheFormatAndClass) {
  struct Row {
    uint8_t alpha;
    uint16_t flags;
  };
  for (const Row& row : {Row{0, 4}, Row{128, 2}}) {
    SCOPED_TRACE(int(row.alpha));
    Held<ZImage> image = Load(WriteTiff(2, 1, 4, {1, 2, 3, 255, 4, 5, 6, row.alpha}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), kImageFormat_A8R8G8B8);
    EXPECT_EQ(image->GetFlags(), row.flags);
    EXPECT_EQ(Level0(image), (Bytes{1, 2, 3, 255, 4, 5, 6, row.alpha}));
  }
  // Alphas all 255: opaque, the alpha dropped.
  Held<ZImage> opaque = Load(WriteTiff(1, 1, 4, {7, 8, 9, 255}));
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->GetFormat(), kImageFormat_R8G8B8);
  EXPECT_EQ(Level0(opaque), (Bytes{7, 8, 9}));
}

TEST_F(ZTifLoaderTest, FilesLibtiffCannotReadAreRefused) {
  EXPECT_FALSE(Load({}));
  EXPECT_FALSE(Load({'I', 'I', 42, 0}));
  EXPECT_FALSE(Load(Bytes(64, 0xFF)));
  Bytes noIfd = {'I', 'I', 42, 0, 0xF0, 0xFF, 0, 0};
  EXPECT_FALSE(Load(noIfd));
  EXPECT_EQ(m_loader->Load(nullptr, nullptr), E_INVALIDARG);
}

// Headers that claim more than the loader takes: wider than an image can
// be, or more texels than the raster limit. Nothing of that size is
// allocated.
TEST_F(ZTifLoaderTest, HugeOrEmptyPicturesAreRefused) {
  const Bytes good = WriteTiff(4, 4, 3, Bytes(48, 7));
  struct Row {
    uint32_t width, height;
  };
  for (const Row& row : {Row{70000, 4}, Row{4, 70000}, Row{16000, 16000}, Row{0, 4}}) {
    SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
    Bytes file = good;
    PatchTag(file, TIFFTAG_IMAGEWIDTH, row.width);
    PatchTag(file, TIFFTAG_IMAGELENGTH, row.height);
    EXPECT_FALSE(Load(file));
  }
}

// A valid deflated picture of a few kilobytes whose texels the "MField"
// arena cannot hold is refused, leaving the image as it was.
TEST_F(ZTifLoaderTest, APictureLargerThanTheArenaIsRefused) {
  const uint32_t height = ZuvGetMFieldArena().GetCapacity() / (4096 * 3) + 1;
  const Bytes file = WriteTiff(4096, height, 3, Bytes(size_t{4096} * 3 * height, 0x5A), 8);
  EXPECT_LT(file.size(), 100000u);
  ZuvLogCapture log;
  EXPECT_FALSE(Load(file));
  EXPECT_NE(log.Text().find("TIFF: picture \"\" of 4096 x " + std::to_string(height)),
            std::string::npos)
      << log.Text();
  EXPECT_TRUE(Load(WriteTiff(1, 1, 3, {1, 2, 3})));
}

// A file of a few bytes whose header claims a picture larger than the
// whole "MField" arena is refused before libtiff decodes it: the refusal
// line names the claimed size, and libtiff never reports the strips it
// would have failed to read. A picture that fits the arena still loads.
TEST_F(ZTifLoaderTest, AHeaderClaimingMoreThanTheArenaIsRefusedBeforeDecoding) {
  const uint32_t capacity = ZuvGetMFieldArena().GetCapacity();
  ASSERT_GT(capacity, 0u);
  const uint32_t width = 4096, height = capacity / (width * 3) + 1;
  Bytes file = WriteTiff(4, 4, 3, Bytes(48, 7));
  PatchTag(file, TIFFTAG_IMAGEWIDTH, width);
  PatchTag(file, TIFFTAG_IMAGELENGTH, height);
  PatchTag(file, TIFFTAG_ROWSPERSTRIP, height);
  ZuvLogCapture log;
  EXPECT_FALSE(Load(file));
  EXPECT_NE(log.Text().find("TIFF: picture \"\" of 4096 x " + std::to_string(height) + " (" +
                            std::to_string(size_t{width} * 3 * height) + " bytes) refused"),
            std::string::npos)
      << log.Text();
  EXPECT_EQ(log.Text().find("TIFF error"), std::string::npos) << log.Text();
  EXPECT_TRUE(Load(WriteTiff(4, 4, 3, Bytes(48, 7))));
}

// Every prefix of two good files: refused, or loaded as a consistent image
// (libtiff fills strips it cannot read); never a crash or an overrun.
TEST_F(ZTifLoaderTest, EveryTruncationIsHandled) {
  Bytes rows;
  for (int i = 0; i < 5 * 4 * 4; ++i) rows.push_back(uint8_t(i * 7));
  for (uint16_t compression : {uint16_t{COMPRESSION_NONE}, uint16_t{COMPRESSION_LZW}}) {
    const Bytes file = WriteTiff(5, 4, 4, rows, compression);
    ASSERT_TRUE(Load(file));
    for (size_t n = 0; n < file.size(); ++n) {
      Held<ZImage> image = Load(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(n)));
      if (!image) continue;
      ZuvImageLevel level;
      EXPECT_TRUE(ZuvGetImageLevel(image, 0, &level)) << n;
      EXPECT_EQ(level.width, 5u) << n;
    }
  }
}

}  // namespace

namespace {

// A 1 x 1 grey picture whose directory also holds `unknown` tags libtiff
// does not know, each of which it reports.
Bytes TiffWithUnknownTags(uint16_t unknown) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  std::vector<Entry> entries = {{TIFFTAG_IMAGEWIDTH, 3, 1},     {TIFFTAG_IMAGELENGTH, 3, 1},
                                {TIFFTAG_BITSPERSAMPLE, 3, 8},  {TIFFTAG_COMPRESSION, 3, 1},
                                {TIFFTAG_PHOTOMETRIC, 3, 1},    {TIFFTAG_STRIPOFFSETS, 4, 0},
                                {TIFFTAG_SAMPLESPERPIXEL, 3, 1}, {TIFFTAG_ROWSPERSTRIP, 3, 1},
                                {TIFFTAG_STRIPBYTECOUNTS, 4, 1}};
  for (uint16_t i = 0; i < unknown; ++i) entries.push_back({uint16_t(40000 + i), 3, i});
  const uint32_t pixel = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
  Bytes file = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) file.push_back(uint8_t(value >> (8 * b)));
  };
  put(uint32_t(entries.size()), 2);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.type, 2);
    put(1, 4);
    put(e.tag == TIFFTAG_STRIPOFFSETS ? pixel : e.value, 4);
  }
  put(0, 4);
  file.push_back(0x80);
  return file;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// A file that makes libtiff report many faults logs eight of them and then
// one line that the rest are not shown; the next file has eight again.
TEST_F(ZTifLoaderTest, AFileLogsAtMostEightMessages) {
  for (int file = 0; file < 2; ++file) {
    ZuvLogCapture log;
    EXPECT_TRUE(Load(TiffWithUnknownTags(30)));
    EXPECT_EQ(Count(log.Text(), "TIFF warning"), 8u) << log.Text();
    EXPECT_EQ(Count(log.Text(), "TIFF: further messages of this file are not shown"), 1u) << log.Text();
  }
  ZuvLogCapture log;
  EXPECT_TRUE(Load(TiffWithUnknownTags(2)));
  EXPECT_EQ(Count(log.Text(), "TIFF warning"), 2u) << log.Text();
  EXPECT_EQ(Count(log.Text(), "not shown"), 0u) << log.Text();
}

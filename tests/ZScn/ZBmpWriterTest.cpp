// The BMP writer: the headers and padded rows byte by byte, the 8-bit
// alpha and grey files with their palette, mip levels, the 16-bit layouts,
// and what it refuses to write.
#include <gtest/gtest.h>

#include "ZBmpWriter.h"
#include "ZImageTestSupport.h"

namespace {

// Reads the four bytes at `at` as a little-endian value, the byte order of the BMP header fields
// checked below. The top byte is widened before its shift by 24 so that values of 0x80 or more
// don't shift into the sign bit of an int.
uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Each call gets a fresh memory stream. The result is checked with EXPECT, not ASSERT, so the
// written bytes come back even on a mismatch. Refused cases pass E_FAIL and check that nothing was
// written.
Bytes Write(ZImage* image, bool alphaOnly, unsigned level, HRESULT expected = S_OK) {
  ZuvPtr<IZMemoryMappedStream> stream(ZuvCreateMemoryStream(false));
  EXPECT_EQ(WriteBmp(image, stream, alphaOnly, level), expected);
  return StreamBytes(stream);
}

TEST(ZBmpWriter, ThreeByTwoTrueColourFileByteByByte) {
  // Stored rows: (1,2,3) (4,5,6) (7,8,9) / (10,11,12) (13,14,15) (16,17,18).
  Bytes texels;
  for (uint8_t i = 1; i <= 18; ++i) texels.push_back(i);
  Held<ZImage> image = MakeImage(kImageFormat_R8G8B8, 3, 2, texels);
  // A 3-texel row is 9 bytes, padded to 12 so every row is a multiple of 4. Two rows give 24 bytes
  // after the 54-byte header (14 + 40), and 54 + 24 = 78 is the file size. Each texel's bytes come
  // out reversed, and the stored rows keep their order.
  const Bytes expected = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                  // file header
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,    // size, planes, bits
      24, 0, 0, 0, 0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0,                              // first stored row
      12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0};
  EXPECT_EQ(Write(image, false, 0), expected);
}

TEST(ZBmpWriter, LargeImageSizeAndFirstPixel) {
  Held<ZImage> image = MakeImage(kImageFormat_R8G8B8, 640, 480);
  uint8_t* data = image->m_Data.EditInPlace();
  data[0] = 0x11;
  data[1] = 0x22;
  data[2] = 0x33;
  const Bytes file = Write(image, false, 0);
  // 640 × 3 = 1920 bytes per row is already a multiple of 4, so there is no padding. 1920 × 480 =
  // 921600 is the image size at offset 34, and adding the 54-byte header gives the file size at
  // offset 2.
  ASSERT_EQ(file.size(), 921654u);
  EXPECT_EQ(U32(file, 2), 921654u);
  EXPECT_EQ(U32(file, 34), 921600u);
  EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 57), (Bytes{0x33, 0x22, 0x11}));
}

TEST(ZBmpWriter, EightBitFilesHoldAlphaOrGreyOverAGreyRamp) {
  const Bytes rgba = {1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60};
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 3, 1, rgba);
  Bytes file = Write(image, true, 0);
  // The 54-byte header plus a 256-entry, 4-byte palette puts the pixels at 1078, the offset at
  // byte 10. The three 1-byte pixels pad to 4. Bytes 46 and 50 both hold the palette count.
  ASSERT_EQ(file.size(), 1078u + 4);
  EXPECT_EQ(U32(file, 10), 1078u);
  EXPECT_EQ(file[28], 8);
  EXPECT_EQ(U32(file, 46), 256u);
  EXPECT_EQ(U32(file, 50), 256u);
  for (uint32_t i = 0; i < 256; ++i)
    EXPECT_EQ(Bytes(file.begin() + 54 + 4 * i, file.begin() + 58 + 4 * i),
              (Bytes{uint8_t(i), uint8_t(i), uint8_t(i), 0}));
  // With alphaOnly, each pixel is the fourth byte of its 4-byte texel: 40, 50, 60.
  EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), (Bytes{40, 50, 60, 0}));

  // Without alphaOnly the same image is 24-bit.
  file = Write(image, false, 0);
  EXPECT_EQ(file[28], 24);
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));

  // An A8 image is written as 8-bit even without alphaOnly. Each 2-pixel row pads to 4.
  Held<ZImage> grey = MakeImage(kImageFormat_A8, 2, 2, {1, 2, 3, 4});
  file = Write(grey, false, 0);
  EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), (Bytes{1, 2, 0, 0, 3, 4, 0, 0}));
}

TEST(ZBmpWriter, SixteenBitTexelsInTheFilesLayout) {
  // Red 31 in the image's low bits becomes the file's high 5-5-5 field.
  Held<ZImage> x1 = MakeImage(kImageFormat_X1R5G5B5, 2, 1, {0x1F, 0x00, 0x00, 0x7C});
  // The texels read little-endian are 0x001F and 0x7C00. They are written as 0x7C00 and 0x001F, so
  // the red and blue fields trade places.
  Bytes file = Write(x1, false, 0);
  EXPECT_EQ(file[28], 16);
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{0x00, 0x7C, 0x1F, 0x00}));
  // R5G6B5: green loses its low bit.
  Held<ZImage> r565 = MakeImage(kImageFormat_R5G6B5, 1, 1, {0xE0, 0x07});
  file = Write(r565, false, 0);
  // 0x07E0 is green 63 in six bits. 63 >> 1 = 31 in the five-bit field gives 0x03E0, and the
  // single 2-byte texel pads to 4.
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{0xE0, 0x03, 0, 0}));
}

TEST(ZBmpWriter, MipLevelWritesThatLevelsRows) {
  Held<ZImage> image = Make<ZImage>();
  image->SetFormat(kImageFormat_R8G8B8);
  image->SetWidth(64);
  image->SetHeight(64);
  image->SetMipLevels(2);
  ASSERT_EQ(image->Initialize(), S_OK);
  uint8_t* level1 = image->m_Data.EditInPlace() + image->m_Offsets[1];
  level1[0] = 0xAA;
  level1[31 * image->m_Strides[1] + 31 * 3 + 2] = 0xBB;
  const Bytes file = Write(image, false, 1);
  // Level 1 of 64 × 64 is 32 × 32, with 32 × 3 = 96 bytes per row and no padding.
  ASSERT_EQ(file.size(), 54u + 32 * 96);
  EXPECT_EQ(U32(file, 18), 32u);
  EXPECT_EQ(U32(file, 22), 32u);
  // Byte 0 of the first texel lands at byte 2 of the first file pixel, because the bytes are
  // reversed. Byte 2 of the last texel lands 3 bytes from the end.
  EXPECT_EQ(file[54 + 2], 0xAA);
  EXPECT_EQ(file.back(), 0);
  EXPECT_EQ(file[file.size() - 3], 0xBB);
}

TEST(ZBmpWriter, RefusedImagesWriteNothing) {
  struct Row {
    const char* what;
    Held<ZImage> image;
    unsigned level;
  };
  Held<ZImage> damaged = MakeImage(kImageFormat_R8G8B8, 4, 4);
  // Cuts the data to 10 bytes, short of the 4 × 4 × 3 = 48 the format needs.
  damaged->m_Data.Edit(10);
  const Row rows[] = {
      {"X8R8G8B8", MakeImage(kImageFormat_X8R8G8B8, 2, 2), 0},
      {"P8", MakeImage(kImageFormat_P8, 2, 2), 0},
      {"console", MakeImage(kImageFormat_NgcRGBA8, 4, 4), 0},
      {"level past the last", MakeImage(kImageFormat_R8G8B8, 4, 4), 1},
      {"data cut short", damaged, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(Write(row.image, false, row.level, E_FAIL).empty());
  }
  ZuvPtr<IZMemoryMappedStream> stream(ZuvCreateMemoryStream(false));
  EXPECT_EQ(WriteBmp(nullptr, stream, false, 0), E_INVALIDARG);
}

// A stream that takes `room` bytes and then fails.
class FullStream final : public IZStream {
 public:
  // The stream lives on the stack, so reference counting is a no-op. Write takes the whole request
  // or nothing.
  explicit FullStream(uint32_t room) : m_room(room) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return ZuvStreamQueryInterface(this, iid, out);
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Read(void*, uint32_t, uint32_t* done) override {
    if (done) *done = 0;
    return S_OK;
  }
  HRESULT Write(const void*, uint32_t n, uint32_t* done) override {
    if (n > m_room) {
      if (done) *done = 0;
      return E_OUTOFMEMORY;
    }
    m_room -= n;
    if (done) *done = n;
    return S_OK;
  }
  HRESULT Seek(int32_t, int32_t, uint32_t*) override { return S_OK; }
  HRESULT SetSize(uint32_t) override { return S_OK; }
  HRESULT Stat(ZStreamStats*) override { return S_OK; }

 private:
  uint32_t m_room;
};

TEST(ZBmpWriter, FailingWriteIsReported) {
  Held<ZImage> image = MakeImage(kImageFormat_R8G8B8, 3, 2);
  // The file needs 78 bytes, so each room falls short. 54 is the header's length, and 66 adds one
  // 12-byte padded row.
  for (uint32_t room : {0u, 54u, 66u}) {
    FullStream stream(room);
    EXPECT_EQ(WriteBmp(image, &stream, false, 0), E_OUTOFMEMORY) << room;
  }
}

}  // namespace

/*
 * Builds and reads back the fixtures the image tests use: images filled from packed texel bytes,
 * level-0 texels copied out without stride padding, and memory streams over byte vectors and back
 * again. It also assembles TGA files header field by header field and writes TIFF files through
 * libtiff. ImageLoaderTest creates a loader by class id in SetUp. Load then hands that loader a
 * stream over the file bytes and a fresh image, and checks that a refusal leaves the image
 * untouched.
 */
#include "ZImageTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IZuvmo.h"

// Format, size and one mip level are set before Initialize, which allocates m_Data and the level
// offsets and strides that Level0 reads later.
Held<ZImage> MakeImage(ImageFormat format, uint16_t width, uint16_t height, const Bytes& texels) {
  Held<ZImage> image = Make<ZImage>();
  image->SetFormat(format);
  image->SetWidth(width);
  image->SetHeight(height);
  image->SetMipLevels(1);
  EXPECT_EQ(image->Initialize(), S_OK);
  if (!texels.empty()) {
    EXPECT_EQ(texels.size(), image->m_Data.GetCount());
    uint8_t* data = image->m_Data.EditInPlace();
    // Copies at most the allocated count, so a fixture of the wrong size fails the expectation
    // above without writing past the buffer.
    std::memcpy(data, texels.data(), std::min<size_t>(texels.size(), image->m_Data.GetCount()));
  }
  return image;
}

Bytes Level0(const ZImage* image) {
  const ZImageFormatInfo* info = ZuvGetImageFormatInfo(image->GetFormat());
  // An unknown format or an image with no levels gives an empty vector.
  if (!info || image->m_Strides.GetCount() == 0) return {};
  // Only a row's texels are kept: for width 3 at 24 bits per pixel rowBytes is 9, so with a stride
  // of, say, 12 the last 3 bytes of each row are skipped.
  const uint32_t rowBytes = image->GetWidth() * info->bitsPerPixel / 8;
  Bytes out;
  for (uint32_t y = 0; y < image->GetHeight(); ++y) {
    const uint8_t* row = image->m_Data.GetData() + image->m_Offsets[0] + y * image->m_Strides[0];
    out.insert(out.end(), row, row + rowBytes);
  }
  return out;
}

ZuvPtr<IZMemoryMappedStream> StreamOver(const Bytes& bytes) {
  return ZuvPtr<IZMemoryMappedStream>(
      ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

// Copies from the start of the buffer for the size Stat reports, whatever the stream's position.
Bytes StreamBytes(IZMemoryMappedStream* stream) {
  ZStreamStats stats{};
  stream->Stat(&stats);
  ZStreamBuffer buffer{};
  stream->GetBuffer(&buffer);
  return Bytes(buffer.data, buffer.data + stats.size);
}

void ImageLoaderTest::SetUp() {
  // ASSERT in SetUp stops the test before any Load call on a loader that could not be made.
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(m_clsid, IID_IZImageLoader,
                                          reinterpret_cast<void**>(&m_loader)),
            S_OK);
}

Held<ZImage> ImageLoaderTest::Load(const Bytes& file) {
  Held<ZImage> image = Make<ZImage>();
  // A marker value, checked again below to prove that a refused load left the image's flags alone.
  image->SetFlags(0x40);
  ZuvPtr<IZMemoryMappedStream> stream = StreamOver(file);
  HRESULT hr = m_loader->Load(stream, image);
  if (SUCCEEDED(hr)) return image;
  // Any other failure code counts as a test failure, and so does a changed width, data or flags;
  // the caller then gets null.
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(image->m_Data.GetCount(), 0u);
  EXPECT_EQ(image->GetFlags(), 0x40);
  return {};
}

Bytes Tga::Build() const {
  // The 18-byte header, each 16-bit field low byte first; the four zeros fill the two 16-bit
  // origin fields.
  Bytes b = {uint8_t(id.size()), colorMapType, imageType, uint8_t(mapFirst), uint8_t(mapFirst >> 8),
             uint8_t(mapLength), uint8_t(mapLength >> 8), mapBits, 0, 0, 0, 0, uint8_t(width),
             uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), bits, descriptor};
  // Id, colour map and pixel bytes follow the header as given, with no check against the header
  // fields.
  for (const Bytes* part : {&id, &map, &pixels}) b.insert(b.end(), part->begin(), part->end());
  if (footer) {
    // Eight zero bytes for the extension and developer offsets, then the 17-character signature
    // and its null terminator: 26 bytes in all.
    Bytes tail(8, 0);
    const char* tag = "TRUEVISION-XFILE.";
    tail.insert(tail.end(), tag, tag + 18);
    b.insert(b.end(), tail.begin(), tail.end());
  }
  return b;
}

Bytes WriteTiff(uint32_t width, uint32_t height, uint16_t channels, const Bytes& rows,
                uint16_t compression) {
  // mkstemp makes a unique file from the pattern; it is closed at once because libtiff reopens it
  // by path.
  char path[] = "/tmp/zscn_tif_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  TIFF* tif = TIFFOpen(path, "w");
  EXPECT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
  if (channels == 4) {
    const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  for (uint32_t y = 0; y < height; ++y) {
    // Row y covers bytes y*width*channels up to the next row's start: for width 2 and 3 channels,
    // row 1 is bytes 6 to 11.
    Bytes row(rows.begin() + y * width * channels, rows.begin() + (y + 1) * width * channels);
    EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
  }
  TIFFClose(tif);
  Bytes bytes;
  // The file is read back whole after TIFFClose has written it out; if it cannot be opened the
  // result is empty.
  if (FILE* file = std::fopen(path, "rb")) {
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
  }
  std::remove(path);
  return bytes;
}


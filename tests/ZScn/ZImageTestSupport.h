// Helpers of the image tests: images made from texel bytes, their level-0
// texels read back, and memory streams over fixture bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "IZImageLoader.h"
#include "ZImage.h"
#include "ZMemoryStream.h"
#include "ZScnTestSupport.h"

// A one-level image of the format and size whose level 0 holds the bytes
// (packed rows, bottom row first).
Held<ZImage> MakeImage(ImageFormat format, uint16_t width, uint16_t height,
                       const Bytes& texels = {});
// Level 0 as packed rows (each row's texels without stride padding).
Bytes Level0(const ZImage* image);
// A memory stream holding the bytes, position 0.
ZuvPtr<IZMemoryMappedStream> StreamOver(const Bytes& bytes);
// What the stream holds.
Bytes StreamBytes(IZMemoryMappedStream* stream);

// A TGA file, field by field (a 2 x 2 24-bit true-colour picture unless
// changed).
struct Tga {
  uint8_t colorMapType = 0;
  uint8_t imageType = 2;
  uint16_t mapFirst = 0;
  uint16_t mapLength = 0;
  uint8_t mapBits = 0;
  uint16_t width = 2;
  uint16_t height = 2;
  uint8_t bits = 24;
  uint8_t descriptor = 0;
  Bytes id, map, pixels;
  bool footer = true;  // the 26-byte footer of the newer format

  Bytes Build() const;
};

// A TIFF written by libtiff: `channels` 8-bit samples a pixel (3, or 4 with
// an associated alpha, which libtiff hands on as it is; an unassociated one
// it would premultiply), rows given top row first.
Bytes WriteTiff(uint32_t width, uint32_t height, uint16_t channels, const Bytes& rows,
                uint16_t compression = 1);

// Tests of an image loader made by class id: Load hands it the bytes and a
// fresh image, and checks that a refusal is E_FAIL with the image as it
// was.
class ImageLoaderTest : public ::testing::Test {
 protected:
  explicit ImageLoaderTest(REFCLSID clsid) : m_clsid(clsid) {}
  void SetUp() override;
  // The loaded image, or null when the loader refused the bytes.
  Held<ZImage> Load(const Bytes& file);

  ZuvPtr<IZImageLoader> m_loader;

 private:
  CLSID m_clsid;
};

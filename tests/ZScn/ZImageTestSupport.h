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

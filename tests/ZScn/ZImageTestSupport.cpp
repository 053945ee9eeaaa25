#include "ZImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "IZuvmo.h"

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
    std::memcpy(data, texels.data(), std::min<size_t>(texels.size(), image->m_Data.GetCount()));
  }
  return image;
}

Bytes Level0(const ZImage* image) {
  const ZImageFormatInfo* info = ZuvGetImageFormatInfo(image->GetFormat());
  if (!info || image->m_Strides.GetCount() == 0) return {};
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

Bytes StreamBytes(IZMemoryMappedStream* stream) {
  ZStreamStats stats{};
  stream->Stat(&stats);
  ZStreamBuffer buffer{};
  stream->GetBuffer(&buffer);
  return Bytes(buffer.data, buffer.data + stats.size);
}

void ImageLoaderTest::SetUp() {
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(m_clsid, IID_IZImageLoader,
                                          reinterpret_cast<void**>(&m_loader)),
            S_OK);
}

Held<ZImage> ImageLoaderTest::Load(const Bytes& file) {
  Held<ZImage> image = Make<ZImage>();
  image->SetFlags(0x40);
  ZuvPtr<IZMemoryMappedStream> stream = StreamOver(file);
  HRESULT hr = m_loader->Load(stream, image);
  if (SUCCEEDED(hr)) return image;
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(image->m_Data.GetCount(), 0u);
  EXPECT_EQ(image->GetFlags(), 0x40);
  return {};
}

/*
 * Writes one mip level of a ZImage as a BMP file. WriteBmp picks the bit depth from the format and
 * fills the 14-byte file header and the 40-byte info header through Put16 and Put32, which store
 * values low byte first as BMP requires. For 8-bit output it adds a grey-ramp palette, then
 * converts each texel row into one padded row buffer and writes the rows one at a time. WriteAll
 * turns a short write into E_FAIL, so any failure stops the file where it is.
 */
#include "ZBmpWriter.h"

#include <cstring>
#include <vector>

#include "ZImageOperations.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// 256 palette entries of four bytes each, in BMP's blue, green, red, reserved order.
constexpr uint32_t kPaletteSize = 256 * 4;
constexpr uint32_t kPixelsPerMetre = 2834;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

HRESULT WriteAll(IZStream* stream, const void* data, uint32_t n) {
  uint32_t done = 0;
  HRESULT hr = stream->Write(data, n, &done);
  if (FAILED(hr)) return hr;
  return done == n ? S_OK : E_FAIL;
}

// One 16-bit texel in the file's 5-5-5 layout (blue in the low bits).
uint32_t To555(uint32_t v, bool sixBitGreen) {
  const uint32_t r = v & 0x1F;
  const uint32_t g = sixBitGreen ? ((v >> 5) & 0x3F) >> 1 : (v >> 5) & 0x1F;
  const uint32_t b = sixBitGreen ? (v >> 11) & 0x1F : (v >> 10) & 0x1F;
  return b | (g << 5) | (r << 10);
}

}  // namespace

HRESULT WriteBmp(ZImage* image, IZStream* stream, bool alphaOnly, unsigned level) {
  if (!image || !stream) return E_INVALIDARG;
  const uint32_t format = image->GetFormat();
  uint32_t bits = 0;
  switch (format) {
    case kImageFormat_R8G8B8:
      bits = 24;
      break;
    case kImageFormat_A8R8G8B8:
      bits = alphaOnly ? 8 : 24;
      break;
    case kImageFormat_X1R5G5B5:
    case kImageFormat_A1R5G5B5:
    case kImageFormat_R5G6B5:
      bits = 16;
      break;
    case kImageFormat_A8:
      bits = 8;
      break;
    default:
      return E_FAIL;
  }
  ZuvImageLevel texels;
  // The level is checked against the mip count first, and a failing ZuvGetImageLevel also stops
  // the call before any byte is written.
  if (level >= image->GetMipLevels() || !ZuvGetImageLevel(image, level, &texels)) return E_FAIL;

  // A 5-texel row at 24 bits is 15 bytes and pads to 16; at 8 bits it is 5 bytes and pads to 8.
  const uint32_t rowBytes = texels.width * bits / 8;
  const uint32_t paddedRow = (rowBytes + 3) & ~3u;
  // 54 bytes of headers, or 1078 when the palette follows them.
  const uint32_t dataOffset = kFileHeaderSize + kInfoHeaderSize + (bits == 8 ? kPaletteSize : 0);
  const uint64_t imageSize = uint64_t{paddedRow} * texels.height;
  // The file-size field is 32-bit, so a larger file is refused before anything is written.
  if (dataOffset + imageSize > UINT32_MAX) return E_FAIL;

  // Zero-filled, so the reserved bytes at offsets 6 to 9 stay 0.
  uint8_t header[kFileHeaderSize + kInfoHeaderSize] = {};
  header[0] = 'B';
  header[1] = 'M';
  Put32(header + 2, static_cast<uint32_t>(dataOffset + imageSize));
  Put32(header + 10, dataOffset);
  Put32(header + 14, kInfoHeaderSize);
  Put32(header + 18, texels.width);
  Put32(header + 22, texels.height);
  Put16(header + 26, 1);
  Put16(header + 28, bits);
  Put32(header + 30, 0);
  Put32(header + 34, static_cast<uint32_t>(imageSize));
  Put32(header + 38, kPixelsPerMetre);
  Put32(header + 42, kPixelsPerMetre);
  Put32(header + 46, bits == 8 ? 256 : 0);
  Put32(header + 50, bits == 8 ? 256 : 0);
  HRESULT hr = WriteAll(stream, header, sizeof header);
  if (FAILED(hr)) return hr;
  if (bits == 8) {
    uint8_t palette[kPaletteSize];
    for (uint32_t i = 0; i < 256; ++i) {
      palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
      palette[4 * i + 3] = 0;
    }
    hr = WriteAll(stream, palette, kPaletteSize);
    if (FAILED(hr)) return hr;
  }

  // Allocated once. Each row overwrites only its first rowBytes, so the padding bytes stay zero
  // for every row.
  std::vector<uint8_t> row(paddedRow, 0);
  for (uint32_t y = 0; y < texels.height; ++y) {
    const uint8_t* from = texels.texels + size_t{y} * texels.stride;
    uint8_t* to = row.data();
    switch (format) {
      case kImageFormat_R8G8B8:
        for (uint32_t x = 0; x < texels.width; ++x, from += 3, to += 3) {
          // Writes the three bytes of each texel in reverse order.
          to[0] = from[2];
          to[1] = from[1];
          to[2] = from[0];
        }
        break;
      case kImageFormat_A8R8G8B8:
        if (alphaOnly) {
          // Takes the fourth byte of each 4-byte texel.
          for (uint32_t x = 0; x < texels.width; ++x) to[x] = from[4 * x + 3];
        } else {
          for (uint32_t x = 0; x < texels.width; ++x, from += 4, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
          }
        }
        break;
      case kImageFormat_A8:
        std::memcpy(to, from, texels.width);
        break;
      default:  // the 16-bit formats
        for (uint32_t x = 0; x < texels.width; ++x) {
          // Each 16-bit texel is read low byte first.
          const uint32_t v = from[2 * x] | (from[2 * x + 1] << 8);
          Put16(to + 2 * x, To555(v, format == kImageFormat_R5G6B5));
        }
        break;
    }
    hr = WriteAll(stream, row.data(), paddedRow);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

/*
 * Turns an image into a Direct3D 8 texture. ZD3DGetTextureFormats picks a first format, always
 * A8R8G8B8, and a second one for the image's format. ZD3DConvertPixels rewrites a run of pixels
 * into either format. ZD3DCreateImageTexture counts how many leading mip levels the image's data,
 * strides and offsets really cover, then creates a default-pool texture with that many levels,
 * falling back to the second format if the first is refused. It also creates a system-memory
 * staging texture of the same format, converts each level into the staging texture row by row, and
 * copies all levels to the device texture with UpdateTexture.
 */
#include "ZD3DImageTexture.h"

#include <algorithm>
#include <cstring>

#include "ZImage.h"
#include "ZRenderUnit.h"
#include "ZuvLog.h"

namespace {

// These write through memcpy in the host's byte order, so the destination needs no alignment.
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Store16(uint8_t* p, uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}

// A channel of `bits` bits widened to 8 by repeating its top bits.
uint32_t Widen(uint32_t value, int bits) {
  // For example, 5-bit 31 gives 248 | 7 = 255 and 5-bit 16 gives 128 | 4 = 132, so full and empty
  // channels map to 255 and 0 exactly.
  const uint32_t v = value << (8 - bits);
  return (v | (v >> bits)) & 0xFF;
}

// The channels of the image's 16-bit texels (red in the low bits).
struct Texel16 {
  uint32_t r, g, b, a;  // as stored: 5 or 6 bits, alpha 0 or 1
  int greenBits;
};

Texel16 Read16(uint32_t imageFormat, const uint8_t* p) {
  // The two bytes are combined as a little-endian word whatever the host order is.
  const uint32_t v = p[0] | (p[1] << 8);
  // Here red is in bits 0-4, green in bits 5-10 and blue in bits 11-15; alpha is fixed at 1.
  if (imageFormat == kImageFormat_R5G6B5) return {v & 31, (v >> 5) & 63, (v >> 11) & 31, 1, 6};
  // Only A1R5G5B5 takes alpha from bit 15; X1R5G5B5 ignores that bit and is opaque.
  const uint32_t alpha = imageFormat == kImageFormat_A1R5G5B5 ? v >> 15 : 1;
  return {v & 31, (v >> 5) & 31, (v >> 10) & 31, alpha, 5};
}

// Only reached after ZD3DGetTextureFormats accepted the format, so the 0 for other formats does
// not reach the level checks.
uint32_t BytesPerImagePixel(uint32_t imageFormat) {
  switch (imageFormat) {
    case kImageFormat_R8G8B8: return 3;
    case kImageFormat_A8R8G8B8:
    case kImageFormat_X8R8G8B8: return 4;
    case kImageFormat_X1R5G5B5:
    case kImageFormat_A1R5G5B5:
    case kImageFormat_R5G6B5: return 2;
    case kImageFormat_A8: return 1;
    default: return 0;
  }
}

// The 16-bit texel as the device's 16-bit layout of the same channels.
bool Convert16To16(uint32_t imageFormat, D3DFORMAT format, const uint8_t* s, uint8_t* d,
                   uint32_t count) {
  // Only these three pairs of the same channel layout are converted; any other pair returns false
  // with nothing written.
  const bool match = (imageFormat == kImageFormat_R5G6B5 && format == D3DFMT_R5G6B5) ||
                     (imageFormat == kImageFormat_X1R5G5B5 && format == D3DFMT_X1R5G5B5) ||
                     (imageFormat == kImageFormat_A1R5G5B5 && format == D3DFMT_A1R5G5B5);
  if (!match) return false;
  for (uint32_t i = 0; i < count; ++i, s += 2, d += 2) {
    const Texel16 t = Read16(imageFormat, s);
    // The device layouts keep red in the high bits, so channels are repacked; a pure-red R5G6B5
    // texel 0x001F becomes 31 << 11 = 0xF800.
    if (t.greenBits == 6)
      Store16(d, t.r << 11 | t.g << 5 | t.b);
    else
      Store16(d, t.a << 15 | t.r << 10 | t.g << 5 | t.b);
  }
  return true;
}

}  // namespace

// Either output pointer may be null to skip it; on false neither is written.
bool ZD3DGetTextureFormats(uint32_t imageFormat, D3DFORMAT* first, D3DFORMAT* second) {
  D3DFORMAT other;
  switch (imageFormat) {
    case kImageFormat_R8G8B8:
    case kImageFormat_R5G6B5: other = D3DFMT_R5G6B5; break;
    case kImageFormat_A8R8G8B8:
    case kImageFormat_X8R8G8B8: other = D3DFMT_A4R4G4B4; break;
    case kImageFormat_X1R5G5B5: other = D3DFMT_X1R5G5B5; break;
    case kImageFormat_A1R5G5B5: other = D3DFMT_A1R5G5B5; break;
    case kImageFormat_A8: other = D3DFMT_A8; break;
    default: return false;
  }
  if (first) *first = D3DFMT_A8R8G8B8;
  if (second) *second = other;
  return true;
}

bool ZD3DConvertPixels(uint32_t imageFormat, D3DFORMAT format, const uint8_t* s, uint8_t* d,
                       uint32_t count) {
  switch (imageFormat) {
    case kImageFormat_R8G8B8:
      if (format == D3DFMT_A8R8G8B8) {
        for (uint32_t i = 0; i < count; ++i, s += 3, d += 4)
          Store32(d, 0xFF000000u | s[0] << 16 | s[1] << 8 | s[2]);
        return true;
      }
      if (format == D3DFMT_R5G6B5) {
        for (uint32_t i = 0; i < count; ++i, s += 3, d += 2)
          Store16(d, (s[0] & 0xF8u) << 8 | (s[1] & 0xFCu) << 3 | s[2] >> 3);
        return true;
      }
      return false;
    case kImageFormat_A8R8G8B8:
    case kImageFormat_X8R8G8B8: {
      // The fourth byte of X8R8G8B8 is not alpha, so these texels get alpha 255.
      const bool opaque = imageFormat == kImageFormat_X8R8G8B8;
      if (format == D3DFMT_A8R8G8B8) {
        for (uint32_t i = 0; i < count; ++i, s += 4, d += 4)
          Store32(d, uint32_t{opaque ? uint8_t{255} : s[3]} << 24 | s[0] << 16 | s[1] << 8 | s[2]);
        return true;
      }
      if (format == D3DFMT_A4R4G4B4) {
        for (uint32_t i = 0; i < count; ++i, s += 4, d += 2) {
          const uint32_t alpha = opaque ? 255u : s[3];
          // Keeps the top nibble of each channel.
          Store16(d, (alpha >> 4) << 12 | (s[0] >> 4u) << 8 | (s[1] >> 4u) << 4 | s[2] >> 4u);
        }
        return true;
      }
      return false;
    }
    case kImageFormat_X1R5G5B5:
    case kImageFormat_A1R5G5B5:
    case kImageFormat_R5G6B5:
      if (format == D3DFMT_A8R8G8B8) {
        for (uint32_t i = 0; i < count; ++i, s += 2, d += 4) {
          const Texel16 t = Read16(imageFormat, s);
          // Stored alpha 0 or 1 becomes 0 or 255.
          Store32(d, (t.a ? 0xFF000000u : 0u) | Widen(t.r, 5) << 16 | Widen(t.g, t.greenBits) << 8 |
                         Widen(t.b, 5));
        }
        return true;
      }
      return Convert16To16(imageFormat, format, s, d, count);
    case kImageFormat_A8:
      if (format == D3DFMT_A8R8G8B8) {
        // The byte becomes alpha, over black colour channels.
        for (uint32_t i = 0; i < count; ++i, ++s, d += 4) Store32(d, uint32_t{*s} << 24);
        return true;
      }
      if (format == D3DFMT_A8) {
        std::memcpy(d, s, count);
        return true;
      }
      return false;
    default:
      return false;
  }
}

IDirect3DTexture8* ZD3DCreateImageTexture(ZImage* image, IDirect3DDevice8* device) {
  if (!image || !device) return nullptr;
  const uint32_t format = image->GetFormat();
  const uint32_t width = image->GetWidth();
  const uint32_t height = image->GetHeight();
  D3DFORMAT first, second;
  if (!ZD3DGetTextureFormats(format, &first, &second)) {
    LogWarningStream() << "No texture for image '" << image->GetName() << "': format " << format
                       << " has no texture conversion\n";
    return nullptr;
  }
  // The leading levels whose rows the data holds, at least level 0.
  const uint32_t bytes = BytesPerImagePixel(format);
  // A mip count of 0 is treated as one level.
  const uint32_t wanted = std::max<uint32_t>(1, image->GetMipLevels());
  uint32_t levels = 0;
  for (; levels < wanted; ++levels) {
    const uint32_t w = std::max<uint32_t>(1, width >> levels);
    const uint32_t h = std::max<uint32_t>(1, height >> levels);
    // Stops once both sizes have shifted to zero. For a 4 x 2 image, levels 0 to 2 are 4 x 2, 2 x
    // 1 and 1 x 1 (the height is clamped), and level 3 stops the count.
    if (levels > 0 && (width >> levels) == 0 && (height >> levels) == 0) break;  // past 1 x 1
    if (levels >= image->m_Strides.GetCount() || levels >= image->m_Offsets.GetCount()) break;
    const uint64_t stride = image->m_Strides[levels];
    // This is the byte just past the last row's pixels. For 8 x 4 RGB at offset 0 with stride 24,
    // it is 3 * 24 + 24 = 96. The sum is computed in 64 bits.
    const uint64_t end = image->m_Offsets[levels] + (h - 1) * stride + uint64_t{w} * bytes;
    // A level whose rows are too narrow or reach past the data ends the count, so no later level
    // is made either.
    if (stride < uint64_t{w} * bytes || end > image->m_Data.GetCount()) break;
  }
  if (width == 0 || height == 0 || levels == 0) {
    LogWarningStream() << "No texture for image '" << image->GetName() << "': its data does not hold its "
                       << width << " x " << height << " pixels\n";
    return nullptr;
  }

  // Tracks which format the device accepted, so the staging texture and the conversion use the
  // same one.
  D3DFORMAT chosen = first;
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(device->CreateTexture(width, height, levels, 0, first, D3DPOOL_DEFAULT, &texture))) {
    chosen = second;
    if (FAILED(device->CreateTexture(width, height, levels, 0, second, D3DPOOL_DEFAULT, &texture)))
      texture = nullptr;
  }
  IDirect3DTexture8* staging = nullptr;
  // The staging copy needs the same size, levels and format for UpdateTexture to copy it into the
  // default-pool texture.
  if (!texture ||
      FAILED(device->CreateTexture(width, height, levels, 0, chosen, D3DPOOL_SYSTEMMEM, &staging)) ||
      !staging) {
    LogWarningStream() << "No texture for image '" << image->GetName() << "': the device refused a "
                       << width << " x " << height << " texture\n";
    if (texture) texture->Release();
    return nullptr;
  }
  for (uint32_t level = 0; level < levels; ++level) {
    const uint32_t w = std::max<uint32_t>(1, width >> level);
    const uint32_t h = std::max<uint32_t>(1, height >> level);
    D3DLOCKED_RECT locked{};
    // A level that fails to lock is skipped and keeps whatever the texture held.
    if (FAILED(staging->LockRect(level, &locked, nullptr, 0)) || !locked.pBits) continue;
    const uint8_t* rows = image->m_Data.GetData() + image->m_Offsets[level];
    // Rows are converted one at a time because the image's stride and the locked pitch can differ.
    // Every format pair that can be chosen has a conversion.
    for (uint32_t row = 0; row < h; ++row)
      ZD3DConvertPixels(format, chosen, rows + uint64_t{row} * image->m_Strides[level],
                        static_cast<uint8_t*>(locked.pBits) + int64_t{row} * locked.Pitch, w);
    staging->UnlockRect(level);
  }
  // The staging copy is released afterwards; the caller holds the texture's one reference.
  device->UpdateTexture(staging, texture);
  staging->Release();
  return texture;
}

/*
 * Provides pixel helpers for the formats textures and surfaces keep: byte sizes, 4-byte-aligned
 * row pitches, one pixel read back as 0xAARRGGBB, and the length of a mip chain. PitchOf builds on
 * BytesPerPixel, so a format that BytesPerPixel does not list gets pitch 0.
 */
#include "Formats.h"

#include <cstring>

namespace zwin_d3d8 {

UINT BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return 2;
    case D3DFMT_A8:
    case D3DFMT_L8: return 1;
    default: return 0;
  }
}

// Example: R5G6B5 at width 3 is 6 bytes, rounded up to 8.
UINT PitchOf(D3DFORMAT format, UINT width) { return (BytesPerPixel(format) * width + 3) & ~3u; }

namespace {
// Example: a full 5-bit field 31 becomes 248 | 7 = 255, and 0 stays 0.
DWORD Expand(DWORD value, int bits) {
  // Replicates the top bits so that a full field gives 255.
  DWORD v = value << (8 - bits);
  return v | (v >> bits);
}
}  // namespace

DWORD ReadPixelArgb(D3DFORMAT format, const BYTE* p) {
  switch (format) {
    case D3DFMT_A8R8G8B8: {
      DWORD v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case D3DFMT_X8R8G8B8: {
      DWORD v;
      std::memcpy(&v, p, 4);
      return v | 0xFF000000u;
    }
    case D3DFMT_A8: return static_cast<DWORD>(p[0]) << 24;
    case D3DFMT_L8: return 0xFF000000u | p[0] * 0x010101u;
    default: break;
  }
  // 16-bit pixels are assembled low byte first, whatever the host's byte order.
  const DWORD v = p[0] | (p[1] << 8);
  DWORD a = 255, r = 0, g = 0, b = 0;
  switch (format) {
    case D3DFMT_R5G6B5:
      r = Expand(v >> 11, 5), g = Expand((v >> 5) & 63, 6), b = Expand(v & 31, 5);
      break;
    case D3DFMT_A1R5G5B5:
      a = (v & 0x8000) ? 255 : 0;
      [[fallthrough]];
    case D3DFMT_X1R5G5B5:
      r = Expand((v >> 10) & 31, 5), g = Expand((v >> 5) & 31, 5), b = Expand(v & 31, 5);
      break;
    case D3DFMT_A4R4G4B4:
      a = Expand(v >> 12, 4);
      [[fallthrough]];
    case D3DFMT_X4R4G4B4:
      r = Expand((v >> 8) & 15, 4), g = Expand((v >> 4) & 15, 4), b = Expand(v & 15, 4);
      break;
    default: return 0;
  }
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Halves each side, stopping at 1, until both are 1. Example: 256 x 64 gives 9 levels, while 1 x 1
// or 0 x 0 gives 1.
UINT FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

}  // namespace zwin_d3d8

// What the renderer's drawing tests, the demo scene and the benchmark draw
// with: the lit effect file (one vertex stream of positions, normals and
// texture coordinates, one lit and textured pass), the 2 x 2 image of four
// colours, the image of a font in which only "A" and "C" are opaque, and
// colour comparisons with a tolerance. Only engine containers are used, so
// that programs which link no plug-in include it too.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZImage.h"
#include "ZuvPtr.h"
#include "win/types.h"

namespace rendertest {

constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr DWORD kYellow = 0xFFFFFF00, kBlack = 0xFF000000;

// An effect file's four-character code (a label, a parameter), first
// character in the highest byte.
constexpr uint32_t EffectCode(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// An effect file's declaration of the vertex stream VPOS: positions POS0,
// normals NRM0 and texture coordinates UV00, 32 bytes a vertex.
inline constexpr char kEffectVertexStream[] =
    "VERTEXSTREAM VPOS {\n"
    "  FVF D3DFVF_XYZ D3DFVF_NORMAL D3DFVF_TEX1 END\n"
    "  FLOAT3 POSITION LABEL POS0\n"
    "  FLOAT3 NORMAL LABEL NRM0\n"
    "  FLOAT2 TEXCOORD0 LABEL UV00\n"
    "}\n";
constexpr uint32_t kPositions = EffectCode("POS0");
constexpr uint32_t kNormals = EffectCode("NRM0");
constexpr uint32_t kTexCoords = EffectCode("UV00");

// The effect "LIT": the stream VPOS through one pass that lights with the
// device's lights (no ambient light), draws both faces and samples the
// texture of the parameter TEX0 as it is.
inline const std::string kLitEffect =
    std::string("PARAMETER TEX0\n") + kEffectVertexStream +
    "VERTEXSHADER VLIT {\n"
    "  STREAM VPOS\n"
    "}\n"
    "TECHNIQUE TLIT LODVALID 0\n"
    "  PASS PLIT\n"
    "    VERTEXSHADER VLIT\n"
    "    Z_LIGHTINGENABLE true false false kNormalizeAlways 0 0 0 1\n"
    "    Z_CULLFACE kCullModeOff\n"
    "    Z_TEXTURESTAGE true 0 0 1.0 kAddressModeClamp kAddressModeClamp kFilterModeNearest "
    "kFilterModeNearest kFilterModeNone <TEX0>\n"
    "  END PLIT\n"
    "END TLIT\n"
    "ENDFILE\n";
constexpr uint32_t kLitTexture = EffectCode("TEX0");

// A new A8R8G8B8 image of width x height, every texel 0, held.
inline ZuvPtr<ZImage> BlankImage(uint16_t width, uint16_t height) {
  ZuvPtr<ZImage> image(ZuvCreateContainer<ZImage>());
  image->SetFormat(kImageFormat_A8R8G8B8);
  image->SetWidth(width);
  image->SetHeight(height);
  if (FAILED(image->Initialize())) return {};
  std::memset(image->m_Data.EditInPlace(), 0, image->m_Data.GetCount());
  return image;
}

// Writes an opaque texel of 0xAARRGGBB colour (an image's bytes red,
// green, blue, alpha) at (x, row), rows counted from the bottom as stored.
inline void PutTexel(ZImage* image, uint32_t x, uint32_t row, DWORD color) {
  uint8_t* texel = image->m_Data.EditInPlace() + row * image->m_Strides[0] + 4 * x;
  texel[0] = static_cast<uint8_t>(color >> 16);
  texel[1] = static_cast<uint8_t>(color >> 8);
  texel[2] = static_cast<uint8_t>(color);
  texel[3] = 255;
}

// A 2 x 2 image whose rows (bottom first) are red and green, blue and
// white; null when it cannot be made.
inline ZuvPtr<ZImage> QuarterImage() {
  ZuvPtr<ZImage> image = BlankImage(2, 2);
  if (!image) return image;
  const DWORD texels[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
  for (uint32_t row = 0; row < 2; ++row)
    for (uint32_t x = 0; x < 2; ++x) PutTexel(image.Get(), x, row, texels[row][x]);
  return image;
}

// The image of a font of 16 x 16 cells of `cell` texels a side (for
// ZuvCreateTexFontFromImage) in which only the cells of "A" (red) and "C"
// (green) are opaque. Cell k is row k / 16 from the top of the image (v
// near 1), whose rows are stored bottom first.
inline ZuvPtr<ZImage> TwoGlyphFontImage(uint32_t cell) {
  ZuvPtr<ZImage> image = BlankImage(static_cast<uint16_t>(16 * cell), static_cast<uint16_t>(16 * cell));
  if (!image) return image;
  const std::pair<uint32_t, DWORD> opaque[] = {{'A', kRed}, {'C', kGreen}};
  for (const auto& [code, color] : opaque) {
    const uint32_t top = 16 * cell - (code / 16) * cell;  // one past the cell's highest row
    for (uint32_t row = top - cell; row < top; ++row)
      for (uint32_t x = (code % 16) * cell; x < (code % 16 + 1) * cell; ++x)
        PutTexel(image.Get(), x, row, color);
  }
  return image;
}

// Whether each colour channel of 0xAARRGGBB is within `tolerance` of the
// expected one (alpha is not compared).
inline bool NearColor(DWORD pixel, DWORD expected, int tolerance = 2) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

// Half of each channel, opaque.
constexpr DWORD Half(DWORD color) { return 0xFF000000u | ((color >> 1) & 0x7F7F7F); }

}  // namespace rendertest

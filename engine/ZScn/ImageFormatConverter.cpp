/*
 * Converts an image's level 0 between pixel formats. It looks up a routine for the format pair in
 * a fixed table and runs it over a ConvertJob that describes the source rows and the target after
 * relayout. Each routine reads a source texel into 8-bit RGBA, then writes it either row by row
 * into a packed target or into the 4 x 4 tiles of a console format. Convert handles the
 * same-format case first, reads from a copy when it works in place, lays the target out anew and
 * then fills its texels.
 */
#include "ImageFormatConverter.h"

#include <cstring>
#include <vector>

#include "ZImageOperations.h"
#include "ZuvPtr.h"

namespace {

// What a conversion routine is given.
struct ConvertJob {
  const uint8_t* source;
  uint32_t sourceStride;
  uint32_t width;
  uint32_t height;
  uint8_t* target;
  uint32_t targetStride;
  // ConvertTiles checks this before writing; the row conversions use targetStride alone.
  uint32_t targetSize;  // bytes of target Data (tiled formats)
};

// A texel as 8-bit red, green, blue, alpha.
struct Rgba {
  uint8_t r, g, b, a;
};

// Little-endian: bytes 0x34, 0x12 give 0x1234.
uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Store16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

Rgba ReadRGB8(const uint8_t* t) { return {t[0], t[1], t[2], 255}; }
Rgba ReadRGBA8(const uint8_t* t) { return {t[0], t[1], t[2], t[3]}; }
// Bits 0-4 go to red, 5-9 to green and 10-14 to blue, each shifted up 3 bits; bit 15 picks alpha 0
// or 255. Example: 0x801F gives red 248, green 0, blue 0, alpha 255.
Rgba ReadA1R5G5B5(const uint8_t* t) {
  uint16_t v = Load16(t);
  return {static_cast<uint8_t>((v & 0x1F) << 3), static_cast<uint8_t>(((v >> 5) & 0x1F) << 3),
          static_cast<uint8_t>(((v >> 10) & 0x1F) << 3), static_cast<uint8_t>(v & 0x8000 ? 255 : 0)};
}

// Widened so that narrowing back by 3, 2 and 3 bits gives the same bits.
Rgba ReadR5G6B5(const uint8_t* t) {
  uint16_t v = Load16(t);
  return {static_cast<uint8_t>((v & 0x1F) << 3), static_cast<uint8_t>(((v >> 5) & 0x3F) << 2),
          static_cast<uint8_t>(((v >> 11) & 0x1F) << 3), 255};
}

using ReadTexel = Rgba (*)(const uint8_t*);

// Row-by-row conversions between the packed formats.
template <ReadTexel read, uint32_t sourceBytes, class Write>
void ConvertRows(const ConvertJob& job, uint32_t targetBytes, Write write) {
  for (uint32_t y = 0; y < job.height; ++y) {
    const uint8_t* from = job.source + size_t{y} * job.sourceStride;
    uint8_t* to = job.target + size_t{y} * job.targetStride;
    for (uint32_t x = 0; x < job.width; ++x)
      write(to + size_t{x} * targetBytes, read(from + size_t{x} * sourceBytes));
  }
}

void WriteRGB8(uint8_t* t, Rgba c) {
  t[0] = c.r;
  t[1] = c.g;
  t[2] = c.b;
}
void WriteRGBA8(uint8_t* t, Rgba c) {
  t[0] = c.r;
  t[1] = c.g;
  t[2] = c.b;
  t[3] = c.a;
}
void WriteA1R5G5B5(uint8_t* t, Rgba c) {
  // This mirrors ReadA1R5G5B5: each colour keeps its top 5 bits and alpha keeps its top bit, so
  // any alpha of 128 or more sets bit 15.
  Store16(t, (c.r >> 3) | ((c.g >> 3) << 5) | ((c.b >> 3) << 10) | ((c.a >> 7) << 15));
}

// Tiled output: `texel` writes one texel given the tile's bytes and the
// texel's index inside the tile (0 to 15). Tiles are 4 x 4 texels of
// `tileBytes` bytes.
template <ReadTexel read, uint32_t sourceBytes, class Write>
void ConvertTiles(const ConvertJob& job, uint32_t tileBytes, Write texel) {
  // Rounded up so that partial edge tiles count: width 5 and height 3 give 2 tiles across and 1
  // down.
  const uint32_t tilesAcross = (job.width + 3) / 4;
  const uint32_t tilesDown = (job.height + 3) / 4;
  // A target too small to hold every tile is left untouched and the routine returns.
  if (uint64_t{tilesAcross} * tilesDown * tileBytes > job.targetSize) return;
  // Zeroing first is what leaves texels outside the image at 0.
  std::memset(job.target, 0, size_t{tilesAcross} * tilesDown * tileBytes);
  for (uint32_t y = 0; y < job.height; ++y) {
    const uint8_t* from = job.source + size_t{y} * job.sourceStride;
    for (uint32_t x = 0; x < job.width; ++x) {
      // Example: x 5, y 2 lies in tile 1 of tile row 0, at index 2 * 4 + 1 = 9.
      uint8_t* tile = job.target + (size_t{y / 4} * tilesAcross + x / 4) * tileBytes;
      texel(tile, (y % 4) * 4 + (x % 4), read(from + size_t{x} * sourceBytes));
    }
  }
}

void TileRGBA8(uint8_t* tile, uint32_t i, Rgba c) {
  // Texel 9 writes A and R at bytes 18 and 19, and G and B at bytes 50 and 51.
  tile[2 * i] = c.a;
  tile[2 * i + 1] = c.r;
  tile[32 + 2 * i] = c.g;
  tile[32 + 2 * i + 1] = c.b;
}
void StoreBig16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void TileRGB5A3(uint8_t* tile, uint32_t i, Rgba c) {
  uint32_t v;
  // Example: alpha 200 is below 224, so the 3-bit alpha is 200 >> 5 = 6 and each colour keeps its
  // top 4 bits.
  if (c.a >= 224)
    v = 0x8000 | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
  else
    v = ((c.a >> 5) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4);
  StoreBig16(tile + 2 * i, v);
}
void TileR5G6B5(uint8_t* tile, uint32_t i, Rgba c) {
  StoreBig16(tile + 2 * i, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

using Routine = void (*)(const ConvertJob&);

struct Conversion {
  ImageFormat from;
  ImageFormat to;
  Routine routine;  // null: listed, but no conversion exists
};

// Each entry binds a reader, the source texel size, the target texel or tile size and a writer. An
// entry with a null routine answers CanConvert and Convert exactly as an absent pair does.
const Conversion c_conversions[] = {
    {kImageFormat_A8R8G8B8, kImageFormat_R8G8B8,
     [](const ConvertJob& j) { ConvertRows<ReadRGBA8, 4>(j, 3, WriteRGB8); }},
    {kImageFormat_R8G8B8, kImageFormat_A8R8G8B8,
     [](const ConvertJob& j) { ConvertRows<ReadRGB8, 3>(j, 4, WriteRGBA8); }},
    {kImageFormat_A8R8G8B8, kImageFormat_A1R5G5B5,
     [](const ConvertJob& j) { ConvertRows<ReadRGBA8, 4>(j, 2, WriteA1R5G5B5); }},
    {kImageFormat_A1R5G5B5, kImageFormat_A8R8G8B8,
     [](const ConvertJob& j) { ConvertRows<ReadA1R5G5B5, 2>(j, 4, WriteRGBA8); }},
    {kImageFormat_R8G8B8, kImageFormat_A1R5G5B5,
     [](const ConvertJob& j) { ConvertRows<ReadRGB8, 3>(j, 2, WriteA1R5G5B5); }},
    {kImageFormat_A1R5G5B5, kImageFormat_R8G8B8,
     [](const ConvertJob& j) { ConvertRows<ReadA1R5G5B5, 2>(j, 3, WriteRGB8); }},
    {kImageFormat_R8G8B8, kImageFormat_NgcRGBA8,
     [](const ConvertJob& j) { ConvertTiles<ReadRGB8, 3>(j, 64, TileRGBA8); }},
    {kImageFormat_A8R8G8B8, kImageFormat_NgcRGBA8,
     [](const ConvertJob& j) { ConvertTiles<ReadRGBA8, 4>(j, 64, TileRGBA8); }},
    {kImageFormat_A8R8G8B8, kImageFormat_NgcRGB5A3,
     [](const ConvertJob& j) { ConvertTiles<ReadRGBA8, 4>(j, 32, TileRGB5A3); }},
    {kImageFormat_A1R5G5B5, kImageFormat_NgcRGB5A3,
     [](const ConvertJob& j) { ConvertTiles<ReadA1R5G5B5, 2>(j, 32, TileRGB5A3); }},
    {kImageFormat_R5G6B5, kImageFormat_NgcR5G6B5,
     [](const ConvertJob& j) { ConvertTiles<ReadR5G6B5, 2>(j, 32, TileR5G6B5); }},
    {kImageFormat_A8R8G8B8, kImageFormat_NgcR5G6B5,
     [](const ConvertJob& j) { ConvertTiles<ReadRGBA8, 4>(j, 32, TileR5G6B5); }},
    {kImageFormat_R8G8B8, kImageFormat_NgcR5G6B5,
     [](const ConvertJob& j) { ConvertTiles<ReadRGB8, 3>(j, 32, TileR5G6B5); }},
    {kImageFormat_P8, kImageFormat_NgcCI12A4, nullptr},
    {kImageFormat_P8, kImageFormat_NgcCI8, nullptr},
    {kImageFormat_P4, kImageFormat_NgcCI12A4, nullptr},
    {kImageFormat_P4, kImageFormat_NgcCI8, nullptr},
    {kImageFormat_P4, kImageFormat_NgcCI4, nullptr},
};

Routine FindRoutine(uint32_t from, uint32_t to) {
  // The first matching entry wins, so a listed pair with a null routine hides any later entry for
  // the same pair.
  for (const Conversion& c : c_conversions)
    if (c.from == from && c.to == to) return c.routine;
  return nullptr;
}

}  // namespace

bool ImageFormatConverter::CanConvert(uint32_t from, uint32_t to) {
  return FindRoutine(from, to) != nullptr;
}

HRESULT ImageFormatConverter::Convert(ZImage* source, ImageFormat format, ZImage* target) {
  if (!source) return E_INVALIDARG;
  const bool inPlace = !target || target == source;
  // This is checked before the table, so equal formats succeed even when no routine handles that
  // format.
  if (format == source->GetFormat()) {
    if (inPlace) return S_OK;
    return target->Clone(source);
  }
  const Routine routine = FindRoutine(source->GetFormat(), format);
  if (!routine) return E_NOTIMPL;
  // A routine alone is not enough; the target format also needs format information.
  if (!ZuvGetImageFormatInfo(format)) return E_NOTIMPL;
  ZuvImageLevel level;
  if (!ZuvGetImageLevel(source, 0, &level)) return E_INVALIDARG;

  // In place the source texels are read from a copy taken before the image
  // is laid out again.
  std::vector<uint8_t> copy;
  const uint8_t* texels = level.texels;
  // Relayout replaces the image's texel storage, so the source level is copied before it runs.
  if (inPlace) {
    copy = ZuvCopyImageLevel(level);
    texels = copy.data();
    target = source;
  }
  if (FAILED(ZuvRelayoutImage(target, static_cast<uint16_t>(level.width),
                              static_cast<uint16_t>(level.height), format, 1)))
    return E_INVALIDARG;
  // The stride and byte count are read after relayout, so they describe the new format.
  ConvertJob job = {texels,
                    level.stride,
                    level.width,
                    level.height,
                    target->m_Data.EditInPlace(),
                    target->m_Strides[0],
                    target->m_Data.GetCount()};
  routine(job);
  return S_OK;
}

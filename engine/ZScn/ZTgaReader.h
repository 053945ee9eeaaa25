// The TGA reader: decodes the subset of Truevision TGA files that the
// engine's images come in into an intermediate record, which the TGA
// loader (ZTgaLoader.h) turns into a ZImage.
//
// Supported: image types 1 (colour-mapped, 8-bit indices into a map of
// 24-bit entries), 2 (true colour, 24 or 32 bits), 3 (grey, 8 bits) and
// their run-length encoded forms 9, 10 and 11; rows stored bottom-up or
// top-down, left to right or right to left. Everything else is refused
// with a message in the last-error text.
//
// Files come from outside: every size is checked against the bytes the
// stream really holds before anything is allocated, and a picture larger
// than kZuvTgaMaxPixelBytes is refused.
//
// The verbosity and the last-error text are process-wide, as is every
// reader state; the reader runs on its caller's thread only.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZScnApi.h"

// The pixel formats of a result (OpenGL's constants).
enum : uint32_t {
  kZuvTgaColorIndex = 0x1900,
  kZuvTgaRGB = 0x1907,
  kZuvTgaRGBA = 0x1908,
  kZuvTgaLuminance = 0x1909,
  kZuvTgaLuminanceAlpha = 0x190A,
  kZuvTgaBGR = 0x80E0,
  kZuvTgaBGRA = 0x80E1,
  kZuvTgaABGR = 0x8000,
};

// The largest picture the reader decodes: width x height x bytes a pixel.
inline constexpr uint64_t kZuvTgaMaxPixelBytes = 256u * 1024 * 1024;

struct ZuvTgaImage {
  int32_t width;
  int32_t height;
  int32_t components;       // bytes a pixel: 1, 3 or 4
  uint32_t format;          // kZuvTgaColorIndex, kZuvTgaLuminance, kZuvTgaBGR or kZuvTgaBGRA
  int32_t colorMapEntries;  // first index + length of the file's map, 0 without one
  uint32_t colorMapFormat;  // kZuvTgaRGB with a map, else 0
  uint8_t* colorMap;        // 3 bytes an entry: red, green, blue
  uint8_t* pixels;          // rows from the bottom of the picture up
};

// Reads a TGA from the stream: the header from its start, the footer from
// its end. `name` only names the file in messages. The result's rows run
// from the bottom of the picture up; `flipVertically` turns them over.
// Null on failure (see ZuvTgaGetLastError).
ZSCN_API ZuvTgaImage* ZuvTgaRead(IZStream* stream, const char* name, bool flipVertically);
// Frees a result with its map and pixels (null is allowed).
ZSCN_API void ZuvTgaFree(ZuvTgaImage* image);

// 0 quiet (the start), 1 traces and messages on the info log, 2 and 3 also
// every read.
ZSCN_API void ZuvTgaSetVerbose(uint32_t level);
ZSCN_API uint32_t ZuvTgaGetVerbose();
// The text of the last failure ("" before the first).
ZSCN_API const char* ZuvTgaGetLastError();

// True when the result's format is RGBA or luminance-alpha.
ZSCN_API bool ZuvTgaHasAlpha(const ZuvTgaImage* image);
// A new result holding a colour-mapped result's pixels looked up in its
// map: 3 bytes a pixel for maps of format kZuvTgaRGB or kZuvTgaBGR, 4 for
// kZuvTgaRGBA, kZuvTgaABGR and kZuvTgaBGRA (the map's entries then 4
// bytes). Indices past the map give zero bytes. Null for an image without
// a map or a map of another format.
ZSCN_API ZuvTgaImage* ZuvTgaExpandColorMap(const ZuvTgaImage* image);

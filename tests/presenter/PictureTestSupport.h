// Pictures written by the tests themselves: BMP files built byte by byte,
// PNG and JPEG files written with libpng and libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CDib.h"

using Bytes = std::vector<uint8_t>;

// A BMP file. Rows are given top first, without padding; the writer pads
// them and stores them bottom-up unless topDown.
struct BmpSpec {
  int32_t width = 1;
  int32_t height = 1;  // picture lines (positive)
  uint16_t bits = 24;
  bool topDown = false;
  uint32_t coloursUsed = 0;
  uint32_t headerSize = 40;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB per entry, written as given
  std::vector<Bytes> rows;
  int64_t pixelOffset = -1;  // -1: right after the palette
  uint32_t gap = 0;          // bytes between the palette and the pixels
};
Bytes MakeBmp(const BmpSpec& spec);

// A PNG file: colour type and bit depth as libpng names them; rows top first
// as libpng takes them.
struct PngSpec {
  uint32_t width = 1;
  uint32_t height = 1;
  int colourType = 2;  // PNG_COLOR_TYPE_RGB
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<Bytes> rows;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  Bytes transparency;             // tRNS alpha per palette entry
};
Bytes MakePng(const PngSpec& spec);

// A JPEG file of 1 (grey) or 3 (red, green, blue) components; pixels top
// first without padding.
Bytes MakeJpeg(uint32_t width, uint32_t height, int components, const Bytes& pixels, int quality = 95);

// The 24-bit pixel at (x, y) from the top as 0x00RRGGBB.
uint32_t PixelAt(const CDib& image, int32_t x, int32_t y);
void SetPixel24(CDib& image, int32_t x, int32_t y, uint32_t rgb);
void Fill24(CDib& image, uint32_t rgb);

// Converts the texels of an image's level 0 from one pixel format to
// another, including the tiled console formats (names beginning with Ngc).
//
// Console tiles: the image is cut into 4 x 4 texel tiles, tile rows from
// the first stored row, tiles left to right, texels inside a tile row by
// row. A NgcRGBA8 tile is 64 bytes: 16 pairs (A, R), then 16 pairs (G, B).
// A 16-bit tile is 32 bytes of big-endian texels: NgcR5G6B5 as R5 G6 B5
// from the top bit; NgcRGB5A3 as 1, R5, G5, B5 when alpha is at least 224,
// else 0, A3, R4, G4, B4 (the top bits of each channel). Texels of edge
// tiles that lie outside the image stay 0.
#pragma once

#include <cstdint>

#include "ZImage.h"
#include "ZScnApi.h"
#include "win/types.h"

class ZSCN_API ImageFormatConverter {
 public:
  // Converts level 0 of `source` into `format`. A null target (or the
  // source itself) converts in place; the target gets the source's size,
  // the format, one mip level and new texels. The same format: 0 at once in
  // place, else the target becomes a clone of the source. E_NOTIMPL for a
  // pair of formats without a conversion, E_INVALIDARG for a null source or
  // a level 0 that does not hold the rows its fields claim; the images are
  // then left as they were.
  static HRESULT Convert(ZImage* source, ImageFormat format, ZImage* target);
  // True when Convert has a conversion from one format to the other.
  static bool CanConvert(uint32_t from, uint32_t to);
};

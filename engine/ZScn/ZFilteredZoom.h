// Filtered rescaling of 8-bit image planes at any ratio: a horizontal pass
// into a temporary plane, then a vertical pass, each driven by per-output
// lists of contributing input texels and their weights, with the input
// mirrored at its edges. The image scale functions (ZImageOperations.h)
// use it for every scale that is not an exact 2:1 reduction, one byte of
// the texel at a time.
#pragma once

#include <cstdint>

#include "ZScnApi.h"

// One 8-bit plane: `width` texels a row, `height` rows, rows `span` bytes
// apart, texels of a row `step` bytes apart (3 or 4 for one byte of
// interleaved texels).
struct ZuvImagePlane {
  int32_t width;
  int32_t height;
  uint8_t* data;
  int32_t span;
  int32_t step;
};

enum ZuvFilterType : int32_t {
  kZuvFilterBox = 0,
  kZuvFilterTriangle = 1,
  kZuvFilterBell = 2,
  kZuvFilterBSpline = 3,
  kZuvFilterCubic = 4,
  kZuvFilterLanczos3 = 5,
  kZuvFilterMitchell = 6,
};

// The filter's value at x and its support (half width). Any other type
// answers as the cubic filter; ZuvFilterSupport also writes " Assert
// failed: x" to standard error for it.
ZSCN_API double ZuvFilterValue(int32_t type, double x);
ZSCN_API double ZuvFilterSupport(int32_t type);

// Resamples the whole source plane into the whole target plane. Planes
// with no texels are left alone. The weights of each output texel are
// scaled to add up to 1, so a flat plane stays flat; sums are clamped to
// 0..255 and truncated.
ZSCN_API void ZuvFilteredZoom(const ZuvImagePlane* target, const ZuvImagePlane* source,
                              int32_t filter);

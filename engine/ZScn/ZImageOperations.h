// The raw texel routines behind the image operations of ZImage (Resize,
// Crop, ConvertColorKey, AnalyzeTransparency) and the format converter:
// scaling, cropping and alpha classification of texel rows, and the check
// that a mip level of an image really has the rows its fields claim.
//
// Rows are stored bottom row first; texels are laid out as ImageFormat
// describes (ZImage.h).
#pragma once

#include <cstdint>
#include <vector>

#include "ZImage.h"
#include "ZScnApi.h"
#include "win/types.h"

// Alpha classes (Flags bits 1 and 2 of an image).
enum : uint32_t {
  kZuvAlphaOpaque = 0,   // every alpha is 255
  kZuvAlphaBlended = 1,  // some alpha lies strictly between 0 and 255
  kZuvAlphaCutOut = 2,   // alphas are 0 and 255 only, some 0
};

// Where a mip level's texels are, after checking the image's Strides,
// Offsets and Data against the level's size: a level whose rows do not fit
// Data, or whose stride is shorter than a row, gives false.
struct ZuvImageLevel {
  uint8_t* texels;      // the first stored row (null when false)
  uint32_t stride;      // bytes from one stored row to the next
  uint32_t width;       // max(1, Width >> level)
  uint32_t height;      // max(1, Height >> level)
  uint32_t rowBytes;    // bytes a row's texels take (packed formats)
};
// For the packed formats (R8G8B8 to P8; not P4 and the console formats).
// `writable` makes Data private first (copy-on-write).
ZSCN_API bool ZuvGetImageLevel(ZImage* image, uint32_t level, bool writable, ZuvImageLevel* out);
ZSCN_API bool ZuvGetImageLevel(const ZImage* image, uint32_t level, ZuvImageLevel* out);

// A copy of the level's rows (stride apart, the last row without padding).
inline std::vector<uint8_t> ZuvCopyImageLevel(const ZuvImageLevel& level) {
  if (!level.texels) return {};
  return std::vector<uint8_t>(
      level.texels, level.texels + size_t{level.stride} * (level.height - 1) + level.rowBytes);
}

// Gives the image a new size, format and mip-level count and lays it out
// (ZImage::Initialize; the texels are not kept). On failure the four
// fields go back to what they were and the result is E_OUTOFMEMORY when
// the data did not fit the "MField" arena, else E_INVALIDARG.
ZSCN_API HRESULT ZuvRelayoutImage(ZImage* image, uint16_t width, uint16_t height, uint32_t format,
                                  uint16_t mipLevels);
// The same for a picture read from a file: a picture too large for the
// "MField" arena is refused with an error line naming the loader (`kind`),
// the image's name (its file) and the size.
ZSCN_API HRESULT ZuvRelayoutLoadedImage(ZImage* image, uint16_t width, uint16_t height,
                                        uint32_t format, uint16_t mipLevels, const char* kind);
// Before a loader decodes a picture: E_OUTOFMEMORY, with the same error
// line, when an image of this size and format needs more than the whole
// "MField" arena (so that no later layout could hold it), else S_OK. A
// header that claims a huge picture is refused before any of it is
// decoded; a picture that fits the arena may still be refused by the
// layout when the arena is too full.
ZSCN_API HRESULT ZuvCheckLoadedImageSize(const ZImage* image, uint16_t width, uint16_t height,
                                         uint32_t format, uint16_t mipLevels, const char* kind);

// Bytes per texel of the packed formats (R8G8B8 to P8), else 0.
ZSCN_API uint32_t ZuvGetPackedTexelSize(uint32_t format);

// Scales an image level's texels to a new size. R8G8B8 goes to
// ZuvScaleImageRGB8, A8R8G8B8 and X8R8G8B8 to ZuvScaleImageRGBA8, the three
// 16-bit formats to an exact 2:1 reduction in both directions (channels
// averaged, truncated; the top bit of X1R5G5B5 and A1R5G5B5 set when at
// least three of the four source texels have it). E_NOTIMPL, nothing
// written, for other formats and for 16-bit scales other than 2:1;
// E_INVALIDARG for a missing buffer or a size of 0.
ZSCN_API HRESULT ZuvScaleImage(const uint8_t* source, uint32_t sourceStride, uint32_t sourceWidth,
                               uint32_t sourceHeight, uint8_t* target, uint32_t targetStride,
                               uint32_t targetWidth, uint32_t targetHeight, uint32_t format);
// 4-byte texels: an exact 2:1 reduction averages each 2 x 2 block per byte,
// (a + b + c + d) >> 2; any other ratio resamples each byte as its own
// plane with the cubic filter (ZFilteredZoom.h).
ZSCN_API void ZuvScaleImageRGBA8(const uint8_t* source, uint32_t sourceStride,
                                 uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* target,
                                 uint32_t targetStride, uint32_t targetWidth,
                                 uint32_t targetHeight);
// The same with 3-byte texels.
ZSCN_API void ZuvScaleImageRGB8(const uint8_t* source, uint32_t sourceStride,
                                uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* target,
                                uint32_t targetStride, uint32_t targetWidth,
                                uint32_t targetHeight);

// Copies a rectangle: target row height-1 from source row y-1, target row
// height-2 from source row y-2, down to target row 0 from source row
// y-height; each copies `width` texels from texel x on. So y counts stored
// rows up to the row just past the rectangle; the caller keeps
// y >= height, y within the source and x + width within the row. Any
// packed format (E_NOTIMPL for P4 and the console formats).
ZSCN_API HRESULT ZuvCropImage(const uint8_t* source, uint32_t sourceStride, uint8_t* target,
                              uint32_t targetStride, uint32_t x, uint32_t y, uint32_t width,
                              uint32_t height, uint32_t format);

// The alpha class of 4-byte texels whose fourth byte is alpha, packed
// `width` texels a row: the first alpha strictly between 0 and 255 gives
// kZuvAlphaBlended at once; else kZuvAlphaCutOut when some alpha is 0,
// else kZuvAlphaOpaque (also for no texels).
ZSCN_API uint32_t ZuvClassifyAlpha(const uint8_t* texels, uint32_t width, uint32_t height);

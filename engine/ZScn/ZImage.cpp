/*
 * Holds the per-format table and the mip-level layout arithmetic, and numbers each image from a
 * file-wide counter as it is constructed. Initialize uses these to lay out an image's Strides,
 * Offsets and Data, and the field list declares what is archived. ZuvGetImageLevelLayout is the
 * single source of a level's stride and row count. Initialize calls it twice, first to total and
 * check the size and then to fill the arrays, so the two passes agree.
 */
#include "ZImage.h"

#include <algorithm>

namespace {

ZUV_ENUM_DESCRIPTION(c_ImageFormat, "ImageFormat", "kImageFormat_R8G8B8",
                     "kImageFormat_A8R8G8B8", "kImageFormat_X8R8G8B8", "kImageFormat_X1R5G5B5",
                     "kImageFormat_A1R5G5B5", "kImageFormat_R5G6B5", "kImageFormat_A8",
                     "kImageFormat_P8", "kImageFormat_P4", "kImageFormat_NgcRGBA8",
                     "kImageFormat_NgcRGB5A3", "kImageFormat_NgcR5G6B5", "kImageFormat_NgcIA8",
                     "kImageFormat_NgcIA4", "kImageFormat_NgcI8", "kImageFormat_NgcI4",
                     "kImageFormat_NgcCI12A4", "kImageFormat_NgcCI8", "kImageFormat_NgcCI4",
                     "kImageFormat_Count");

// The table is indexed by ImageFormat, one row per format in enum order: bits per pixel, tile
// width, tile height. A new format needs its row at the matching position.
constexpr ZImageFormatInfo c_formats[kImageFormat_Count] = {
    {24, 1, 1},  // R8G8B8
    {32, 1, 1},  // A8R8G8B8
    {32, 1, 1},  // X8R8G8B8
    {16, 1, 1},  // X1R5G5B5
    {16, 1, 1},  // A1R5G5B5
    {16, 1, 1},  // R5G6B5
    {8, 1, 1},   // A8
    {8, 1, 1},   // P8
    {4, 1, 1},   // P4
    {32, 4, 4},  // NgcRGBA8
    {16, 4, 4},  // NgcRGB5A3
    {16, 4, 4},  // NgcR5G6B5
    {16, 4, 4},  // NgcIA8
    {8, 8, 4},   // NgcIA4
    {8, 8, 4},   // NgcI8
    {4, 8, 8},   // NgcI4
    {16, 4, 4},  // NgcCI12A4
    {8, 8, 4},   // NgcCI8
    {4, 8, 8},   // NgcCI4
};

// Gives the smallest multiple of `multiple` that is not below value, for example RoundUp(5, 4) =
// 8. Multiple must be nonzero; every tile size in the table is.
uint32_t RoundUp(uint32_t value, uint32_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// The number the last image took; the first image gets 1.
uint16_t c_lastImageNumber = 0;

}  // namespace

const ZImageFormatInfo* ZuvGetImageFormatInfo(uint32_t format) {
  return format < kImageFormat_Count ? &c_formats[format] : nullptr;
}

bool ZuvGetImageLevelLayout(uint32_t format, uint32_t width, uint32_t height, uint32_t level,
                            uint32_t* stride, uint32_t* rows) {
  const ZImageFormatInfo* info = ZuvGetImageFormatInfo(format);
  if (!info) return false;
  // A shift of 32 or more is undefined, so deep levels go straight to 1. Width 100 is 12 at level
  // 3 and 1 at level 7 through the max.
  uint32_t w = level < 32 ? std::max<uint32_t>(width >> level, 1) : 1;
  uint32_t h = level < 32 ? std::max<uint32_t>(height >> level, 1) : 1;
  // The width is rounded up to the tile before the bits are taken. NgcI4 at width 10: RoundUp(10,
  // 8) = 16 texels of 4 bits each = 64 bits, a stride of 8 bytes.
  uint64_t bits = uint64_t{RoundUp(w, info->tileWidth)} * info->bitsPerPixel;
  if (stride) *stride = static_cast<uint32_t>((bits + 7) / 8);
  if (rows) *rows = RoundUp(h, info->tileHeight);
  return true;
}

// The counter is 16-bit, so numbers wrap after 65535 images.
ZImage::ZImage(uint16_t classIndex) : ZContainer(classIndex), m_ImageNumber(++c_lastImageNumber) {}

ZImage::~ZImage() = default;

uint16_t ZImage::PeekNextImageNumber() { return static_cast<uint16_t>(c_lastImageNumber + 1); }

HRESULT ZImage::Initialize() {
  if (!ZuvGetImageFormatInfo(m_Format)) return E_INVALIDARG;
  // The sizes first, so that a refused image stays as it was.
  uint64_t total = 0;
  for (uint32_t level = 0; level < m_MipLevels; ++level) {
    uint32_t stride = 0;
    uint32_t rows = 0;
    ZuvGetImageLevelLayout(m_Format, m_Width, m_Height, level, &stride, &rows);
    total += uint64_t{stride} * rows;
    // The total is checked after each level, so an over-limit size is refused before anything is
    // allocated.
    if (total > kZImageMaxDataSize) return E_INVALIDARG;
  }
  // The data first: the only block large enough to be refused.
  if (!m_Data.Edit(static_cast<uint32_t>(total), kZMFDiscard | kZMFTry)) return E_OUTOFMEMORY;
  uint32_t* strides = m_Strides.Edit(m_MipLevels);
  uint32_t* offsets = m_Offsets.Edit(m_MipLevels);
  uint32_t at = 0;
  for (uint32_t level = 0; level < m_MipLevels; ++level) {
    uint32_t rows = 0;
    ZuvGetImageLevelLayout(m_Format, m_Width, m_Height, level, &strides[level], &rows);
    offsets[level] = at;
    // This cannot overflow, because the same levels summed to at most kZImageMaxDataSize in the
    // first loop.
    at += strides[level] * rows;
  }
  return S_OK;
}

ZSCN_BEGIN_CONTAINER(ZImage, ZContainer, CLSID_ZImage)
  ZUV_FIELD(0, Name, String, m_Name, 0)
  ZUV_FIELD(1, Width, Uint16, m_Width, kScnField, uint16_t{0})
  ZUV_FIELD(2, Height, Uint16, m_Height, kScnField, uint16_t{0})
  ZUV_FIELD(3, MipLevels, Uint16, m_MipLevels, kScnField, uint16_t{1})
  ZUV_FIELD(4, Flags, Uint16, m_Flags, kScnField, uint16_t{0})
  ZUV_ARRAY_FIELD(5, Strides, Uint32, m_Strides, kScnField)
  ZUV_ARRAY_FIELD(6, Offsets, Uint32, m_Offsets, kScnField)
  ZUV_ENUM_FIELD(7, Format, m_Format, kScnField, &c_ImageFormat, kImageFormat_R8G8B8)
  ZUV_ARRAY_FIELD(8, Data, Uint8, m_Data, kScnField)
  ZUV_CTR_FIELD(9, Palette, m_Palette, kScnField, ZPalette)
ZSCN_END_CONTAINER()

// ZImage: a picture with all of its mip levels in one byte array.
//
// Width and Height are the pixels and rows of mip level 0; level i is
// max(1, Width >> i) pixels wide and max(1, Height >> i) rows high. Data
// holds the levels back to back, level 0 first, each level's rows bottom
// row first; Strides holds the bytes per row of each level and Offsets the
// byte offset of each level in Data. Flags bits 1 and 2 hold the
// transparency mode of the pixels (0 opaque, 1 blended, 2 alpha-tested);
// other bits are kept as they are. Palette is the colour table of the
// palette-index formats.
//
// Besides its fields every image carries an image number (not archived):
// the constructor takes the next value of a library-wide 16-bit counter,
// so images made one after the other have consecutive numbers. The
// cull-sort action sorts by it.
#pragma once

#include "ZPalette.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZImage = ZuvGuid("963FBF22-3230-4C89-A440-9566FEC7DAA4");

// Pixel formats. 24- and 32-bit texels hold red, green, blue (alpha) in that
// byte order; 16-bit texels are little-endian words with red in the low
// bits. The Ngc formats are console textures stored in tiles.
enum ImageFormat : uint32_t {
  kImageFormat_R8G8B8,
  kImageFormat_A8R8G8B8,
  kImageFormat_X8R8G8B8,
  kImageFormat_X1R5G5B5,
  kImageFormat_A1R5G5B5,
  kImageFormat_R5G6B5,
  kImageFormat_A8,
  kImageFormat_P8,
  kImageFormat_P4,
  kImageFormat_NgcRGBA8,
  kImageFormat_NgcRGB5A3,
  kImageFormat_NgcR5G6B5,
  kImageFormat_NgcIA8,
  kImageFormat_NgcIA4,
  kImageFormat_NgcI8,
  kImageFormat_NgcI4,
  kImageFormat_NgcCI12A4,
  kImageFormat_NgcCI8,
  kImageFormat_NgcCI4,
  kImageFormat_Count,
};

// What a format's rows look like: bits per pixel and the tile a level is
// stored in (1 x 1 for the packed formats 0 to 8). Before a level's stride
// and size are taken its width is rounded up to a multiple of the tile
// width and its row count to a multiple of the tile height.
struct ZImageFormatInfo {
  uint8_t bitsPerPixel;
  uint8_t tileWidth;
  uint8_t tileHeight;
};

// The description of a format, or null for kImageFormat_Count and beyond.
ZSCN_API const ZImageFormatInfo* ZuvGetImageFormatInfo(uint32_t format);

// The row stride (bytes) and stored row count of mip level `level` of an
// image of the given size and format. A row of a 4-bit format takes whole
// bytes (an odd last pixel fills half a byte). False for an unknown format.
ZSCN_API bool ZuvGetImageLevelLayout(uint32_t format, uint32_t width, uint32_t height,
                                     uint32_t level, uint32_t* stride, uint32_t* rows);

// The largest Data an image may get: the byte count of an array block is
// 32 bits wide.
inline constexpr uint64_t kZImageMaxDataSize = 0x7FFFFFFF;

class ZSCN_API ZImage : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZImage)
  ZUV_REF_ACCESSORS(ZString, Name)
  ZUV_VALUE_ACCESSORS(uint16_t, Width)
  ZUV_VALUE_ACCESSORS(uint16_t, Height)
  ZUV_VALUE_ACCESSORS(uint16_t, MipLevels)
  ZUV_VALUE_ACCESSORS(uint16_t, Flags)
  ZUV_VALUE_ACCESSORS(ImageFormat, Format)
  ZUV_CTR_ACCESSORS(ZPalette, Palette)

 public:
  ZMField<uint32_t> m_Strides;
  ZMField<uint32_t> m_Offsets;
  ZMField<uint8_t> m_Data;

  uint16_t GetImageNumber() const { return m_ImageNumber; }

  // Flags bits 1 and 2.
  uint32_t GetTransparencyMode() const { return (m_Flags >> 1) & 3u; }
  void SetTransparencyMode(uint32_t mode) {
    m_Flags = static_cast<uint16_t>((m_Flags & ~6u) | ((mode & 3u) << 1));
  }

  // Lays out Strides, Offsets and the size of Data from Width, Height,
  // MipLevels and Format; Strides and Offsets keep what they held where
  // they already had that many entries, Data's contents are not kept.
  // E_INVALIDARG, with the image unchanged, for a format beyond the last
  // or a total larger than kZImageMaxDataSize; E_OUTOFMEMORY, with the
  // image unchanged, when the "MField" arena cannot give the data (sizes
  // come from files: a picture too large is refused, not fatal).
  HRESULT Initialize();

  // The value the next image will take as its number.
  static uint16_t PeekNextImageNumber();

  // Image operations (ZImageOperations.cpp). Each refuses, leaving the
  // image as it was, when level 0 does not hold the rows its fields claim.
  // Resize scales level 0 to the new size and Crop keeps a rectangle of it
  // (x from the left, y the stored row just past the rectangle, as
  // ZuvCropImage); both leave one mip level. E_INVALIDARG for a size of 0
  // or a rectangle outside the image, E_NOTIMPL for a format they do not
  // handle.
  HRESULT Resize(uint16_t width, uint16_t height);
  HRESULT Crop(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
  // A one-level R8G8B8 or X8R8G8B8 image holding texels of the key colour
  // becomes A8R8G8B8: key texels (0, 0, 0, 0), the others opaque, alpha
  // class cut-out. The key's components count 1.0 as 255 and 0.0 as 0.
  void ConvertColorKey(const ZColor4f& key);
  // Recomputes the alpha class in Flags from the texels (A8R8G8B8), the
  // format (A8 blended; the opaque formats) or the palette (P8).
  void AnalyzeTransparency();

 protected:
  explicit ZImage(uint16_t classIndex);
  ~ZImage() override;

  ZString m_Name;
  uint16_t m_Width = 0;
  uint16_t m_Height = 0;
  uint16_t m_MipLevels = 1;
  uint16_t m_Flags = 0;
  ImageFormat m_Format = kImageFormat_R8G8B8;
  ZCtrField<ZPalette> m_Palette;
  uint16_t m_ImageNumber;
};

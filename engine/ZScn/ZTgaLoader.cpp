/*
 * Implements the TGA image loader. Load has the reader decode the stream into a ZuvTgaImage and
 * picks an image format from the result's pixel format. It then lays the target out as one level
 * of that size and copies each row, reversing the byte order for colour pictures. Colour-mapped
 * pictures also get a 256-entry palette. A holder frees the reader's result on every return.
 */
#include "ZTgaLoader.h"

#include <cstring>

#include "ZImage.h"
#include "ZImageOperations.h"
#include "ZPalette.h"
#include "ZScnUnit.h"
#include "ZTgaReader.h"

ZUV_IMPLEMENT_CLASS(ZTgaLoader, ZTgaLoader, CLSID_ZTgaLoader, g_ZScnUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTgaLoader)
  ZUV_INTERFACE_ENTRY(IZImageLoader)
ZUV_END_INTERFACE_MAP()

namespace {

// Palette entry i holds colour-map entry i with index bits 3 and 4
// exchanged.
uint32_t SwapBits3And4(uint32_t i) { return (i & ~0x18u) | ((i & 0x08u) << 1) | ((i & 0x10u) >> 1); }

// Frees the reader's result whenever Load returns, including when the read gave null, which
// ZuvTgaFree accepts.
struct TgaHolder {
  ZuvTgaImage* image;
  ~TgaHolder() { ZuvTgaFree(image); }
};

}  // namespace

HRESULT ZTgaLoader::Load(IZStream* data, ZImage* target) {
  if (!data || !target) return E_INVALIDARG;
  // flipVertically is false, so rows arrive bottom-up and are copied in that order.
  TgaHolder tga{ZuvTgaRead(data, "TGA image", false)};
  if (!tga.image) return E_FAIL;
  const ZuvTgaImage& picture = *tga.image;
  // The image's sizes are 16-bit; the file's fields are too.
  if (picture.width <= 0 || picture.height <= 0 || picture.width > 0xFFFF ||
      picture.height > 0xFFFF)
    return E_FAIL;

  const uint32_t width = static_cast<uint32_t>(picture.width);
  const uint32_t height = static_cast<uint32_t>(picture.height);
  uint32_t alphaClass = kZuvAlphaOpaque;
  ImageFormat format;
  switch (picture.format) {
    case kZuvTgaColorIndex:
      // Every colour-mapped picture keeps its 8-bit indices.
      format = kImageFormat_P8;
      break;
    case kZuvTgaLuminance:
      format = kImageFormat_A8;
      break;
    case kZuvTgaBGR:
      format = kImageFormat_R8G8B8;
      break;
    case kZuvTgaBGRA:
      alphaClass = ZuvClassifyAlpha(picture.pixels, width, height);
      // A 32-bit picture whose alpha classifies as opaque drops its alpha and is stored as R8G8B8,
      // like a 24-bit one.
      format = alphaClass != kZuvAlphaOpaque ? kImageFormat_A8R8G8B8 : kImageFormat_R8G8B8;
      break;
    default:
      return E_FAIL;
  }

  // Laid out first, so that a refused size leaves the image as it was.
  ZuvImageLevel level;
  if (FAILED(ZuvRelayoutLoadedImage(target, static_cast<uint16_t>(width),
                                    static_cast<uint16_t>(height), format, 1, "TGA")) ||
      !ZuvGetImageLevel(target, 0, true, &level))
    return E_FAIL;
  // The alpha class is stored in the flags shifted left by one bit.
  target->SetFlags(static_cast<uint16_t>(alphaClass << 1));

  const uint32_t components = static_cast<uint32_t>(picture.components);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = picture.pixels + size_t{y} * width * components;
    uint8_t* to = level.texels + size_t{y} * level.stride;
    if (format == kImageFormat_P8 || format == kImageFormat_A8) {
      std::memcpy(to, from, width);
    } else if (format == kImageFormat_R8G8B8) {
      // The source steps by components, 3 or 4, so this branch serves both 24-bit pictures and
      // opaque 32-bit ones; blue, green, red become red, green, blue.
      for (uint32_t x = 0; x < width; ++x, from += components, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    } else {
      for (uint32_t x = 0; x < width; ++x, from += 4, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
      }
    }
  }

  if (format == kImageFormat_P8) {
    // If the palette cannot be created, the image keeps its indices with no palette and Load still
    // returns S_OK. The reference taken here is released after SetPalette hands the palette to the
    // image.
    auto* palette = static_cast<ZPalette*>(ZuvContainerOf(ZuvInternalCreateInstance(CLSID_ZPalette)));
    if (palette) {
      palette->AddRef();
      palette->SetIndexSize(8);
      palette->SetFormat(kPaletteFormat_R8G8B8A8);
      uint8_t* entries = palette->m_Data.Edit(256 * 4, kZMFDiscard);
      // Entries past the file's map are black.
      std::memset(entries, 0, 256 * 4);
      for (uint32_t i = 0; i < 256; ++i) {
        // Source entry i lands in the slot with bits 3 and 4 exchanged: 8 goes to 16, 16 to 8, and
        // 24 stays. All 256 slots get alpha 128, including the black ones past the file's map.
        uint8_t* entry = entries + SwapBits3And4(i) * 4;
        if (i < static_cast<uint32_t>(picture.colorMapEntries))
          std::memcpy(entry, picture.colorMap + i * 3, 3);
        entry[3] = 128;
      }
      target->SetPalette(palette);
      palette->Release();
    }
  }
  return S_OK;
}

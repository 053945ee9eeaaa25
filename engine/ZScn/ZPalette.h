// ZPalette: the colour table of a paletted image. Data holds the entries,
// four bytes each, red, green, blue, then alpha (or an unused byte).
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZPalette = ZuvGuid("EBFCFD09-03F8-4C35-BB90-C3F84946A947");

enum PaletteFormat : uint32_t {
  kPaletteFormat_R8G8B8X8,
  kPaletteFormat_R8G8B8A8,
  kPaletteFormat_Count,
};

class ZSCN_API ZPalette : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZPalette)
  ZUV_VALUE_ACCESSORS(uint8_t, IndexSize)
  ZUV_VALUE_ACCESSORS(uint8_t, Flags)
  ZUV_VALUE_ACCESSORS(PaletteFormat, Format)

 public:
  ZMField<uint8_t> m_Data;

 protected:
  explicit ZPalette(uint16_t classIndex) : ZContainer(classIndex) {}
  ~ZPalette() override;

  uint8_t m_IndexSize = 0;
  uint8_t m_Flags = 0;
  PaletteFormat m_Format = kPaletteFormat_R8G8B8A8;
};

/*
 * Registers ZPalette's class record, its four numbered scene fields, and the names the
 * PaletteFormat values print and read under.
 */
#include "ZPalette.h"

namespace {
// The names are listed in the order of PaletteFormat's values, so adding a format needs its name
// in the same place.
ZUV_ENUM_DESCRIPTION(c_PaletteFormat, "PaletteFormat", "kPaletteFormat_R8G8B8X8",
                     "kPaletteFormat_R8G8B8A8", "kPaletteFormat_Count");
}  // namespace

ZPalette::~ZPalette() = default;

// Field 2 defaults to R8G8B8A8, the same value as the member's initializer.
ZSCN_BEGIN_CONTAINER(ZPalette, ZContainer, CLSID_ZPalette)
  ZUV_FIELD(0, IndexSize, Uint8, m_IndexSize, kScnField, uint8_t{0})
  ZUV_FIELD(1, Flags, Uint8, m_Flags, kScnField, uint8_t{0})
  ZUV_ENUM_FIELD(2, Format, m_Format, kScnField, &c_PaletteFormat, kPaletteFormat_R8G8B8A8)
  ZUV_ARRAY_FIELD(3, Data, Uint8, m_Data, kScnField)
ZSCN_END_CONTAINER()

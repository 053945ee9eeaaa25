/*
 * Registers the stored fields of a font page (texture stage, character map, cell coordinates and
 * sizes) and of the font (attributes, pages, ASCII and character maps), each class under its own
 * id.
 */
#include "ZMultiTexFont.h"

ZMultiTexFontPage::~ZMultiTexFontPage() = default;
ZMultiTexFont::~ZMultiTexFont() = default;

// The page holds one texture stage through a container field, while the font holds its attributes
// and pages as container arrays.
ZSCN_BEGIN_CONTAINER(ZMultiTexFontPage, ZShader, CLSID_ZMultiTexFontPage)
  ZUV_CTR_FIELD(2, Texture, m_Texture, kScnField, ZTextureStage)
  ZUV_ARRAY_FIELD(3, CharacterMap, Uint16, m_CharacterMap, kScnField)
  ZUV_ARRAY_FIELD(4, CharCoords, Coord2f, m_CharCoords, kScnField)
  ZUV_ARRAY_FIELD(5, CharSizes, Vector2f, m_CharSizes, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZMultiTexFont, ZShader, CLSID_ZMultiTexFont)
  ZUV_CTR_ARRAY_FIELD(2, Attributes, m_Attributes, kScnField, ZAttribute)
  ZUV_CTR_ARRAY_FIELD(3, FontPages, m_FontPages, kScnField, ZMultiTexFontPage)
  ZUV_ARRAY_FIELD(4, AsciiMap, Uint16, m_AsciiMap, kScnField)
  ZUV_ARRAY_FIELD(5, CharacterMap, Uint16, m_CharacterMap, kScnField)
ZSCN_END_CONTAINER()

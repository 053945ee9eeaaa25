// A font spread over several textures: one page per texture, each with the
// cells of the characters it holds. Both classes are stored and copied as
// data: no run-time action draws them.
//
//   ZShader > ZMultiTexFontPage, ZMultiTexFont
//
// Archives name a page by the class id {10003B16-5AA5-40E1-8959-F9BF067DD4BC}.
// The font once carried that same id, so that creating it by id or reading
// it from an archive made a page and read the font's fields as a page's;
// it has an id of its own, and the shared id makes a page, as archives
// that hold pages expect.
#pragma once

#include "ZAttribute.h"
#include "ZShader.h"
#include "ZTextureStage.h"

inline constexpr CLSID CLSID_ZMultiTexFontPage = ZuvGuid("10003B16-5AA5-40E1-8959-F9BF067DD4BC");
inline constexpr CLSID CLSID_ZMultiTexFont = ZuvGuid("F0FE3464-D5E1-4219-AC07-7F84AE5BD903");

class ZSCN_API ZMultiTexFontPage : public ZShader {
  ZUV_DECLARE_CONTAINER(ZMultiTexFontPage)
  ZUV_CTR_ACCESSORS(ZTextureStage, Texture)

 public:
  ZMField<uint16_t> m_CharacterMap;
  ZMField<ZVector2> m_CharCoords;
  ZMField<ZVector2> m_CharSizes;

 protected:
  explicit ZMultiTexFontPage(uint16_t classIndex) : ZShader(classIndex) {}
  ~ZMultiTexFontPage() override;

  ZCtrField<ZTextureStage> m_Texture;
};

class ZSCN_API ZMultiTexFont : public ZShader {
  ZUV_DECLARE_CONTAINER(ZMultiTexFont)

 public:
  ZMField<ZAttribute*> m_Attributes;
  ZMField<ZMultiTexFontPage*> m_FontPages;
  ZMField<uint16_t> m_AsciiMap;
  ZMField<uint16_t> m_CharacterMap;

 protected:
  explicit ZMultiTexFont(uint16_t classIndex) : ZShader(classIndex) {}
  ~ZMultiTexFont() override;
};

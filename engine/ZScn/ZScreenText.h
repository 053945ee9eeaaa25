// ZScreenText: text items drawn over the scene in screen coordinates with a
// texture font. Item i is Text[i] drawn at Position[i] with size
// FontSize[i] in Color[i]; the four arrays are parallel. Print appends an
// item, Clear empties the list (the font stays).
#pragma once

#include "ZGeometry.h"

inline constexpr CLSID CLSID_ZScreenText = ZuvGuid("E6FDA4DD-AB56-4539-9528-900F611FCBC5");

class ZTexFont;

class ZSCN_API ZScreenText : public ZGeometry {
  ZUV_DECLARE_CONTAINER(ZScreenText)

 public:
  ZTexFont* GetFont() const;
  void SetFont(ZTexFont* font);

  // Appends one element to each of Text, Position, FontSize and Color, in
  // that order, and returns the index of the new item: the number of Text
  // elements before the call. The text shares the given representation.
  uint32_t Print(const ZString& text, const ZVector2& position, uint16_t fontSize,
                 const ZColor4f& color);
  // The number of whole items: the smallest of the four counts (arrays read
  // from a file may differ in length; readers take only whole items).
  uint32_t GetItemCount() const;
  // Empties the four arrays, discarding their contents; an empty array is
  // left as it is.
  void Clear();

  ZMField<ZString> m_Text;
  ZMField<ZColor4f> m_Color;
  ZMField<uint16_t> m_FontSize;
  ZMField<ZVector2> m_Position;

 protected:
  explicit ZScreenText(uint16_t classIndex) : ZGeometry(classIndex) {}

  ZCtrField<ZTexFont> m_Font;
};

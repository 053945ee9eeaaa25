/*
 * Registers ZScreenText's fields and keeps its item list. Print appends one element to each of the
 * four parallel arrays. GetItemCount reports how many indices are present in all four arrays.
 * Clear empties all four arrays and leaves the font reference alone.
 */
#include "ZScreenText.h"

#include "ZSimpleShader.h"

ZSCN_BEGIN_CONTAINER(ZScreenText, ZGeometry, CLSID_ZScreenText)
  ZUV_CTR_FIELD(2, Font, m_Font, kScnField, ZTexFont)
  ZUV_ARRAY_FIELD(3, Text, String, m_Text, kScnField)
  ZUV_ARRAY_FIELD(4, Color, Color4f, m_Color, kScnField)
  ZUV_ARRAY_FIELD(5, FontSize, Uint16, m_FontSize, kScnField)
  ZUV_ARRAY_FIELD(6, Position, Coord2f, m_Position, kScnField)
ZSCN_END_CONTAINER()

ZTexFont* ZScreenText::GetFont() const { return m_Font.Get(); }

void ZScreenText::SetFont(ZTexFont* font) { m_Font.Set(font); }

uint32_t ZScreenText::Print(const ZString& text, const ZVector2& position, uint16_t fontSize,
                            const ZColor4f& color) {
  // The index is taken before anything is appended; with three items already printed, the new item
  // gets index 3.
  const uint32_t index = m_Text.GetCount();
  m_Text.Append(text);
  m_Position.Append(position);
  m_FontSize.Append(fontSize);
  m_Color.Append(color);
  return index;
}

uint32_t ZScreenText::GetItemCount() const {
  // Counts of Text 5, Position 4, FontSize 5 and Color 5 give 4 whole items.
  uint32_t n = m_Text.GetCount();
  if (m_Position.GetCount() < n) n = m_Position.GetCount();
  if (m_FontSize.GetCount() < n) n = m_FontSize.GetCount();
  if (m_Color.GetCount() < n) n = m_Color.GetCount();
  return n;
}

void ZScreenText::Clear() {
  if (m_Text.GetCount() != 0) m_Text.Clear();
  if (m_Position.GetCount() != 0) m_Position.Clear();
  if (m_FontSize.GetCount() != 0) m_FontSize.Clear();
  if (m_Color.GetCount() != 0) m_Color.Clear();
}

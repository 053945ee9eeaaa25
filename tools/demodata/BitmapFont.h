// The generator's bitmap font: 5 x 7 glyphs for printable ASCII and the few
// extra signs the game's glyph sheets need (sharp s, copyright and
// registered signs), each a column of bits per glyph column (bit 0 the top
// row). Everything the demo data writes as text is drawn with it.
#pragma once

#include <cstdint>

inline constexpr int kFontColumns = 5;
inline constexpr int kFontRows = 7;

// The signs beyond ASCII, by code point.
inline constexpr char32_t kSharpS = 0xDF;
inline constexpr char32_t kCopyright = 0xA9;
inline constexpr char32_t kRegistered = 0xAE;

// The glyph's five columns, or null when the font lacks the character.
const uint8_t* FontGlyph(char32_t code);
// Whether font pixel (column, row) of the glyph is set.
inline bool FontPixel(const uint8_t* glyph, int column, int row) {
  return glyph && column >= 0 && column < kFontColumns && row >= 0 && row < kFontRows &&
         ((glyph[column] >> row) & 1) != 0;
}
// The columns from the first set one to the last set one (0 for a blank
// glyph such as the space).
int FontInkWidth(const uint8_t* glyph);
// The first set column (0 for a blank glyph).
int FontInkLeft(const uint8_t* glyph);

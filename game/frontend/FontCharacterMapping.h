// The compiled-in character mapping of the game's fonts: which glyph of a
// font sheet draws a character, which accent glyph goes over it, how both
// are scaled and placed, and on which page (sheet pair) they lie.
//
// Three constant lists, each ended by a row whose glyph is kGlyphEnd:
// - the main list (321 rows): space, Latin letters, digits, accented
//   letters, symbols, hiragana and katakana, Polish letters by code point,
//   and last the fallback row (code 0), which draws "#" with a raised "#";
// - the standard extra list (5 rows): letters that the languages 1 to 7 and
//   9 need beyond the main list;
// - the Polish extra list (18 rows), for language 8: the Windows-1250 byte
//   values of the Polish letters taken as codes, plus 0x153 and 0x178.
// The first row with a code wins in every lookup.
//
// Page 0 holds the Latin glyphs (0-63; 64 is the space), page 4 the kana
// (0-99). Accent glyphs are 0-63 of the same page.
//
// Kept as given: the Polish extra row of key 0x178 draws s-acute (glyph 18,
// accent 54), although its byte twin 0x9F draws z-acute; the game's texts
// are UTF-8 or UTF-16, so the key never occurs in its Polish texts.
#pragma once

#include <cstdint>

// Eight floats: the glyph's and the accent's scale (multiplying the text's
// scale), and the glyph's and the accent's offset in glyph cells (x 32 text
// units).
struct GlyphPlacement {
  float glyphScaleX;
  float glyphScaleY;
  float accentScaleX;
  float accentScaleY;
  float glyphOffsetX;
  float glyphOffsetY;
  float accentOffsetX;
  float accentOffsetY;
};

// The eight placement records the lists use.
enum GlyphPlacementKind : int {
  kPlacementStandard = 0,
  kPlacementShortBar,    // capital eth
  kPlacementMirrored,    // backslash: the slash drawn mirrored
  kPlacementUpsideDown,  // inverted exclamation and question marks
  kPlacementHalf,        // the small kana
  kPlacementSection,     // the section sign
  kPlacementOgonekA,     // Polish a with ogonek
  kPlacementOgonekE,     // Polish e with ogonek
  kPlacementCount
};
extern const GlyphPlacement g_GlyphPlacements[kPlacementCount];

struct FontCharacterMapping {
  uint16_t code;
  uint8_t glyph;
  uint8_t accent;
  const GlyphPlacement* placement;
  uint32_t page;
};

inline constexpr uint8_t kGlyphSpace = 64;  // on page 0
inline constexpr uint8_t kGlyphEnd = 254;
inline constexpr uint8_t kGlyphNone = 255;  // also "no accent"
inline constexpr uint32_t kPageLatin = 0;
inline constexpr uint32_t kPageKana = 4;
inline constexpr int kAccentGlyphCount = 64;

extern const FontCharacterMapping g_FontMappingMain[];
extern const FontCharacterMapping g_FontMappingStandardExtra[];
extern const FontCharacterMapping g_FontMappingPolishExtra[];

// Accent offsets in glyph cells by accent glyph, added to the placement's
// accent offsets.
extern const float g_AccentOffsetX[kAccentGlyphCount];
extern const float g_AccentOffsetY[kAccentGlyphCount];

// The rows of a list before its end row.
int CountMappingRows(const FontCharacterMapping* list);
// The first row of the list with the code, or null.
const FontCharacterMapping* FindInMappingList(const FontCharacterMapping* list, uint16_t code);
// The extra list of a language (game value 99): 8 the Polish list, 1 to 7
// and 9 the standard list, any other none (null).
const FontCharacterMapping* GetExtraMappingList(int language);

// The row that draws the code: the main list's, else the extra list's of the
// current language (game value 99; 1 when it is not set), else the fallback
// row.
const FontCharacterMapping& FindCharacterMapping(uint16_t code);

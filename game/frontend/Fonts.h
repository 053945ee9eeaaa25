// The game's fonts: the bitmap sheets that hold the glyphs, their one-time
// set-up, the two kerning tables, the glyph spacing the text entity lays
// text out with, and the text check of the game's imported texts.
//
// Font sheet table: eight graphical resources indexed by font + page (font
// 0 or 2, page 0 Latin or 4 kana), the face sheet at that index and its
// outline sheet at the next, then the end mark -1. Each sheet is a bitmap
// strip whose frame is the glyph index.
//
// InitFonts runs once per program run (the first TextEntity or the first
// CheckText runs it): it gives the sheets their render bins (faces 38 and
// 45 above outlines 37 and 44) with depth testing and writing off, loads
// "demo\data\font1.krn" (64 glyphs, page 0) and "demo\data\jfont1.krn" (100
// glyphs, page 4), and logs duplicate codes of the mapping lists.
//
// Spacing (GetKerningPair): a pair involving "no glyph" (255) or the page-0
// space (64) follows the space rules; any other pair is read from the table
// of its page when both glyphs are on the same page and within the table.
//
// Changes from the plain design:
// - The kana page has its sprites and its spacing: page-4 glyphs 0-99 are
//   frames of the page-4 sheets, only glyph 64 of page 0 is the space, and
//   page-4 pairs are read from the second table (the plain design kerned
//   every page with the first table, read past its 64 x 64 grid for
//   katakana and drew no katakana from "me" on). A pair across pages or
//   outside its table advances one glyph cell (32).
// - A glyph width outside its table (the space, no glyph) is 0.
// - The text check never reads past the end of the text: a sequence cut off
//   by the end is reported with its lead byte and ends the check.
#pragma once

#include <cstdint>

#include "frontend/FontCharacterMapping.h"
#include "frontend/FontKerningTable.h"

inline constexpr int kFontSheetCount = 8;
// The eight sheets, then -1.
extern const uint32_t g_FontSheets[kFontSheetCount + 1];
// The render bins of each group of four sheets: font 0 face and outline,
// font 2 face and outline.
inline constexpr int kFontSheetBins[4] = {38, 37, 45, 44};
// A glyph cell's width and height in text units.
inline constexpr int kGlyphCellSize = 32;

// The first font's kerning table (page 0, 64 glyphs) and the second (page
// 4, 100 glyphs); all zero until InitFonts loads them.
extern FontKerningTable g_FontKerning;
extern FontKerningTable g_KanaFontKerning;
inline constexpr const char* kFontKerningFile = "demo\\data\\font1.krn";
inline constexpr const char* kKanaFontKerningFile = "demo\\data\\jfont1.krn";

// The text check switch (the command line's /CHECKTEXT and /DONTCHECKTEXT);
// off at start.
extern bool g_CheckText;

// The one-time font set-up (nothing once it has run).
void InitFonts();
bool AreFontsInitialised();
// Back to the program's start: the set-up will run again, the kerning
// tables are zero and the text check is off. Only tests call it.
void ResetFonts();

// Logs every main-list row whose code a later main-list row, or a row of
// an extra list, has too (zero-based row numbers). The lists are used as
// they are: the first row wins.
void LogMappingDuplicates(const FontCharacterMapping* mainList,
                          const FontCharacterMapping* standardExtra,
                          const FontCharacterMapping* polishExtra);

// The kerning table of a page (page 4 the second, any other the first).
const FontKerningTable& GetKerningTable(uint32_t page);
// True when the glyph is a frame of its page's sheets (below the page's
// table's glyph count), so that it gets a sprite.
bool HasGlyphSprite(uint8_t glyph, uint32_t page);
// The advance in text units from the left glyph to the right one.
int GetKerningPair(uint8_t left, uint32_t leftPage, uint8_t right, uint32_t rightPage);
// The glyph's width from its page's table; 0 outside the table.
int GetGlyphWidth(uint8_t glyph, uint32_t page);

// The text check of the game's imported texts: with the switch off, true at
// once. Otherwise runs InitFonts when needed and walks the UTF-8 text:
// tab, line feed and carriage return are skipped; a byte that starts no
// character, or a sequence cut off by the end of the text, logs "A non
// UTF-8 character was found : 0x%.2x ('%c')"; a character of none of the
// three mapping lists (whatever the language) logs "A unicode character
// mapping could not be found for character : 0x%.4x ('%c')". True when
// nothing was logged.
bool CheckText(const char* text);

/*
 * Font sheet ids, the two kerning tables, the text-check switch and the functions that use them.
 * InitFonts runs its set-up once, guarded by c_fontsNeedInit, and ResetFonts sets the guard again.
 * The spacing queries choose a kerning table by page. CheckText decodes UTF-8 and looks each code
 * up in all three mapping lists.
 */
#include "frontend/Fonts.h"

#include <cstring>

#include "ZuvLog.h"
#include "app/IGraphicalResources.h"
#include "frontend/FontCharacterMapping.h"
#include "frontend/Utf8Text.h"

const uint32_t g_FontSheets[kFontSheetCount + 1] = {
    0x02020006,  // font 0, page 0, face     "Images\white.tga"
    0x02020007,  // font 0, page 0, outline  "Images\black.tga"
    0x02020009,  // font 2, page 0, face
    0x0202000a,  // font 2, page 0, outline
    0x02020024,  // font 0, page 4, face     "Images\ywsmall.tga"
    0x02020025,  // font 0, page 4, outline  "Images\ybsmall.tga"
    0x02020026,  // font 2, page 4, face
    0x02020027,  // font 2, page 4, outline
    0xFFFFFFFF,
};

// The glyph count is fixed here while the arrays stay zero. LoadKerningTable leaves them unchanged
// on failure, so a missing file keeps every advance and width at zero.
FontKerningTable g_FontKerning = {64, {}, {}};
FontKerningTable g_KanaFontKerning = {100, {}, {}};
bool g_CheckText = false;

namespace {
// Set until the set-up has run.
bool c_fontsNeedInit = true;

void SetUpSheets() {
  if (!g_GraphicalResourceManager) return;
  // Sheets are taken in groups of four up to the -1 mark. Position i in a group picks
  // kFontSheetBins[i]; for example, g_FontSheets[5] (i = 1) gets bin 37.
  for (int first = 0; g_FontSheets[first] != 0xFFFFFFFF; first += 4) {
    for (int i = 0; i < 4; ++i) {
      const uint32_t sheet = g_FontSheets[first + i];
      g_GraphicalResourceManager->SetBin(sheet, kFontSheetBins[i]);
      g_GraphicalResourceManager->SetDepthCheck(sheet, false);
      g_GraphicalResourceManager->SetDepthWrite(sheet, false);
    }
  }
}

}  // namespace

void LogMappingDuplicates(const FontCharacterMapping* mainList,
                          const FontCharacterMapping* standardExtra,
                          const FontCharacterMapping* polishExtra) {
  const int mainRows = CountMappingRows(mainList);
  struct Extra {
    const FontCharacterMapping* list;
    int rows;
    const char* name;
  };
  const Extra extras[] = {{standardExtra, CountMappingRows(standardExtra), "standard"},
                          {polishExtra, CountMappingRows(polishExtra), "Polish"}};
  ZTextStream& log = g_GlobalApp_LogContext.Info();
  // Each pair of equal main-list codes is logged once, as i < j, so a code found three times logs
  // three pairs. Every match in an extra list is logged against each main row with that code.
  for (int i = 0; i < mainRows; ++i) {
    const uint16_t code = mainList[i].code;
    for (int j = i + 1; j < mainRows; ++j) {
      if (mainList[j].code == code) {
        log.PrintF("Duplicate index in font mapping array! Entry %d is the same as entry %d\n", i,
                   j);
      }
    }
    for (const Extra& extra : extras) {
      for (int j = 0; j < extra.rows; ++j) {
        if (extra.list[j].code != code) continue;
        log.PrintF(
            "Duplicate index in %s extra font mapping array! Entry %d (main list) is the same as "
            "entry %d (extra list)\n",
            extra.name, i, j);
      }
    }
  }
}

namespace {
bool IsInAnyList(uint16_t code) {
  return FindInMappingList(g_FontMappingMain, code) ||
         FindInMappingList(g_FontMappingStandardExtra, code) ||
         FindInMappingList(g_FontMappingPolishExtra, code);
}

void ReportNonUtf8(uint8_t byte) {
  g_GlobalApp_LogContext.Info().PrintF("A non UTF-8 character was found : 0x%.2x ('%c')\n", byte,
                                       byte);
}
}  // namespace

void InitFonts() {
  if (!c_fontsNeedInit) return;
  SetUpSheets();
  LoadKerningTable(kFontKerningFile, g_FontKerning.pairs, g_FontKerning.widths,
                   g_FontKerning.glyphCount);
  LoadKerningTable(kKanaFontKerningFile, g_KanaFontKerning.pairs, g_KanaFontKerning.widths,
                   g_KanaFontKerning.glyphCount);
  LogMappingDuplicates(g_FontMappingMain, g_FontMappingStandardExtra, g_FontMappingPolishExtra);
  // The flag is cleared even when a kerning load failed, so a failed load is not retried until
  // ResetFonts.
  c_fontsNeedInit = false;
}

bool AreFontsInitialised() { return !c_fontsNeedInit; }

void ResetFonts() {
  c_fontsNeedInit = true;
  g_FontKerning.Clear();
  g_KanaFontKerning.Clear();
  g_CheckText = false;
}

const FontKerningTable& GetKerningTable(uint32_t page) {
  return page == kPageKana ? g_KanaFontKerning : g_FontKerning;
}

bool HasGlyphSprite(uint8_t glyph, uint32_t page) { return GetKerningTable(page).Holds(glyph); }

int GetKerningPair(uint8_t left, uint32_t leftPage, uint8_t right, uint32_t rightPage) {
  auto isSpace = [](uint8_t glyph, uint32_t page) {
    return glyph == kGlyphSpace && page == kPageLatin;
  };
  // A left space or no-glyph returns 0 before the right glyph is looked at. Example: 'A' then
  // space gives 32, while space then 'A' gives 0.
  if (left == kGlyphNone || isSpace(left, leftPage)) return 0;
  if (right == kGlyphNone) return 0;
  if (isSpace(right, rightPage)) return kGlyphCellSize;
  // Glyphs on different pages have no shared table, so they advance one whole cell.
  if (leftPage != rightPage) return kGlyphCellSize;
  const FontKerningTable& table = GetKerningTable(leftPage);
  if (!table.Holds(left) || !table.Holds(right)) return kGlyphCellSize;
  // Pair indexes left x glyphCount + right, which is the row-by-column order LoadKerningTable
  // fills.
  return table.Pair(left, right);
}

int GetGlyphWidth(uint8_t glyph, uint32_t page) {
  const FontKerningTable& table = GetKerningTable(page);
  return table.Holds(glyph) ? table.widths[glyph] : 0;
}

bool CheckText(const char* text) {
  // The switch is tested before InitFonts, so with the check off this call sets up nothing.
  if (!g_CheckText) return true;
  InitFonts();
  if (!text) return true;
  bool result = true;
  const size_t length = std::strlen(text);
  size_t at = 0;
  while (at < length) {
    const auto lead = static_cast<uint8_t>(text[at]);
    const int count = Utf8SequenceLength(lead);
    // A byte that starts no sequence is reported and skipped, and the check goes on with the next
    // byte.
    if (count == 0) {
      ReportNonUtf8(lead);
      result = false;
      ++at;
      continue;
    }
    // Example: the text "\xC3" has length 1 and count 2; since 0 + 2 > 1, it is reported and the
    // check stops.
    if (at + count > length) {
      // Cut off by the end of the text.
      ReportNonUtf8(lead);
      return false;
    }
    int used = 0;
    const uint16_t code = DecodeUtf8Char(text + at, &used);
    // The position advances by the lead byte's count; `used` is not read.
    at += count;
    if (code == '\t' || code == '\n' || code == '\r') continue;
    // All three lists are searched whatever the language, so a code found only in the Polish list
    // passes under any language.
    if (!IsInAnyList(code)) {
      g_GlobalApp_LogContext.Info().PrintF(
          "A unicode character mapping could not be found for character : 0x%.4x ('%c')\n", code,
          code);
      result = false;
    }
  }
  return result;
}

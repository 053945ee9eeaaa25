// The fonts behind the text entity: the kerning files, the UTF-8 routines,
// the text check, the character lookup by language and the one-time set-up
// of the font sheets.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "StreamTestSupport.h"
#include "ZWin32Storage.h"
#include "ZuvPtr.h"
#include "ZuvLogCapture.h"
#include "ZuvStorage.h"
#include "frontend/FontCharacterMapping.h"
#include "frontend/Fonts.h"
#include "frontend/Utf8Text.h"

namespace {

// A copy of the text in a heap block of exactly its length and terminator,
// so that AddressSanitizer sees any read past the end.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// The lines of the capture that start with the prefix.
std::vector<std::string> LinesStartingWith(const ZuvLogCapture& log, const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

void SetLanguage(GameTestWorld& world, int language) {
  world.store.SetValue(GameDataStore::kKindInt, 99, false, &language);
}

// --- Kerning files ---

// A kerning file: S, then `rows` rows of S words, then `widthCount`
// widths. Each word holds its value in the low byte and junk above it, which
// a reader must ignore.
std::string KerningFile(int32_t rowLength, int rows, int widthCount,
                        const std::function<int(int, int)>& pair,
                        const std::function<int(int)>& width) {
  std::string bytes;
  auto word = [&bytes](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
  };
  auto junk = [](int value) { return 0x7F123400u | static_cast<uint8_t>(value); };
  word(static_cast<uint32_t>(rowLength));
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < rowLength; ++k) word(junk(pair(r, k)));
  }
  for (int g = 0; g < widthCount; ++g) word(junk(width(g)));
  return bytes;
}

// Values from -3 to 3 that differ between neighbours and rows.
int PairValue(int r, int k) { return (r * 3 + k) % 7 - 3; }
int WidthValue(int g) { return 40 - g; }

// The test world's storage is a temporary folder, in which the kerning
// files are written.
class FontFilesTest : public GameWorldTest {
 protected:
  FontFilesTest() : m_previous(ZuvGetDefaultStorage()) {
    ZuvSetDefaultStorage(ZWin32Storage::Create(folder.Path().c_str()));
  }
  ~FontFilesTest() override { ZuvSetDefaultStorage(m_previous); }

  TempFolder folder;

 private:
  ZuvPtr<IZStorage> m_previous;
};

TEST_F(FontFilesTest, KerningFilesAreReadOnlyWhenTheyHoldATableOfTheirGlyphCount) {
  const std::string missing = "demo\\data\\none.krn";
  struct Case {
    const char* name;
    std::string bytes;
    int glyphs;
    bool loads;
  } cases[] = {
      // Every shipped file: S = N, values with junk high bytes, -3 among them.
      {"s64.krn", KerningFile(64, 64, 64, PairValue, WidthValue), 64, true},
      // Longer rows: the widths come after them, the padding is never read.
      {"s70.krn",
       KerningFile(70, 64, 64, [](int r, int k) { return k < 64 ? PairValue(r, k) : 99; },
                   WidthValue),
       64, true},
      {"kana.krn", KerningFile(100, 100, 100, PairValue, WidthValue), 100, true},
      {"short-rows.krn", KerningFile(63, 64, 64, PairValue, WidthValue), 64, false},
      {"one-short.krn", KerningFile(64, 64, 64, PairValue, WidthValue), 64, false},
      {"empty.krn", "", 64, false},
      {"huge-rows.krn", KerningFile(0x7FFFFFFF, 0, 0, PairValue, WidthValue), 64, false},
  };
  cases[4].bytes.pop_back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(std::string("demo/data/") + c.name, c.bytes);
    std::vector<int8_t> pairs(c.glyphs * c.glyphs, 7), widths(c.glyphs, 7);
    ZuvLogCapture log;
    const std::string file = std::string("demo\\data\\") + c.name;
    EXPECT_EQ(LoadKerningTable(file.c_str(), pairs.data(), widths.data(), c.glyphs), c.loads);
    if (!c.loads) {
      // Left as they were, with the failure logged.
      EXPECT_EQ(pairs, std::vector<int8_t>(c.glyphs * c.glyphs, 7));
      EXPECT_EQ(widths, std::vector<int8_t>(c.glyphs, 7));
      EXPECT_EQ(log.Lines(), std::vector<std::string>{"Failed to load kerning table: " + file});
      continue;
    }
    EXPECT_TRUE(log.Lines().empty());
    for (int r = 0; r < c.glyphs; ++r) {
      for (int k = 0; k < c.glyphs; ++k) {
        ASSERT_EQ(pairs[r * c.glyphs + k], PairValue(r, k)) << r << " " << k;
      }
    }
    for (int g = 0; g < c.glyphs; ++g) ASSERT_EQ(widths[g], WidthValue(g)) << g;
    EXPECT_EQ(pairs[0 * c.glyphs + 0], -3);
  }

  ZuvLogCapture log;
  int8_t pair = 5, width = 5;
  EXPECT_FALSE(LoadKerningTable(missing.c_str(), &pair, &width, 1));
  EXPECT_EQ(pair, 5);
  // (The storage logs the open failure too.)
  EXPECT_EQ(LinesStartingWith(log, "Failed"),
            std::vector<std::string>{"Failed to load kerning table: " + missing});
}

TEST_F(FontFilesTest, InitFontsLoadsBothFilesOnceAndLeavesMissingOnesZero) {
  folder.Write("demo/data/font1.krn", KerningFile(64, 64, 64, PairValue, WidthValue));
  {
    ZuvLogCapture log;
    InitFonts();
    EXPECT_TRUE(AreFontsInitialised());
    EXPECT_EQ(g_FontKerning.Pair(1, 2), PairValue(1, 2));
    EXPECT_EQ(g_FontKerning.widths[63], WidthValue(63));
    EXPECT_EQ(g_KanaFontKerning.Pair(99, 99), 0);
    EXPECT_EQ(g_KanaFontKerning.widths[99], 0);
    EXPECT_EQ(LinesStartingWith(log, "Failed"),
              std::vector<std::string>{"Failed to load kerning table: demo\\data\\jfont1.krn"});
    EXPECT_TRUE(LinesStartingWith(log, "Duplicate").empty());
  }
  // Once per run: a second call reads nothing, a reset starts again.
  folder.Write("demo/data/jfont1.krn", KerningFile(100, 100, 100, PairValue, WidthValue));
  InitFonts();
  EXPECT_EQ(g_KanaFontKerning.widths[99], 0);
  ResetFonts();
  EXPECT_FALSE(AreFontsInitialised());
  EXPECT_EQ(g_FontKerning.Pair(1, 2), 0);
  InitFonts();
  EXPECT_EQ(g_KanaFontKerning.widths[99], WidthValue(99));
  EXPECT_EQ(g_KanaFontKerning.Pair(98, 99), PairValue(98, 99));
}

// --- UTF-8 ---

TEST(Utf8TextTest, DecodeUtf8CharGivesTheCodeAndLengthAndStopsAtTheTerminator) {
  struct Case {
    std::string text;
    uint16_t code;
    int length;
  } cases[] = {
      {"A", 0x41, 1},
      {"", 0, 1},
      {"\x7F", 0x7F, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE3\x81\x82", 0x3042, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x9F\x98\x80", 0, 4},  // a four-byte lead
      {"\x80", 0, 4},              // a continuation byte
      {"\xFF", 0, 4},
      // Continuation bytes are not tested, so this decodes as C3 A9 would.
      {"\xC3\x29", 0xE9, 2},
      // Cut off by the terminator: 0, and the terminator is not taken.
      {"\xC3", 0, 1},
      {"\xE3", 0, 1},
      {"\xE3\x81", 0, 2},
  };
  for (const Case& c : cases) {
    const auto text = ExactCopy(c.text);
    int length = -1;
    EXPECT_EQ(DecodeUtf8Char(text.get(), &length), c.code) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

TEST(Utf8TextTest, ConvertToUtf8TurnsLatin1IntoUtf8UpToItsLimit) {
  ZString out;
  EXPECT_TRUE(ConvertToUtf8(&out, "\xE9"));
  EXPECT_EQ(std::string(out.GetText()), "\xC3\xA9");
  EXPECT_TRUE(ConvertToUtf8(&out, "Fran\xE7" "ais \x7F\xFF"));
  EXPECT_EQ(std::string(out.GetText()), "Fran\xC3\xA7" "ais \x7F\xC3\xBF");

  // 1022 bytes convert (into twice as many); 1023 do not.
  ZuvLogCapture log;
  const std::string longest(1022, '\xE9');
  EXPECT_TRUE(ConvertToUtf8(&out, longest.c_str()));
  EXPECT_EQ(out.GetLength(), 2044u);
  EXPECT_EQ(std::string(out.GetText(), 2), "\xC3\xA9");
  EXPECT_TRUE(log.Lines().empty());
  const std::string tooLong(1023, 'a');
  EXPECT_FALSE(ConvertToUtf8(&out, tooLong.c_str()));
  EXPECT_EQ(std::string(out.GetText()), "String too long!!!");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].rfind("***Warning : ", 0), 0u) << log.Lines()[0];
}

class CheckTextTest : public GameWorldTest {};

TEST_F(CheckTextTest, TheCheckReportsWhatTheFontsCannotDraw) {
  const std::string nonUtf8 = "A non UTF-8 character was found : ";
  const std::string unmapped = "A unicode character mapping could not be found for character : ";
  struct Case {
    std::string text;
    bool result;
    std::vector<std::string> lines;
  } cases[] = {
      {"Hello, World! 0-9 \xC3\xA9\xC3\x9F \xE3\x81\x82\xE3\x83\xA1", true, {}},
      // Tab, line feed and carriage return are skipped.
      {"A\tB\nC\r\n", true, {}},
      {"A\xFF" "B", false, {nonUtf8 + "0xff ('\xFF')"}},
      // A continuation byte starts nothing; the walk goes on after it.
      {"\x80" "A\xF0", false, {nonUtf8 + "0x80 ('\x80')", nonUtf8 + "0xf0 ('\xF0')"}},
      {"\xE2\x98\xBA", false, {unmapped + "0x263a (':')"}},
      // A sequence cut off by the end is reported by its lead and ends the
      // walk.
      {"\xFF" "AB\xC3", false, {nonUtf8 + "0xff ('\xFF')", nonUtf8 + "0xc3 ('\xC3')"}},
      {"\xE3\x81", false, {nonUtf8 + "0xe3 ('\xE3')"}},
      // The extra lists' codes are found whatever the language.
      {"\xC2\xBF\xC3\xAA\xC5\x93\xC5\xB8", true, {}},
  };
  InitFonts();
  g_CheckText = true;
  for (int language : {0, 1, 8}) {
    SetLanguage(world, language);
    for (const Case& c : cases) {
      const auto text = ExactCopy(c.text);
      ZuvLogCapture log;
      EXPECT_EQ(CheckText(text.get()), c.result) << c.text;
      EXPECT_EQ(log.Lines(), c.lines) << c.text;
    }
  }

  // Off, it checks nothing.
  g_CheckText = false;
  ZuvLogCapture log;
  EXPECT_TRUE(CheckText("\xFF"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CheckTextTest, TheFirstCheckRunsTheFontSetUp) {
  g_CheckText = true;
  ASSERT_FALSE(AreFontsInitialised());
  EXPECT_TRUE(CheckText("A"));
  EXPECT_TRUE(AreFontsInitialised());
  EXPECT_EQ(world.graphics.GetBin(g_FontSheets[0]).first, 38);
}

// --- Lookup and set-up ---

class FontMappingTest : public GameWorldTest {};

TEST_F(FontMappingTest, TheListsHaveTheirLengthsAndTheRowsTheirGlyphs) {
  EXPECT_EQ(CountMappingRows(g_FontMappingMain), 321);
  EXPECT_EQ(CountMappingRows(g_FontMappingStandardExtra), 5);
  EXPECT_EQ(CountMappingRows(g_FontMappingPolishExtra), 18);
  EXPECT_EQ(g_FontMappingMain[0].code, u' ');
  EXPECT_EQ(g_FontMappingMain[320].code, 0);  // the fallback row is last

  struct Case {
    char16_t code;
    uint8_t glyph, accent;
    uint32_t page;
    GlyphPlacementKind placement;
  } cases[] = {
      {u' ', 64, 255, 0, kPlacementStandard},   {u'Z', 25, 255, 0, kPlacementStandard},
      {u'9', 35, 255, 0, kPlacementStandard},   {u'ß', 39, 255, 0, kPlacementStandard},
      {u'Ð', 3, 46, 0, kPlacementShortBar},     {u'ÿ', 24, 53, 0, kPlacementStandard},
      {u'\\', 51, 255, 0, kPlacementMirrored},  {u'\'', 255, 49, 0, kPlacementStandard},
      {u'’', 255, 49, 0, kPlacementStandard},   {u'¡', 255, 36, 0, kPlacementUpsideDown},
      {u'§', 19, 12, 0, kPlacementSection},     {u':', 50, 50, 0, kPlacementStandard},
      {u'ん', 0, 255, 4, kPlacementStandard},   {u'お', 45, 255, 4, kPlacementStandard},
      {u'ぢ', 27, 46, 4, kPlacementStandard},   {u'ぽ', 20, 47, 4, kPlacementStandard},
      {u'ょ', 10, 255, 4, kPlacementHalf},      {u'ン', 50, 255, 4, kPlacementStandard},
      {u'メ', 64, 255, 4, kPlacementStandard},  {u'オ', 95, 255, 4, kPlacementStandard},
      {u'ヅ', 78, 46, 4, kPlacementStandard},   {u'ピ', 67, 47, 4, kPlacementStandard},
      {u'ォ', 95, 255, 4, kPlacementHalf},      {u'ャ', 58, 255, 4, kPlacementHalf},
      {u'ー', 46, 255, 0, kPlacementStandard},  {u'、', 48, 255, 4, kPlacementStandard},
      {u'。', 47, 255, 4, kPlacementStandard},  {u'Ą', 0, 60, 0, kPlacementOgonekA},
      {u'ę', 4, 60, 0, kPlacementOgonekE},      {u'Ł', 11, 63, 0, kPlacementStandard},
      {u'ź', 25, 54, 0, kPlacementStandard},    {u'ż', 25, 58, 0, kPlacementStandard},
  };
  for (const Case& c : cases) {
    const FontCharacterMapping& row = FindCharacterMapping(c.code);
    EXPECT_EQ(row.code, c.code);
    EXPECT_EQ(row.glyph, c.glyph) << static_cast<int>(c.code);
    EXPECT_EQ(row.accent, c.accent) << static_cast<int>(c.code);
    EXPECT_EQ(row.page, c.page) << static_cast<int>(c.code);
    EXPECT_EQ(row.placement, &g_GlyphPlacements[c.placement]) << static_cast<int>(c.code);
  }
  const GlyphPlacement& ogonekA = g_GlyphPlacements[kPlacementOgonekA];
  EXPECT_EQ(ogonekA.accentOffsetX, 0.35f);
  EXPECT_EQ(ogonekA.accentOffsetY, 0.05f);
  EXPECT_EQ(g_AccentOffsetY[38], 0.5f);
  EXPECT_EQ(g_AccentOffsetX[63], -0.2f);
}

TEST_F(FontMappingTest, CapitalAndSmallLettersShareTheirGlyphAndAccent) {
  const std::u16string pairs[] = {u"Aa", u"Mm", u"Zz", u"Éé", u"Öö", u"Øø", u"Ãã", u"Ąą",
                                  u"Łł", u"Źź", u"Żż"};
  for (char c = 'A'; c <= 'Z'; ++c) {
    EXPECT_EQ(FindCharacterMapping(c).glyph, FindCharacterMapping(c + 32).glyph) << c;
  }
  for (const std::u16string& pair : pairs) {
    const FontCharacterMapping& capital = FindCharacterMapping(pair[0]);
    const FontCharacterMapping& small = FindCharacterMapping(pair[1]);
    EXPECT_EQ(capital.glyph, small.glyph) << static_cast<int>(pair[0]);
    EXPECT_EQ(capital.accent, small.accent) << static_cast<int>(pair[0]);
  }
}

TEST_F(FontMappingTest, CodesBeyondTheMainListAreFoundInTheLanguagesExtraList) {
  ASSERT_EQ(world.store.GetValuePtr(99), nullptr);
  struct Case {
    int language;  // -1: no value 99
    uint16_t code;
    uint8_t glyph, accent;
    const GlyphPlacement* placement;
  } cases[] = {
      // 0xEA: e with an ogonek in Polish, e with a circumflex elsewhere
      // (first with no language set: language 1).
      {-1, 0xEA, 4, 56, &g_GlyphPlacements[kPlacementStandard]},
      {8, 0xEA, 4, 60, &g_GlyphPlacements[kPlacementOgonekE]},
      {1, 0xEA, 4, 56, &g_GlyphPlacements[kPlacementStandard]},
      {9, 0xEA, 4, 56, &g_GlyphPlacements[kPlacementStandard]},
      {8, 0xF1, 13, 54, &g_GlyphPlacements[kPlacementStandard]},
      {2, 0xF1, 13, 57, &g_GlyphPlacements[kPlacementStandard]},
      {3, 0xBF, 52, 255, &g_GlyphPlacements[kPlacementUpsideDown]},
      {8, 0xBF, 25, 58, &g_GlyphPlacements[kPlacementStandard]},
      // Kept as given: s-acute, although its byte twin 0x9F is z-acute.
      {8, 0x178, 18, 54, &g_GlyphPlacements[kPlacementStandard]},
      {8, 0x9F, 25, 54, &g_GlyphPlacements[kPlacementStandard]},
      // Languages without an extra list, and codes of no list: the fallback.
      {0, 0xEA, 38, 38, &g_GlyphPlacements[kPlacementStandard]},
      {10, 0xEA, 38, 38, &g_GlyphPlacements[kPlacementStandard]},
      {1, 0x263A, 38, 38, &g_GlyphPlacements[kPlacementStandard]},
      {1, 0x178, 38, 38, &g_GlyphPlacements[kPlacementStandard]},
  };
  for (const Case& c : cases) {
    if (c.language >= 0) SetLanguage(world, c.language);
    const FontCharacterMapping& row = FindCharacterMapping(c.code);
    EXPECT_EQ(row.glyph, c.glyph) << c.language << " " << c.code;
    EXPECT_EQ(row.accent, c.accent) << c.language << " " << c.code;
    EXPECT_EQ(row.placement, c.placement) << c.language << " " << c.code;
    EXPECT_EQ(row.page, kPageLatin);
  }
}

TEST_F(FontMappingTest, TheDuplicateCheckNamesRowsOfTheSameCode) {
  const FontCharacterMapping mainList[] = {
      {u'A', 0, 255, &g_GlyphPlacements[0], 0}, {u'B', 1, 255, &g_GlyphPlacements[0], 0},
      {u'A', 2, 255, &g_GlyphPlacements[0], 0}, {u'C', 2, 255, &g_GlyphPlacements[0], 0},
      {0, kGlyphEnd, kGlyphEnd, nullptr, 0}};
  const FontCharacterMapping standard[] = {{u'C', 2, 255, &g_GlyphPlacements[0], 0},
                                           {0, kGlyphEnd, kGlyphEnd, nullptr, 0}};
  const FontCharacterMapping polish[] = {{u'X', 2, 255, &g_GlyphPlacements[0], 0},
                                         {u'B', 2, 255, &g_GlyphPlacements[0], 0},
                                         {0, kGlyphEnd, kGlyphEnd, nullptr, 0}};
  ZuvLogCapture log;
  LogMappingDuplicates(mainList, standard, polish);
  const std::vector<std::string> expected = {
      "Duplicate index in font mapping array! Entry 0 is the same as entry 2",
      "Duplicate index in Polish extra font mapping array! Entry 1 (main list) is the same as "
      "entry 1 (extra list)",
      "Duplicate index in standard extra font mapping array! Entry 3 (main list) is the same as "
      "entry 0 (extra list)",
  };
  EXPECT_EQ(log.Lines(), expected);

  // The shipped lists have none.
  log.Clear();
  LogMappingDuplicates(g_FontMappingMain, g_FontMappingStandardExtra, g_FontMappingPolishExtra);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FontMappingTest, TheSetUpGivesTheSheetsTheirBinsWithoutDepth) {
  ZuvLogCapture log;
  InitFonts();
  const int bins[kFontSheetCount] = {38, 37, 45, 44, 38, 37, 45, 44};
  for (int i = 0; i < kFontSheetCount; ++i) {
    const uint32_t sheet = g_FontSheets[i];
    EXPECT_EQ(world.graphics.GetBin(sheet), std::make_pair(bins[i], bins[i])) << i;
    EXPECT_EQ(world.graphics.GetDepthCheck(sheet), 0) << i;
    EXPECT_EQ(world.graphics.GetDepthWrite(sheet), 0) << i;
  }
  EXPECT_EQ(g_FontSheets[kFontSheetCount], 0xFFFFFFFFu);
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 8u);
  EXPECT_TRUE(LinesStartingWith(log, "Duplicate").empty());
}

}  // namespace

// The generator's pieces on their own: the TGA writer read back by the
// engine's image loader, the sheets of the catalogue, the glyph pages and
// kerning files against the game's character mapping and kerning reader,
// the model and sheet tables (their errors included), the models with their
// clips and nodes, the sound files in the music stand-in's format, and the
// level and weapon-list descriptions with the bytes written from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "DataFiles.h"
#include "DemoDataTestSupport.h"
#include "FontSheets.h"
#include "IZResourceRequestHandler.h"
#include "IZuvmo.h"
#include "LevelFiles.h"
#include "ModelShapes.h"
#include "ModelWriter.h"
#include "SoundGenerator.h"
#include "StreamTestSupport.h"
#include "ZAnimClipLibrary.h"
#include "ZAnimInstance.h"
#include "ZAttribute.h"
#include "ZImage.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZSearchAction.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZuvLittleEndian.h"
#include "ZuvLogCapture.h"
#include "ZuvMemory.h"
#include "app/EngineObjects.h"
#include "frontend/FontCharacterMapping.h"
#include "frontend/FontKerningTable.h"
#include "tasks/TextFileReader.h"

namespace demotest {
namespace {

// The image the engine's TGA reader makes of the file.
ZuvPtr<ZImage> ReadBack(const std::string& path) {
  auto handler = CreateByClassId<IZResourceRequestHandler>(CLSID_ZResourceRequestHandler,
                                                           IID_IZResourceRequestHandler);
  ZImage* image = nullptr;
  ZuvPtr<ZImage> held;
  if (handler && SUCCEEDED(handler->LoadImage(path.c_str(), &image)) && image) held.Attach(image);
  return held;
}

// The red, green, blue and alpha of a texel of the image, rows from the top.
Rgba TexelFromTop(ZImage* image, int x, int y) {
  const uint8_t* row = image->m_Data.GetData() + (image->GetHeight() - 1 - y) * image->m_Strides[0];
  const uint8_t* t = row + 4 * x;
  return Rgba(t[0], t[1], t[2], t[3]);
}

TEST(DemoDataPicture, TgaFilesAreUncompressed32BitAndReadBackTheRightWayUp) {
  TempFolder folder;
  Picture picture(3, 2, kTransparent);
  picture.Set(0, 0, Rgba(255, 0, 0));       // top left
  picture.Set(2, 1, Rgba(0, 0, 255, 128));  // bottom right
  const std::vector<uint8_t> bytes = picture.TgaBytes();
  ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4);
  EXPECT_EQ(bytes[2], 2) << "uncompressed true colour";
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 3);
  EXPECT_EQ(bytes[14] | bytes[15] << 8, 2);
  EXPECT_EQ(bytes[16], 32);
  EXPECT_EQ(bytes[17], 8) << "eight alpha bits, rows from the bottom";
  ASSERT_TRUE(picture.SaveTga(folder.PathOf("p.tga")));
  ZuvPtr<ZImage> image = ReadBack(folder.PathOf("p.tga"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetFormat(), kImageFormat_A8R8G8B8);
  EXPECT_EQ(TexelFromTop(image, 0, 0), Rgba(255, 0, 0));
  EXPECT_EQ(TexelFromTop(image, 2, 1), Rgba(0, 0, 255, 128));
  EXPECT_EQ(TexelFromTop(image, 1, 0), kTransparent);
}

TEST(DemoDataPicture, EverySheetHoldsWholeFramesAndAtLeastTheFramesItNeeds) {
  const SheetTable sheets = LoadSheetTable();
  int drawn = 0;
  for (int i = 0; g_ResourceCatalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = g_ResourceCatalogue[i];
    if (row.type != kResourceBitmap) continue;
    const Picture sheet = DrawSheet(sheets, row);
    ASSERT_GT(row.param1, 0);
    EXPECT_EQ(sheet.Width() % row.param1, 0) << row.fileName;
    EXPECT_EQ(sheet.Height() % row.param2, 0) << row.fileName;
    EXPECT_LE(sheet.Width(), 512) << row.fileName;
    const int frames = (sheet.Width() / row.param1) * (sheet.Height() / row.param2);
    EXPECT_GE(frames, SheetFrames(sheets, row)) << row.fileName;
    ++drawn;
  }
  EXPECT_EQ(drawn, 134);
  const auto find = [](const char* name) {
    for (int i = 0;; ++i)
      if (std::strcmp(g_ResourceCatalogue[i].fileName, name) == 0) return g_ResourceCatalogue[i];
  };
  // Listed counts win over the defaults by frame size, which a sheet the
  // table leaves out gets.
  EXPECT_EQ(SheetFrames(sheets, find("Images\\1_cup.tga")), 42);
  EXPECT_EQ(SheetFrames(sheets, find("Images\\menubut.tga")), 5);
  SheetTable none;
  for (const auto& [name, frames] : std::vector<std::pair<const char*, int>>{
           {"Images\\AIDot.tga", 16}, {"Images\\crate.tga", 8}, {"Images\\bash.tga", 4},
           {"Images\\logoleft.tga", 1}}) {
    EXPECT_EQ(SheetFrames(none, find(name)), frames) << name;
    const Picture numbered = DrawSheet(none, find(name));
    EXPECT_GE((numbered.Width() / find(name).param1) * (numbered.Height() / find(name).param2), frames);
  }
  // The slider's bars are opaque white where they stand, so a bar shows
  // its colour exactly: each narrower than its frame, on the frame's
  // bottom, taller than the one before.
  const ResourceDefinition& row = find("Images\\slider.tga");
  const Picture slider = DrawSheet(sheets, row);
  int lastHeight = 0;
  for (int bar = 0; bar < 5; ++bar) {
    const Picture frame = slider.Crop(bar * row.param1, 0, row.param1, row.param2);
    int height = 0;
    for (int y = 0; y < frame.Height(); ++y) {
      for (int x = 0; x < frame.Width(); ++x) {
        const Rgba p = frame.At(x, y);
        ASSERT_TRUE(p == kWhite || p.a == 0) << bar << ": " << x << "," << y;
      }
      height += frame.At(frame.Width() / 2, y) == kWhite;
    }
    EXPECT_EQ(frame.At(frame.Width() / 2, frame.Height() - 1), kWhite) << bar;
    EXPECT_EQ(frame.At(0, frame.Height() - 1).a, 0) << bar;
    EXPECT_GT(height, lastHeight) << bar;
    lastHeight = height;
  }
}

TEST(DemoDataPicture, TheDebugFontHasEachCharacterInItsCell) {
  const Picture font = DrawDebugFont();
  ASSERT_EQ(font.Width(), 256);
  ASSERT_EQ(font.Height(), 256);
  auto inked = [&font](int code) {
    int count = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        count += font.At((code % 16) * 16 + x, (code / 16) * 16 + y).a != 0;
    return count;
  };
  EXPECT_EQ(inked(' '), 0);
  EXPECT_EQ(inked(0), 0);
  EXPECT_GT(inked('A'), 20);
  EXPECT_GT(inked('z'), 20);
  EXPECT_NE(inked('I'), inked('W'));
}

TEST(DemoDataFont, GlyphsFollowTheGamesCharacterMapping) {
  // Every glyph the main list draws alone is the character it maps from.
  for (const FontCharacterMapping* row = g_FontMappingMain; row->glyph != kGlyphEnd; ++row) {
    if (row->page != kPageLatin || row->accent != kGlyphNone || row->glyph >= kLatinGlyphs)
      continue;
    const char32_t drawn = LatinGlyphCharacter(row->glyph);
    if (!drawn) continue;  // an accent mark
    // Capital and small letters share glyphs: the capital is drawn.
    const char32_t expected =
        row->code >= 'a' && row->code <= 'z' ? row->code - 'a' + 'A' : row->code;
    if (row->code != expected && drawn == expected) continue;
    const FontCharacterMapping* first = FindInMappingList(g_FontMappingMain, drawn);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->glyph, row->glyph) << "glyph " << int(row->glyph);
  }
  EXPECT_EQ(LatinGlyphCharacter(0), U'A');
  EXPECT_EQ(LatinGlyphCharacter(26), U'0');
  EXPECT_EQ(LatinGlyphCharacter(39), char32_t{0xDF});
  EXPECT_EQ(LatinGlyphCharacter(54), 0u) << "the acute accent";
  // The faces: white ink where the glyph is; the outlines wider and white
  // as well, as the text's second colour tints them (a black page shows
  // black whatever the colour, and texts in font 1 take their face from
  // it).
  const Picture faces = DrawLatinFaces(), outlines = DrawLatinOutlines();
  ASSERT_EQ(faces.Width(), 256);
  ASSERT_EQ(faces.Height(), 256);
  int face = 0, outline = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Rgba f = faces.At(x, y), o = outlines.At(x, y);
      face += f.a != 0;
      outline += o.a != 0;
      if (f.a) {
        EXPECT_EQ(f, kWhite);
        EXPECT_TRUE(o.a) << "the outline lies under the face";
      }
      if (o.a) {
        EXPECT_EQ(o, kWhite);
      }
    }
  }
  EXPECT_GT(face, 100) << "an A of 3 x 3 blocks";
  EXPECT_GT(outline, face);
  EXPECT_EQ(DrawKanaFaces().Width(), 250);
  EXPECT_EQ(DrawKanaOutlines().Height(), 250);
}

TEST(DemoDataFont, EveryGlyphCellKeepsItsTwoOuterRowsAndColumnsClear) {
  // A sprite drawn from a cell is filtered across the cell's border: ink in
  // a cell's outer rows shows as thin dashes at the edge of the neighbour's
  // sprites (above most lines of text when it was the outline's last row).
  struct Page {
    const char* name;
    Picture picture;
    int cell;
  };
  const Page pages[] = {{"Latin faces", DrawLatinFaces(), 32},
                        {"Latin outlines", DrawLatinOutlines(), 32},
                        {"kana faces", DrawKanaFaces(), 25},
                        {"kana outlines", DrawKanaOutlines(), 25}};
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    int inked = 0;
    for (int top = 0; top < page.picture.Height(); top += page.cell) {
      for (int left = 0; left < page.picture.Width(); left += page.cell) {
        bool any = false, clear = true;
        for (int y = 0; y < page.cell && clear; ++y) {
          for (int x = 0; x < page.cell && clear; ++x) {
            if (!page.picture.At(left + x, top + y).a) continue;
            any = true;
            clear = x >= 2 && y >= 2 && x < page.cell - 2 && y < page.cell - 2;
            EXPECT_TRUE(clear) << "glyph " << (top / page.cell) * (page.picture.Width() / page.cell) + left / page.cell
                               << " inked at (" << x << ", " << y << ")";
          }
        }
        inked += any;
      }
    }
    EXPECT_GE(inked, 50) << "the page's glyphs";
  }
}

TEST(DemoDataFont, KerningFilesHaveTheirSizesAndLoadThroughTheGamesReader) {
  TempFolder folder;
  const std::vector<uint8_t> latin = LatinKerningFile(), kana = KanaKerningFile();
  EXPECT_EQ(latin.size(), 16644u);
  EXPECT_EQ(kana.size(), 40404u);
  folder.Write("font1.krn", std::string(latin.begin(), latin.end()));
  folder.Write("jfont1.krn", std::string(kana.begin(), kana.end()));
  ZuvLogCapture log;
  static int8_t pairs[100 * 100], widths[100];
  ASSERT_TRUE(LoadKerningTable(folder.PathOf("font1.krn").c_str(), pairs, widths, 64));
  // Widths are the glyphs' ink; a pair advances half of each and a gap.
  EXPECT_EQ(widths[0], LatinGlyphWidth(0));
  EXPECT_EQ(widths[8], 9) << "I: three columns of three";
  EXPECT_EQ(pairs[0 * 64 + 8], (LatinGlyphWidth(0) + 9 + 1) / 2 + 4);
  for (int glyph = 0; glyph < 64; ++glyph) EXPECT_LT(widths[glyph], 32) << glyph;
  ASSERT_TRUE(LoadKerningTable(folder.PathOf("jfont1.krn").c_str(), pairs, widths, 100));
  EXPECT_EQ(widths[99], 21);
  EXPECT_EQ(pairs[99 * 100 + 99], 26);
  EXPECT_EQ(log.Text().find("Failed to load kerning table"), std::string::npos);
}

// A description that does not parse, and the message its error holds.
struct ParseFailure {
  const char* text;
  const char* message;
};
// Each text fails to parse with a message that holds the case's.
template <class Table>
void ExpectParseFailures(const std::vector<ParseFailure>& cases) {
  for (const ParseFailure& c : cases) {
    Table table;
    std::string error;
    EXPECT_FALSE(table.Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(DemoDataTables, BadRowsNameTheirLine) {
  ExpectParseFailures<ModelTable>({
      {"  clip A 1\n", "line 1: an indented line before the first model"},
      {"modle Graphs\\a.zuv box 1 1 1 1 1 1\n", "line 1: a model row starts with \"model\""},
      {"model Graphs\\a.zuv cone 1 1 1 1 1 1\n", "line 1: unknown shape \"cone\""},
      {"model Graphs\\a.zuv box 1 1 1 1 1 2\n", "line 1: bad colour"},
      {"model Graphs\\a.zuv box 0 1 1 1 1 1\n", "line 1: bad size"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  clip A 11\n", "line 2: a clip is"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  clip A 1 dance\n", "line 2: a clip is"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  numbered A 3 1 2 1\n", "line 2: numbered clips"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  node N 1 2\n", "line 2: a node is"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  node N 1 2 3\n  node N 0 0 0\n",
       "line 3: node N twice"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  like Graphs\\b.zuv\n", "line 2: no earlier model"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\nmodel graphs\\A.ZUV quad 1 1 1 1 1 1\n",
       "line 2: a second row"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  clip A 1 spin Hand\n",
       "moves a node it lacks: Hand"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  wobble\n", "line 2: unknown keyword"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  part cone 1 1 1 1 1 1 0 0 0\n", "line 2: a part is"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  part box 1 1 1 1 1 1 0 0\n", "line 2: a part is"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  part box 1 1 1 1 1 1 0 0 0 1,2\n", "line 2: a part is"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  part box 1 1 1 1 1 1 0 0 0 10 Hand\n", "line 2: a part is"},
      {"model Graphs\\a.zuv box 1 1 1 1 1 1\n  part box 1 1 1 1 1 1 0 0 0 10 Body x\n", "line 2: a part is"},
      {"model Graphs\\a.zuv copy Graphs\\b.zuv 1\n", "line 1: a copy is"},
      {"model Graphs\\b.zuv box 1 1 1 1 1 1\nmodel Graphs\\a.zuv copy Graphs\\b.zuv 0\n", "line 2: a copy is"},
      {"model Graphs\\b.zuv box 1 1 1 1 1 1\nmodel Graphs\\a.zuv copy Graphs\\b.zuv 1 0 1\n", "line 2: a copy is"},
  });
  ExpectParseFailures<SheetTable>({
      {"Images\\a.tga\n", "line 1: a sheet needs a frame count"},
      {"Images\\a.tga 300\n", "line 1: a sheet needs a frame count"},
      {"Images\\a.tga 3 striped\n", "line 1: unknown look"},
      {"Images\\a.tga 3 plain 1 2\n", "line 1: plain needs a colour"},
      {"Images\\a.tga 3 plain red\n", "line 1: plain needs a colour"},
      {"colour red 300 0 0\n", "line 1: a colour is"},
      {"colour red 200 0 0\nImages\\a.tga 3 plain red 4\n", "line 2: more than the look takes"},
      {"Images\\a.tga 3 pictures\n", "line 1: pictures needs at least one"},
      {"Images\\a.tga 3 pictures kite\n", "line 1: unknown pictogram \"kite\""},
      {"Images\\a.tga 3 pictures star:mauve\n", "line 1: unknown colour in \"star:mauve\""},
      {"Images\\a.tga 3 pictures lamp*0\n", "line 1: bad step count"},
      {"Images\\a.tga 3 letters AB 1,2,3\n", "line 1: letters needs"},
      {"Images\\a.tga 3 points 1,2,3\n", "line 1: points needs the numbers"},
      {"Images\\a.tga 3\n# a comment\nimages\\A.tga 2\n", "line 3: a sheet listed twice"},
  });
}

TEST(DemoDataLevels, BadDescriptionsNameTheirLine) {
  ExpectParseFailures<LevelTable>({
      {"  YRG\n", "line 1: a row before the first level"},
      {"level a.gzl\n  YRQ\n", "line 2: unknown cell letter Q"},
      {"level a.gzl\n  YRG\n  YR\n", "line 3: a row of another width"},
      {"level a.gzl\n  YR G\n", "line 2: a row is one word"},
      {"level a.txt\n", "line 1: a level is named by one file name ending in .gzl"},
      {"level ..\\a.gzl\n", "line 1: a level is named by one file name"},
      {"level a.gzl\n  YRG\nlevel A.GZL\n", "line 3: a second level A.GZL"},
      {"level a.gzl\nlevel b.gzl\n  Y\n", "line 2: a.gzl has no rows"},
      {"level a.gzl\n  YCG\n", "line 2: a.gzl: the crate at row 0, column 1 has no contents"},
      {"level a.gzl\n  YCG\ncrate 0 0 Torpedo\n", "line 3: crate names a cell that holds no crate"},
      {"level a.gzl\n  YCG\ncrate 0 1 Rocket\n", "line 3: unknown crate contents \"Rocket\""},
      {"level a.gzl\n  YCG\ncrate 0 1 Torpedo\ncrate 0 1 Mine\n",
       "line 4: a crate's contents given twice"},
      {"level a.gzl\n  YCG\ncrate 1 1 Torpedo\n", "line 3: crate names a cell outside"},
      {"level a.gzl\n  YCG\ncrate 0 -1 Torpedo\n", "line 3: crate names a cell outside"},
      {"level a.gzl\n  .RG\nfalling 0 0 H\n", "line 3: falling names an empty cell"},
      {"level a.gzl\n  YRG\nfalling 0 0 h\n", "line 3: unknown falling object \"h\""},
      {"level a.gzl\n  YRG\nfalling 0 0 Net\n  YRG\n", "line 4: a row after the level's crates"},
      {"level a.gzl\n  YRG\nwall 0 0\n", "line 3: unknown keyword \"wall\""},
      {"level a.gzl\n  YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY\n", "line 2: a row is at most 32 cells"},
  });
  ExpectParseFailures<WeaponListTable>({
      {"  Bazooka Red\n", "line 1: an entry before the first weapon list"},
      {"weapons a.gzw\n  Bazooka\n", "line 2: an entry is a weapon and a colour"},
      {"weapons a.gzw\n  Bazooka Red Green\n", "line 2: an entry is a weapon and a colour"},
      {"weapons a.gzw\n  bazooka Red\n", "line 2: unknown weapon \"bazooka\""},
      {"weapons a.gzw\n  Bazooka red\n", "line 2: unknown colour \"red\""},
      {"weapons a.gzw\nweapons b.gzw\n  Bazooka Red\n", "line 2: a.gzw has no entries"},
      {"weapons a.gzw\n", "line 1: a.gzw has no entries"},
      {"weapons a.gzl\n", "line 1: a weapon list is named by one file name ending in .gzw"},
      {"weapons a.gzw\n  Grenade Red\nweapons A.gzw\n", "line 3: a second weapon list"},
  });
}

TEST(DemoDataLevels, ALevelAndAWeaponListAreWrittenInTheirFileLayouts) {
  LevelTable levels;
  std::string error;
  ASSERT_TRUE(
      levels.Parse("# two rows\nlevel two.gzl\n  YC.\n  IWT  # a comment\n"
                   "crate 0 1 Ghost Crates\nfalling 0 0 Cannonball\nfalling 0 0 C\n",
                   &error))
      << error;
  ASSERT_EQ(levels.Levels().size(), 1u);
  const std::vector<uint8_t> bytes = LevelFileBytes(levels.Levels()[0]);
  const size_t names = 10 + 12 + 3 + 36;
  const size_t cells = 1320 + names * 64;
  ASSERT_EQ(bytes.size(), cells + 6 * 48);
  auto word = [&](size_t at) { return ZuvLoadLE<int32_t>(bytes.data() + at); };
  const int32_t header[] = {1, 3, 2, 20, 5, 10, 12, 3, 36, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(word(4 * i), header[i]) << i;
  for (size_t at = 40; at < 1320; ++at) ASSERT_EQ(bytes[at], 0) << at;
  auto name = [&](size_t index) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + 1320 + 64 * index));
  };
  EXPECT_EQ(name(0), "Empty");
  EXPECT_EQ(name(9), "Bouncy");
  EXPECT_EQ(name(10), "Cannonball");
  EXPECT_EQ(name(22), "Star");
  EXPECT_EQ(name(25), "Shield");
  EXPECT_EQ(name(60), "Ghost Crates");
  // Y with a cannonball and the letter C; a crate of ghost crates; empty;
  // then pin, rainbow, target.
  const struct {
    uint8_t kind, crate;
    uint32_t falling;
  } expected[] = {
      {1, 255, 1u | 1u << 11}, {11, 35, 0}, {0, 255, 0}, {8, 255, 0}, {7, 255, 0}, {12, 255, 0}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const size_t at = cells + 48 * i;
    EXPECT_EQ(bytes[at], expected[i].kind) << i;
    EXPECT_EQ(bytes[at + 1], expected[i].crate) << i;
    EXPECT_EQ(bytes[at + 2] | bytes[at + 3], 0) << i;
    EXPECT_EQ(static_cast<uint32_t>(word(at + 4)), expected[i].falling) << i;
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(word(at + 8 + 4 * slot), -1) << i;
  }
  EXPECT_EQ(LevelFileBytes(levels.Levels()[0]), bytes) << "the same bytes every time";

  WeaponListTable lists;
  ASSERT_TRUE(lists.Parse("weapons w.gzw\n  Shotgun Orange\n  Dynamite Empty\n", &error)) << error;
  const std::vector<uint8_t> list = WeaponListFileBytes(lists.Lists()[0]);
  ASSERT_EQ(list.size(), 16 + 14 * 64 + 4u);
  const int32_t listHeader[] = {1, 2, 4, 10};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ZuvLoadLE<int32_t>(list.data() + 4 * i), listHeader[i]);
  EXPECT_STREQ(reinterpret_cast<const char*>(list.data() + 16 + 3 * 64), "Shotgun");
  EXPECT_STREQ(reinterpret_cast<const char*>(list.data() + 16 + 4 * 64 + 5 * 64), "Orange");
  EXPECT_EQ(std::vector<uint8_t>(list.end() - 4, list.end()), std::vector<uint8_t>({3, 5, 2, 0}));
}

TEST(DemoDataTables, TheModelTableNamesEveryModelOfTheCatalogue) {
  const ModelTable table = LoadModelTable();
  std::set<std::string> files;
  for (int i = 0; g_ResourceCatalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = g_ResourceCatalogue[i];
    if (row.type != kResourceGraph) continue;
    EXPECT_NE(table.Find(row.fileName), nullptr) << row.fileName;
    files.insert(row.fileName);
  }
  EXPECT_EQ(table.Rows().size(), files.size()) << "one row per model file, no more";
  // Shorthands: numbered clips, and "like" copying an earlier model's.
  const ModelRow* wipe = table.Find("Graphs\\w_hex.zuv");
  ASSERT_NE(wipe, nullptr);
  ASSERT_NE(wipe->FindClip("WipeIn12"), nullptr);
  EXPECT_EQ(wipe->FindClip("WipeOut01")->motion, "shrink");
  EXPECT_TRUE(wipe->overlay) << "the wipe covers what stands in front of it";
  const ModelRow* goat = table.Find("Graphs\\goat.zuv");
  ASSERT_NE(goat, nullptr);
  EXPECT_NE(goat->FindNode("CharHand"), nullptr);
  EXPECT_FLOAT_EQ(goat->FindClip("FireAim")->seconds, 3.0f);
  EXPECT_NE(table.Find("Graphs\\credits.zuv")->FindClip("highlight31"), nullptr);
}

// The part of a kind of a model's graph set (null when it has none).
ZuvPtr<IZTypedObject> PartOf(ZGraphSet* set, const GUID& kind) {
  IZTypedObject* found = nullptr;
  ZuvPtr<IZTypedObject> part;
  if (SUCCEEDED(set->FindByKind(&kind, 0, &found))) part.Attach(found);
  return part;
}

TEST(DemoDataModels, AModelHoldsItsNodesAndClipsThatBindToThem) {
  ModelTable table;
  std::string error;
  ASSERT_TRUE(
      table.Parse("model Graphs\\hand.zuv box 2 4 1 0.5 0.25 1\n"
                  "  node CharHand 0 2 1\n"
                  "  node Tip 0 1 0 CharHand\n"
                  "  clip FireAim 3 aim CharHand\n"
                  "  clip Grow 0.5 grow\n",
                  &error))
      << error;
  const ModelRow& row = table.Rows()[0];
  ZuvPtr<ZGraphSet> set = BuildModel(row);
  ASSERT_TRUE(set);
  ZuvPtr<IZTypedObject> graphObject = PartOf(set, kGraphSetKindGeometryGraph);
  ZuvPtr<IZTypedObject> clipsObject = PartOf(set, kGraphSetKindClipLibrary);
  ASSERT_TRUE(graphObject && clipsObject);
  auto* graph = static_cast<ZGroup*>(ContainerOf(graphObject));
  ASSERT_TRUE(IsA<ZGroup>(graph));
  EXPECT_STREQ(graph->GetName().GetText(), "hand");
  auto search = CreateByClassId<IZSearchAction>(CLSID_ZSearchAction, IID_IZSearchAction);
  for (const char* name : {"Body", "CharHand", "Tip"}) {
    search->SetName(name);
    search->Apply(graph);
    EXPECT_NE(search->GetResult(), nullptr) << name;
  }
  // The clips and their lengths; Body's turn is always a channel.
  ZAnimClipLibrary* clips = ZAnimClipLibrary::FromObject(clipsObject);
  ASSERT_NE(clips, nullptr);
  ASSERT_EQ(clips->GetClipCount(), 2u);
  EXPECT_STREQ(clips->GetClip(0)->name.GetText(), "FireAim");
  EXPECT_FLOAT_EQ(clips->GetClip(0)->length, 3.0f);
  EXPECT_EQ(clips->GetChannelCount(), 5u) << "Body's turn, the hand's turn, Body's scale x, y, z";
  // Bound to the graph, the aim clip at time t turns the hand by
  // (3 - t) x pi / 6 about x.
  IZAnimInstance* made = nullptr;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZAnimInstance, IID_IZAnimInstance,
                                          reinterpret_cast<void**>(&made)),
            S_OK);
  ZuvPtr<IZAnimInstance> instance;
  instance.Attach(made);
  ASSERT_EQ(instance->SetClipLibrary(clips), S_OK);
  ASSERT_EQ(instance->Bind(graph), S_OK);
  search->SetName("CharHand");
  search->Apply(graph);
  auto* hand = static_cast<ZTransform*>(static_cast<ZGroup*>(search->GetResult())->GetCore());
  for (float t : {0.0f, 1.5f, 3.0f}) {
    instance->SetWeight(0, 1.0f);
    instance->SetClipTime(0, t, 0.0f);
    instance->Evaluate();
    EXPECT_NEAR(hand->GetRotate().x, (3.0f - t) * 3.14159265f / 6.0f, 1e-4f) << t;
    EXPECT_FLOAT_EQ(hand->GetTranslate().y, 2.0f) << "the node keeps its place";
  }
}

// An overlay model's shader has a depth test that always passes and no
// depth writes; other models keep the renderer's defaults.
TEST(DemoDataModels, AnOverlayModelNeitherTestsNorWritesDepth) {
  ModelTable table;
  std::string error;
  ASSERT_TRUE(table.Parse("model Graphs\\wipe.zuv hexagon 2 2 1 0 0 1\n"
                          "  overlay\n"
                          "model Graphs\\hex.zuv hexagon 2 2 1 0 0 1\n",
                          &error))
      << error;
  auto search = CreateByClassId<IZSearchAction>(CLSID_ZSearchAction, IID_IZSearchAction);
  for (const ModelRow& row : table.Rows()) {
    SCOPED_TRACE(row.file);
    ZuvPtr<ZGraphSet> set = BuildModel(row);
    ASSERT_TRUE(set);
    ZuvPtr<IZTypedObject> graph = PartOf(set, kGraphSetKindGeometryGraph);
    ASSERT_TRUE(graph);
    search->SetName(row.overlay ? "wipe shape" : "hex shape");
    ASSERT_EQ(search->Apply(static_cast<ZGroup*>(ContainerOf(graph))), S_OK);
    auto* shape = reinterpret_cast<ZShape*>(search->GetResult());
    ASSERT_TRUE(IsA<ZShape>(reinterpret_cast<ZContainer*>(shape)));
    auto* shader = static_cast<ZSimpleShader*>(shape->GetShader());
    const ZDepthTest* test = nullptr;
    const ZZBufferWriteEnable* writes = nullptr;
    for (uint32_t i = 0; i < shader->m_Attributes.GetCount(); ++i) {
      ZAttribute* attribute = shader->m_Attributes[i];
      if (IsA<ZDepthTest>(attribute)) test = static_cast<ZDepthTest*>(attribute);
      if (IsA<ZZBufferWriteEnable>(attribute)) writes = static_cast<ZZBufferWriteEnable*>(attribute);
    }
    if (!row.overlay) {
      EXPECT_EQ(test, nullptr);
      EXPECT_EQ(writes, nullptr);
      continue;
    }
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(test->GetEnable());
    EXPECT_EQ(test->GetCompareFunction(), kCompareFunctionAlways);
    ASSERT_NE(writes, nullptr);
    EXPECT_FALSE(writes->GetEnable());
  }
}

// A model's parts are shapes of their own colours, turned and placed, under
// Body or the node they name; a copy takes an earlier model's shapes scaled.
TEST(DemoDataModels, PartsAreShapesOfTheirOwnUnderTheirNodesAndACopyScalesThem) {
  ModelTable table;
  std::string error;
  ASSERT_TRUE(table.Parse("model Graphs\\boat.zuv box 4 1 2 1 0 0\n"
                          "  node Mast 0 1 0\n"
                          "  part triangle 2 3 1 0 1 0 0 2 0 0,90,0 Mast\n"
                          "  part hexring 2 1 1 0 0 1 3 0 0 90\n"
                          "model Graphs\\small.zuv copy Graphs\\boat.zuv 0.5 0 -1 0\n",
                          &error))
      << error;
  const ModelRow& boat = table.Rows()[0];
  ASSERT_EQ(boat.Shapes().size(), 3u);
  // The triangle turned a quarter about y faces +x: its corners keep x 0;
  // the ring turned a quarter about z stands 3 along x.
  for (const ModelTriangle& t : PartTriangles(boat.parts[0]))
    for (const ModelPoint& p : t.corner) EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_EQ(PartTriangles(boat.parts[1]).size(), 12u) << "six quads";
  for (const ModelTriangle& t : PartTriangles(boat.parts[1]))
    for (const ModelPoint& p : t.corner) EXPECT_NEAR(p.x, 3.0f, 1.0f + 1e-5f);

  ZuvPtr<ZGraphSet> set = BuildModel(boat);
  ASSERT_TRUE(set);
  ZuvPtr<IZTypedObject> graph = PartOf(set, kGraphSetKindGeometryGraph);
  ASSERT_TRUE(graph);
  auto search = CreateByClassId<IZSearchAction>(CLSID_ZSearchAction, IID_IZSearchAction);
  // Each shape glows in its own colour; the triangle hangs under the mast.
  const struct {
    const char* shape;
    const char* parent;
    ZColor4f colour;
  } shapes[] = {{"boat shape", "Body", ZColor4f(1, 0, 0, 1)},
                {"boat shape 2", "Mast", ZColor4f(0, 1, 0, 1)},
                {"boat shape 3", "Body", ZColor4f(0, 0, 1, 1)}};
  for (const auto& expected : shapes) {
    SCOPED_TRACE(expected.shape);
    search->SetName(expected.parent);
    ASSERT_EQ(search->Apply(static_cast<ZGroup*>(ContainerOf(graph))), S_OK);
    auto* parent = static_cast<ZGroup*>(search->GetResult());
    ASSERT_NE(parent, nullptr);
    ZShape* found = nullptr;
    for (uint32_t i = 0; i < parent->m_Children.GetCount(); ++i) {
      auto* child = reinterpret_cast<ZContainer*>(parent->m_Children[i]);
      if (IsA<ZShape>(child) && std::strcmp(static_cast<ZShape*>(child)->GetName().GetText(), expected.shape) == 0)
        found = static_cast<ZShape*>(child);
    }
    ASSERT_NE(found, nullptr) << "a child of " << expected.parent;
    auto* shader = static_cast<ZSimpleShader*>(found->GetShader());
    bool glows = false;
    for (uint32_t i = 0; i < shader->m_Attributes.GetCount(); ++i) {
      if (!IsA<ZMaterial>(shader->m_Attributes[i])) continue;
      const ZColor4f e = static_cast<ZMaterial*>(shader->m_Attributes[i])->GetEmissive();
      glows = e.r == expected.colour.r && e.g == expected.colour.g && e.b == expected.colour.b;
    }
    EXPECT_TRUE(glows);
  }

  // The copy: the shapes on Body at half the size and offset, the parts
  // moved by the shift, not the mast's (the copy has no such node).
  const ModelRow& small = table.Rows()[1];
  ASSERT_EQ(small.Shapes().size(), 2u);
  EXPECT_FLOAT_EQ(small.size[0], 2.0f);
  EXPECT_FLOAT_EQ(small.parts[0].offset[0], 1.5f);
  EXPECT_FLOAT_EQ(small.parts[0].offset[1], -1.0f);
  EXPECT_FLOAT_EQ(small.parts[0].size[0], 1.0f);
  EXPECT_EQ(small.parts[0].shape, "hexring");
}

// A triangle of a model's shape on Body and the shape's colour.
struct ColouredTriangle {
  ModelTriangle triangle;
  const float* colour;
};

std::vector<ColouredTriangle> BodyTriangles(const std::vector<ModelPart>& shapes) {
  std::vector<ColouredTriangle> all;
  for (const ModelPart& part : shapes)
    if (part.node == "Body")
      for (const ModelTriangle& t : PartTriangles(part)) all.push_back({t, part.colour});
  return all;
}

// Whether the model's shapes on Body, turned half round about y, draw what
// they draw unturned: each turned triangle has a partner of its colour
// with the same corners (in any order, to a thousandth of a unit).
bool SameTurnedHalfRound(const ModelRow& row) {
  const std::vector<ModelPart> shapes = row.Shapes();
  const std::vector<ColouredTriangle> front = BodyTriangles(shapes);
  std::vector<bool> taken(front.size(), false);
  auto near = [](const ModelPoint& a, const ModelPoint& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
  };
  for (const ColouredTriangle& t : front) {
    ModelPoint turned[3];
    for (int k = 0; k < 3; ++k) turned[k] = {-t.triangle.corner[k].x, t.triangle.corner[k].y, -t.triangle.corner[k].z};
    bool found = false;
    for (size_t i = 0; i < front.size() && !found; ++i) {
      if (taken[i] || !std::equal(t.colour, t.colour + 3, front[i].colour)) continue;
      found = std::all_of(std::begin(turned), std::end(turned), [&](const ModelPoint& p) {
        return std::any_of(std::begin(front[i].triangle.corner), std::end(front[i].triangle.corner),
                           [&](const ModelPoint& q) { return near(p, q); });
      });
      if (found) taken[i] = true;
    }
    if (!found) return false;
  }
  return true;
}

// A two-faced model draws its shapes on Body a second time, turned half
// round about y: turned half round, it looks as it does unturned, its face
// showing from behind. The portraits that the match result and the versus
// screen turn for player 1 are two-faced, the characters of a round not.
TEST(DemoDataModels, ATwoFacedModelLooksTheSameTurnedHalfRound) {
  ModelTable table;
  std::string error;
  const std::string shapes =
      "  node Hand 2 0 0\n"
      "  part box 1 2 1 0 0 0 1 2 1.5 10,20,30\n"
      "  part triangle 1 2 1 1 0 0 -1 0 1 -20,70,-15\n"
      "  part quad 1 1 1 0 1 0 0.5 0 0 0 Hand\n";
  ASSERT_TRUE(table.Parse("model Graphs\\one.zuv box 4 6 2 1 1 0\n" + shapes +
                              "model Graphs\\two.zuv box 4 6 2 1 1 0\n  twofaced\n" + shapes,
                          &error))
      << error;
  const ModelRow& one = table.Rows()[0];
  const ModelRow& two = table.Rows()[1];
  EXPECT_FALSE(SameTurnedHalfRound(one)) << "the fixture differs from behind";
  ASSERT_EQ(two.Shapes().size(), 7u) << "the three shapes on Body twice, the hand's once";
  EXPECT_TRUE(SameTurnedHalfRound(two));
  // The turned shapes are added: the front stays as it was.
  for (size_t k = 0; k < one.Shapes().size(); ++k) {
    EXPECT_EQ(two.Shapes()[k].shape, one.Shapes()[k].shape);
    EXPECT_FLOAT_EQ(two.Shapes()[k].offset[2], one.Shapes()[k].offset[2]);
  }

  const ModelTable models = LoadModelTable();
  for (const char* file : {"Graphs\\vs_grubs.zuv", "Graphs\\vb_grubs.zuv", "Graphs\\vs_goat.zuv",
                           "Graphs\\vb_goat.zuv"}) {
    const ModelRow* portrait = models.Find(file);
    ASSERT_NE(portrait, nullptr) << file;
    EXPECT_TRUE(portrait->twoFaced) << file;
    EXPECT_TRUE(SameTurnedHalfRound(*portrait)) << file;
  }
  for (const char* file : {"Graphs\\grub.zuv", "Graphs\\goat.zuv"})
    EXPECT_FALSE(models.Find(file)->twoFaced) << file;
}

TEST(DemoDataTexts, AModeScriptIsWrittenAsTheGameReadsItAndBadUtf8NamesItsByte) {
  // ASCII stays as it is; other letters (two- and three-byte UTF-8) make
  // the whole text UTF-16LE behind FF FE, which the game's reader turns
  // back into the same UTF-8. A UTF-8 byte-order mark before either is no
  // character: it is dropped, not written as a second FF FE.
  std::vector<uint8_t> bytes;
  std::string error;
  const std::string mark = "\xEF\xBB\xBF";
  const std::string ascii = "GAMEMODE A\nENDFILE\n";
  const std::vector<uint8_t> asciiBytes(ascii.begin(), ascii.end());
  const std::string mixed = "A \u00c9 \u00c4 \u3042\n";
  const std::vector<uint8_t> utf16 = {0xFF, 0xFE, 'A', 0, ' ', 0, 0xC9, 0, ' ', 0, 0xC4, 0,
                                      ' ',  0,    0x42, 0x30, '\n', 0};
  const struct {
    const char* what;
    std::string source;
    const std::vector<uint8_t>& written;
  } good[] = {{"ASCII", ascii, asciiBytes},
              {"ASCII behind a UTF-8 mark", mark + ascii, asciiBytes},
              {"other letters", mixed, utf16},
              {"other letters behind a UTF-8 mark", mark + mixed, utf16}};
  for (const auto& c : good) {
    ASSERT_TRUE(GameTextBytes(c.source, &bytes, &error)) << c.what << ": " << error;
    EXPECT_EQ(bytes, c.written) << c.what;
  }
  ASSERT_TRUE(GameTextBytes(mixed, &bytes, &error)) << error;
  std::vector<uint16_t> units((bytes.size() + 1) / 2);
  std::memcpy(units.data(), bytes.data(), bytes.size());
  char* back = Utf16ToUtf8(units.data(), static_cast<unsigned>(bytes.size()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), mixed);
  ZuvFreeTemporary(back);

  // Not UTF-8 of characters up to U+FFFF: nothing written, the byte named.
  const struct {
    const char* what;
    std::string text;
    const char* at;
  } bad[] = {{"a Latin-1 letter", "AB\xC9 ", "byte 2 "},
             {"a lone continuation byte", "A\x80", "byte 1 "},
             {"a sequence cut off", "AB\xE3\x81", "byte 2 "},
             {"a code above U+FFFF", "\xF0\x9F\x98\x80", "byte 0 "},
             {"a long form of a short code", "\xC1\x81", "byte 0 "},
             {"a surrogate", "\xED\xA0\x80", "byte 0 "},
             {"a Latin-1 letter behind a UTF-8 mark", mark + "A\xC9", "byte 4 "}};
  for (const auto& c : bad) {
    bytes = {1};
    error.clear();
    EXPECT_FALSE(GameTextBytes(c.text, &bytes, &error)) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
    EXPECT_EQ(error.rfind(c.at, 0), 0u) << c.what << ": " << error;
  }
}

TEST(DemoDataSounds, SegmentsCarryTheirNameTempoAndLoopInTheStandInsChunk) {
  const std::vector<int16_t> samples = Tone("seg start", 0.5f, true);
  EXPECT_EQ(samples.size(), static_cast<size_t>(kSampleRate / 2));
  EXPECT_EQ(samples, Tone("seg start", 0.5f, true)) << "the same every time";
  EXPECT_NE(samples, Tone("seg low", 0.5f, true));
  const std::vector<uint8_t> file = WavFile(samples, kSampleRate, "seg start", true);
  const std::string bytes(file.begin(), file.end());
  ASSERT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  const size_t chunk = bytes.find("zseg");
  ASSERT_NE(chunk, std::string::npos);
  const uint8_t* body = file.data() + chunk + 8;
  EXPECT_EQ(body[0] | body[1] << 8, 1) << "version";
  EXPECT_EQ(body[2] | body[3] << 8, 4) << "beats a measure";
  EXPECT_EQ(body[4] | body[5] << 8 | body[6] << 16 | body[7] << 24, 120000);
  EXPECT_EQ(body[8], 1) << "loops";
  EXPECT_EQ(body[12] | body[13] << 8, 9);
  EXPECT_EQ(bytes.substr(chunk + 8 + 14, 9), "seg start");
  EXPECT_EQ(WavFile(samples, kSampleRate).size(), 44u + 2 * samples.size()) << "a plain WAV";
}

}  // namespace
}  // namespace demotest

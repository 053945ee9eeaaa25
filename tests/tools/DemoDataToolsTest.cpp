// The generator's pieces on their own: the TGA writer read back by the
// engine's image loader, the sheets of the catalogue, the glyph pages and
// kerning files against the game's character mapping and kerning reader,
// the model and sheet tables (their errors included), the models with their
// clips and nodes, and the sound files in the music stand-in's format.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "DemoDataTestSupport.h"
#include "FontSheets.h"
#include "IZResourceRequestHandler.h"
#include "IZuvmo.h"
#include "ModelWriter.h"
#include "SoundGenerator.h"
#include "StreamTestSupport.h"
#include "ZAnimClipLibrary.h"
#include "ZAnimInstance.h"
#include "ZImage.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZSearchAction.h"
#include "ZuvLogCapture.h"
#include "app/EngineObjects.h"
#include "frontend/FontCharacterMapping.h"
#include "frontend/FontKerningTable.h"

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
  // Listed counts win over the defaults by frame size.
  const auto find = [](const char* name) {
    for (int i = 0;; ++i)
      if (std::strcmp(g_ResourceCatalogue[i].fileName, name) == 0) return g_ResourceCatalogue[i];
  };
  EXPECT_EQ(SheetFrames(sheets, find("Images\\1_cup.tga")), 42);
  EXPECT_EQ(SheetFrames(sheets, find("Images\\menubut.tga")), 5);
  EXPECT_EQ(SheetFrames(sheets, find("Images\\AIDot.tga")), 16);
  EXPECT_EQ(SheetFrames(sheets, find("Images\\crate.tga")), 8);
  EXPECT_EQ(SheetFrames(sheets, find("Images\\bash.tga")), 4);
  EXPECT_EQ(SheetFrames(sheets, find("Images\\logoleft.tga")), 1);
  // The slider is plain opaque white, so a bar shows its colour exactly.
  const Picture slider = DrawSheet(sheets, find("Images\\slider.tga"));
  for (int y = 0; y < slider.Height(); ++y)
    for (int x = 0; x < slider.Width(); ++x) ASSERT_EQ(slider.At(x, y), kWhite) << x << "," << y;
  // Block frames are the block colours (frame = colour - 1), a number on
  // each.
  const Picture blocks = DrawSheet(sheets, find("Images\\B_trop.tga"));
  for (int colour = 1; colour <= 9; ++colour) {
    if (colour == 7) continue;  // rainbow stripes
    const int frame = colour - 1;
    const int x = (frame % (blocks.Width() / 32)) * 32, y = (frame / (blocks.Width() / 32)) * 32;
    EXPECT_EQ(blocks.At(x + 2, y + 2), kBlockColours[frame]) << colour;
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
  // The faces: white ink where the glyph is, the outlines black and wider.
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
        EXPECT_EQ(o, kBlack) << "the outline lies under the face";
      }
    }
  }
  EXPECT_GT(face, 100) << "an A of 3 x 3 blocks";
  EXPECT_GT(outline, face);
  EXPECT_EQ(DrawKanaFaces().Width(), 250);
  EXPECT_EQ(DrawKanaOutlines().Height(), 250);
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

TEST(DemoDataTables, BadRowsNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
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
  };
  for (const auto& c : cases) {
    ModelTable table;
    std::string error;
    EXPECT_FALSE(table.Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
  const struct {
    const char* text;
    const char* message;
  } sheetCases[] = {
      {"Images\\a.tga\n", "line 1: a sheet needs a frame count"},
      {"Images\\a.tga 300\n", "line 1: a sheet needs a frame count"},
      {"Images\\a.tga 3 striped\n", "line 1: unknown look"},
      {"Images\\a.tga 3 plain 1 2\n", "line 1: plain needs a colour"},
      {"Images\\a.tga 3\n# a comment\nimages\\A.tga 2\n", "line 3: a sheet listed twice"},
  };
  for (const auto& c : sheetCases) {
    SheetTable table;
    std::string error;
    EXPECT_FALSE(table.Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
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
  const ModelRow* goat = table.Find("Graphs\\goat.zuv");
  ASSERT_NE(goat, nullptr);
  EXPECT_NE(goat->FindNode("CharHand"), nullptr);
  EXPECT_FLOAT_EQ(goat->FindClip("FireAim")->seconds, 3.0f);
  EXPECT_NE(table.Find("Graphs\\credits.zuv")->FindClip("highlight32"), nullptr);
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
  IZTypedObject* found = nullptr;
  ASSERT_EQ(set->FindByKind(&kGraphSetKindGeometryGraph, 0, &found), S_OK);
  ZuvPtr<IZTypedObject> graphObject;
  graphObject.Attach(found);
  ASSERT_EQ(set->FindByKind(&kGraphSetKindClipLibrary, 0, &found), S_OK);
  ZuvPtr<IZTypedObject> clipsObject;
  clipsObject.Attach(found);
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

// The demo data drawn for people: every bitmap the game draws (the round,
// the HUD, the front end) has a look for its role instead of its frame
// numbers, the digit sheets read as the digits 0-9 in frame order, the
// blocks are flat colours inside a darker edge, the icons, portraits,
// flags and letters are each their own picture; the models a player must
// find are large enough; and the contact sheet holds every sheet and model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "ContactSheet.h"
#include "DemoDataTestSupport.h"
#include "ModelShapes.h"
#include "entities/WeaponHudEntity.h"

namespace demotest {
namespace {

const ResourceDefinition& Row(const char* file) {
  for (int i = 0;; ++i) {
    if (g_ResourceCatalogue[i].type == kResourceEnd) {
      ADD_FAILURE() << "no catalogue row for " << file;
      return g_ResourceCatalogue[i];
    }
    if (std::strcmp(g_ResourceCatalogue[i].fileName, file) == 0) return g_ResourceCatalogue[i];
  }
}

const ResourceDefinition& Row(uint32_t id) {
  for (int i = 0;; ++i)
    if (g_ResourceCatalogue[i].resourceId == id || g_ResourceCatalogue[i].type == kResourceEnd)
      return g_ResourceCatalogue[i];
}

// Frame n of a sheet the way the game cuts it: frames left to right, rows
// top to bottom.
Picture FrameOf(const SheetTable& sheets, const ResourceDefinition& row, int n) {
  const Picture sheet = DrawSheet(sheets, row);
  const int columns = sheet.Width() / row.param1;
  return sheet.Crop((n % columns) * row.param1, (n / columns) * row.param2, row.param1, row.param2);
}

size_t Ink(const Picture& picture) {
  size_t count = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) count += picture.At(x, y).a != 0;
  return count;
}

bool Same(const Picture& a, const Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return true;
}

// Fails for each pair of pictures that are alike.
void ExpectEachTheirOwn(const std::vector<std::pair<std::string, Picture>>& pictures) {
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_GT(Ink(pictures[i].second), 0u) << pictures[i].first << " shows nothing";
    for (size_t k = i + 1; k < pictures.size(); ++k)
      EXPECT_FALSE(Same(pictures[i].second, pictures[k].second)) << pictures[i].first << " and " << pictures[k].first;
  }
}

TEST(DemoDataLooks, EveryBitmapTheGameDrawsHasALookForItsRoleAndEveryFrameShowsSomething) {
  const SheetTable sheets = LoadSheetTable();
  std::set<std::string> checked;
  for (int i = 0; g_ResourceCatalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = g_ResourceCatalogue[i];
    if (row.type != kResourceBitmap || IsDrawnApart(row.fileName) || !checked.insert(row.fileName).second) continue;
    SCOPED_TRACE(row.fileName);
    const SheetSpec* spec = sheets.Find(row.fileName);
    ASSERT_NE(spec, nullptr) << "left to the numbered default";
    EXPECT_NE(spec->look, "numbered");
    // The frames the table asks for all show something (past the last
    // entry of a list the list starts again).
    const Picture sheet = DrawSheet(sheets, row);
    const int columns = sheet.Width() / row.param1;
    for (int frame = 0; frame < spec->frames; ++frame)
      EXPECT_GT(Ink(sheet.Crop((frame % columns) * row.param1, (frame / columns) * row.param2, row.param1, row.param2)),
                0u)
          << frame;
  }
  EXPECT_EQ(checked.size(), 119u) << "every bitmap file of the catalogue but the four glyph pages and two gradients";
}

TEST(DemoDataLooks, TheDigitSheetsShowTheDigitsInFrameOrder) {
  const SheetTable sheets = LoadSheetTable();
  // The faces: font pixel (c, r) of digit n is the cell of 2 x 4 pixels at
  // the glyph's place, opaque exactly where the font has ink.
  const ResourceDefinition& faces = Row("Images\\score1.tga");
  const ResourceDefinition& outlines = Row("Images\\score2.tga");
  const int left = (faces.param1 - kFontColumns * 2) / 2, top = (faces.param2 - kFontRows * 4) / 2;
  for (int n = 0; n < 10; ++n) {
    const Picture face = FrameOf(sheets, faces, n), outline = FrameOf(sheets, outlines, n);
    const uint8_t* glyph = FontGlyph(static_cast<char32_t>('0' + n));
    for (int c = 0; c < kFontColumns; ++c)
      for (int r = 0; r < kFontRows; ++r) {
        const int x = left + c * 2 + 1, y = top + r * 4 + 2;
        EXPECT_EQ(face.At(x, y).a != 0, FontPixel(glyph, c, r)) << "digit " << n << " at " << c << ", " << r;
        if (FontPixel(glyph, c, r)) {
          EXPECT_NE(outline.At(x, y).a, 0) << "the outline covers digit " << n;
        }
      }
    // Narrow enough for the HUD, which draws digits 15 pixels apart at
    // scale 1 (9 units x 1.67).
    int inkLeft = face.Width(), inkRight = -1;
    for (int y = 0; y < face.Height(); ++y)
      for (int x = 0; x < face.Width(); ++x)
        if (face.At(x, y).a) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
    EXPECT_LE(inkRight - inkLeft + 1, 12) << n;
  }
  // The points that pop up read their values.
  const SheetSpec* points = sheets.Find("Images\\scores2.tga");
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->numbers, (std::vector<std::string>{"100", "250", "500", "1000"}));
}

TEST(DemoDataLooks, BlocksAreFlatColoursInsideADarkerEdge) {
  const SheetTable sheets = LoadSheetTable();
  for (const char* file : {"Images\\B_trop.tga"}) {
    const ResourceDefinition& row = Row(file);
    const int edge = BlockEdge(row.param1);
    for (int frame = 0; frame < 9; ++frame) {
      const Picture block = FrameOf(sheets, row, frame);
      std::set<uint32_t> inside;
      for (int y = edge; y < block.Height() - edge; ++y)
        for (int x = edge; x < block.Width() - edge; ++x) {
          const Rgba p = block.At(x, y);
          inside.insert(p.r << 16 | p.g << 8 | p.b);
          ASSERT_EQ(p.a, 255);
        }
      if (frame == 6) {
        EXPECT_EQ(inside.size(), 5u) << "the rainbow block's five stripes";
      } else {
        ASSERT_EQ(inside.size(), 1u) << "frame " << frame << " holds a mark";
        EXPECT_EQ(block.At(row.param1 / 2, row.param2 / 2), kBlockColours[frame]) << frame;
      }
      const Rgba rim = block.At(0, row.param2 / 2), colour = kBlockColours[frame];
      EXPECT_TRUE(rim.r <= colour.r && rim.g <= colour.g && rim.b <= colour.b && !(rim == colour)) << frame;
    }
    // The burst's steps and the flash before it are not blocks.
    for (int frame = kBlockBurstFirstFrame; frame <= kBlockFlashFrame; ++frame)
      EXPECT_NE(FrameOf(sheets, row, frame).At(0, 0).a, 255) << frame;
  }
}

TEST(DemoDataLooks, IconsPortraitsFlagsAndLettersAreEachTheirOwnPicture) {
  const SheetTable sheets = LoadSheetTable();
  auto first = [&](const ResourceDefinition& row) { return std::pair{std::string(row.fileName), FrameOf(sheets, row, 0)}; };
  // Every weapon and utility the weapon panel shows, and the pickups.
  std::vector<std::pair<std::string, Picture>> icons;
  std::set<uint32_t> seen;
  for (int type = 1300; type < 1700; ++type) {
    const uint32_t id = WeaponHudEntity::GetIconResource(type);
    if (id != 0 && seen.insert(id).second) icons.push_back(first(Row(id)));
  }
  EXPECT_EQ(icons.size(), 20u);
  for (const char* pickup : {"Images\\crate.tga", "Images\\crateqm.tga", "Images\\star.tga", "Images\\target.tga",
                             "Images\\buoy.tga", "Images\\mine.tga", "Images\\parachut.tga", "Images\\rainbow.tga"})
    icons.push_back(first(Row(pickup)));
  ExpectEachTheirOwn(icons);

  // The eight characters, the ninth and the lock.
  std::vector<std::pair<std::string, Picture>> portraits;
  for (int frame = 0; frame < 9; ++frame)
    portraits.emplace_back("charsel " + std::to_string(frame), FrameOf(sheets, Row("Images\\charsel.tga"), frame));
  portraits.push_back(first(Row("Images\\newtslct.tga")));
  ExpectEachTheirOwn(portraits);

  std::vector<std::pair<std::string, Picture>> flags;
  for (const char* flag : {"Images\\ukflag.tga", "Images\\france.tga", "Images\\germany.tga", "Images\\italy.tga",
                           "Images\\spain.tga", "Images\\polish.tga", "Images\\japanese.tga"})
    flags.push_back(first(Row(flag)));
  ExpectEachTheirOwn(flags);

  // The title's letters: each letter its own, lit in gold, unlit without it;
  // the counters' icons; the computer and the player of the versus item.
  const SheetSpec* letters = sheets.Find("Images\\hhvvcc.tga");
  ASSERT_NE(letters, nullptr);
  std::vector<std::pair<std::string, Picture>> frames;
  for (const char* file : {"Images\\hhvvcc.tga", "Images\\aaoo.tga"}) {
    const SheetSpec* spec = sheets.Find(file);
    for (int frame = 0; frame < spec->frames; ++frame) {
      const Picture letter = FrameOf(sheets, Row(file), frame);
      size_t gold = 0;
      for (int y = 0; y < letter.Height(); ++y)
        for (int x = 0; x < letter.Width(); ++x) gold += letter.At(x, y) == letters->colour;
      EXPECT_EQ(gold > 0, frame % 2 == 1) << file << " frame " << frame;
      frames.emplace_back(std::string(file) + " " + std::to_string(frame), letter);
    }
  }
  for (int frame = 0; frame < 3; ++frame)
    frames.emplace_back("hudicons " + std::to_string(frame), FrameOf(sheets, Row("Images\\hudicons.tga"), frame));
  for (int frame = 0; frame < 2; ++frame)
    frames.emplace_back("cpuboy " + std::to_string(frame), FrameOf(sheets, Row("Images\\cpuboy.tga"), frame));
  ExpectEachTheirOwn(frames);
}

// The lowest row of the picture with ink on it; -1 for none.
int LowestInk(const Picture& picture) {
  for (int y = picture.Height() - 1; y >= 0; --y)
    for (int x = 0; x < picture.Width(); ++x)
      if (picture.At(x, y).a) return y;
  return -1;
}

TEST(DemoDataLooks, TheMenusCloudsKeepHighAndTheSeaIsDarkUnderTheHighScoreRows) {
  // The menus' clouds drift at most 111 pixels below the window's top (their
  // frames 223 tall at the 256 x 128 size): their ink ends by 0.62 of the
  // frame, above the player tags' names on the character screen (row 148
  // on). The map's clouds keep their whole shape.
  const SheetTable sheets = LoadSheetTable();
  for (const char* file : {"Images\\cloud1fe.tga", "Images\\cloud2fe.tga", "Images\\cloud3fe.tga"}) {
    const Picture cloud = FrameOf(sheets, Row(file), 0);
    EXPECT_LE(LowestInk(cloud) + 1, cloud.Height() * 62 / 100) << file;
    EXPECT_GT(LowestInk(cloud), cloud.Height() / 2) << file << " still a cloud";
  }
  const Picture mapCloud = FrameOf(sheets, Row("Images\\cloud1mp.tga"), 0);
  EXPECT_GT(LowestInk(mapCloud), mapCloud.Height() * 8 / 10);

  // The tropical sea, the menus' too, where the high-score tables' bottom
  // rows stand across the crests of its three layers (the back one reads
  // columns 2 and 3, the middle one 1 and 2, the front one 0 and 1): every
  // colour of it reads at 3:1 or more under the rows' gold names and pale
  // gold scores, and the front layer is darker below its crest (rows 0-6)
  // than at it, so that the layers stay apart.
  const Picture water = DrawEffectTexture("ZEF\\w_tropic.tga");
  ASSERT_EQ(water.Width(), 4);
  ASSERT_EQ(water.Height(), 64);
  for (int y = 0; y < water.Height(); ++y) {
    for (int column = 0; column < water.Width(); ++column) {
      SCOPED_TRACE(std::to_string(column) + ", " + std::to_string(y));
      EXPECT_GE(ContrastRatio(Rgba(255, 178, 0), water.At(column, y)), 3.0) << "the names";
      EXPECT_GE(ContrastRatio(Rgba(255, 233, 137), water.At(column, y)), 3.0) << "the scores";
    }
  }
  for (int y = 7; y < 16; ++y) {
    SCOPED_TRACE(y);
    for (int column = 0; column < 2; ++column)
      EXPECT_LE(water.At(column, y).g + 20, water.At(column, 0).g) << "the front layer's body under its crest";
  }
}

// How far the model reaches along each axis (model units).
void Extent(const ModelRow& row, float size[3]) {
  float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
  for (const ModelPart& part : row.Shapes()) {
    if (part.node != "Body") continue;
    for (const ModelTriangle& t : PartTriangles(part))
      for (const ModelPoint& p : t.corner)
        for (int k = 0; k < 3; ++k) {
          const float v = k == 0 ? p.x : k == 1 ? p.y : p.z;
          low[k] = std::min(low[k], v), high[k] = std::max(high[k], v);
        }
  }
  for (int k = 0; k < 3; ++k) size[k] = high[k] - low[k];
}

TEST(DemoDataLooks, BoatsAndCharactersAreLargeEnoughToFindAndTheMenuFrameIsFlat) {
  const ModelTable models = LoadModelTable();
  // At the graph scale 0.1 a model unit is a play-field unit, 1.25 pixels
  // of an 800 x 600 window: a boat (seen from the side, its z across) at
  // least 40 long, a character at least 12 across and 16 tall.
  for (const char* file : {"Graphs\\grub_b.zuv", "Graphs\\goat_b.zuv"}) {
    float size[3];
    Extent(*models.Find(file), size);
    EXPECT_GE(size[2], 40.0f) << file;
    EXPECT_GE(size[1], 12.0f) << file;
  }
  for (const char* file : {"Graphs\\grub.zuv", "Graphs\\goat.zuv"}) {
    float size[3];
    Extent(*models.Find(file), size);
    EXPECT_GE(size[2], 9.0f) << file;
    EXPECT_GE(size[1], 16.0f) << file;
  }
  // The menus' frame has no depth: what stands in front of it shows.
  float frame[3];
  Extent(*models.Find("Graphs\\woodbase.zuv"), frame);
  EXPECT_LE(frame[2], 0.05f);
  // A boat seen from the side is long; from the front, narrow.
  const ModelRow& boat = *models.Find("Graphs\\grub_b.zuv");
  auto aspect = [](const Picture& view) {
    int left = view.Width(), right = -1, top = view.Height(), bottom = -1;
    for (int y = 0; y < view.Height(); ++y)
      for (int x = 0; x < view.Width(); ++x)
        if (view.At(x, y).a) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                             bottom = std::max(bottom, y);
    return static_cast<float>(right - left + 1) / static_cast<float>(bottom - top + 1);
  };
  EXPECT_GT(aspect(ModelPreview(boat, 64, true)), 2.5f);
  EXPECT_LT(aspect(ModelPreview(boat, 64, false)), 1.0f);
}

TEST(DemoDataLooks, TheContactSheetHoldsEverySheetPictureAndModelOnce) {
  const SheetTable sheets = LoadSheetTable();
  const ModelTable models = LoadModelTable();
  const std::vector<ContactTile> tiles = ContactSheetTiles(g_ResourceCatalogue, sheets, models);
  std::set<std::string> expected, names;
  for (int i = 0; g_ResourceCatalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = g_ResourceCatalogue[i];
    std::string name = row.fileName;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (row.type == kResourceBitmap || row.type == kResourceFullScreen || row.type == kResourceGraph)
      expected.insert(name);
  }
  for (const ContactTile& tile : tiles) {
    std::string name = tile.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(names.insert(name).second) << tile.name << " twice";
    EXPECT_GT(tile.picture.Width(), 0) << tile.name;
    EXPECT_FALSE(tile.size.empty()) << tile.name;
  }
  EXPECT_EQ(names, expected);
  const Picture sheet = LayOutContactSheet(tiles);
  EXPECT_GE(static_cast<size_t>(sheet.Width()) * sheet.Height(), tiles.size() * 128u * 128u);
}

}  // namespace
}  // namespace demotest

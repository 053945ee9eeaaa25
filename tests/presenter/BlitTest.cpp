// The blitter: every copy path under one table of clipping cases, the
// transparency rules of each path, and the pairs of depths it refuses. Also
// the nearest-colour search and the shading table.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "CDib.h"
#include "CParamList.h"
#include "CRPCompressManager.h"
#include "CShadowTable.h"
#include "PictureTestSupport.h"
#include "RPTestSupport.h"

namespace {

// A pixel of any depth as a number: the bit, the byte, the 16-bit word or
// 0x00RRGGBB.
uint32_t ReadValue(const CDib& image, int32_t x, int32_t y) {
  const uint8_t* line = image.Line(y);
  switch (image.BitCount()) {
    case 1:
      return (line[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8:
      return line[x];
    case 16:
      return static_cast<uint32_t>(line[2 * x] | (line[2 * x + 1] << 8));
    default:
      return PixelAt(image, x, y);
  }
}

void WriteValue(CDib& image, int32_t x, int32_t y, uint32_t v) {
  uint8_t* line = image.Line(y);
  switch (image.BitCount()) {
    case 1: {
      uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      line[x >> 3] = static_cast<uint8_t>(v != 0 ? line[x >> 3] | mask : line[x >> 3] & ~mask);
      break;
    }
    case 8:
      line[x] = static_cast<uint8_t>(v);
      break;
    case 16:
      line[2 * x] = static_cast<uint8_t>(v);
      line[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    default:
      SetPixel24(image, x, y, v);
  }
}

// A colour table for 8-bit sources: entry i is (i, 255 - i, 3i).
PALETTEENTRY Ramp(uint32_t i) {
  return PALETTEENTRY{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(3 * i), 0};
}
uint32_t RampColour(uint32_t i) { return i << 16 | (255 - i) << 8 | ((3 * i) & 0xFF); }

struct Path {
  const char* name;
  int32_t from;
  int32_t to;
  // The source value of a pixel, and what the destination holds after an
  // opaque copy of it.
  std::function<uint32_t(int32_t, int32_t)> source;
  std::function<uint32_t(uint32_t)> convert;
  uint32_t untouched;  // the destination's value before the copy
};

uint32_t Expand555(uint32_t v) {
  return ((v & 0x7C00) / 128) << 16 | ((v & 0x3E0) / 4) << 8 | ((v & 0x1F) * 8);
}

const Path kPaths[] = {
    {"1to1", 1, 1, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 2 * y) % 3 == 0); },
     [](uint32_t v) { return v; }, 0},
    // A blank 8-bit image's palette is black but entry 255, white: the 1-bit
    // source's black and white land on 0 and 255.
    {"1to8", 1, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 2 * y) % 3 == 0); },
     [](uint32_t v) { return v != 0 ? 255u : 0u; }, 77},
    {"1to24", 1, 24, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 2 * y) % 3 == 0); },
     [](uint32_t v) { return v != 0 ? 0xFFFFFFu : 0u; }, 0x123456},
    {"8to8", 8, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>(10 + x + 16 * y); },
     [](uint32_t v) { return v; }, 77},
    {"8to24", 8, 24, [](int32_t x, int32_t y) { return static_cast<uint32_t>(10 + x + 16 * y); }, RampColour,
     0x123456},
    {"16to24", 16, 24, [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x0421 * (x + 1) + 0x1000 * y); },
     Expand555, 0x123456},
    {"24to24", 24, 24, [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x010203 * (x + 1) + 0x400000 * y); },
     [](uint32_t v) { return v; }, 0x123456},
};

struct Images {
  std::unique_ptr<CDib> source;
  std::unique_ptr<CDib> destination;
};

// A 4 x 4 source holding the path's values and a 6 x 6 destination holding
// its untouched value.
Images Make(const Path& p) {
  Images m{CreateDib(4, 4, p.from), CreateDib(6, 6, p.to)};
  if (p.from == 8) {
    PALETTEENTRY ramp[256];
    for (uint32_t i = 0; i < 256; ++i) ramp[i] = Ramp(i);
    m.source->SetPalette(ramp, 256);
  }
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) WriteValue(*m.source, x, y, p.source(x, y));
  }
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 6; ++x) WriteValue(*m.destination, x, y, p.untouched);
  }
  return m;
}

struct ClipCase {
  const char* name;
  RECT source;
  RECT destination;
  // What is copied: w x h pixels from (sx, sy) of the source to (dx, dy).
  int32_t sx, sy, dx, dy, w, h;
};

const ClipCase kClips[] = {
    {"Whole", {0, 0, 4, 4}, {1, 1, 5, 5}, 0, 0, 1, 1, 4, 4},
    {"Part", {1, 2, 3, 4}, {0, 0, 2, 2}, 1, 2, 0, 0, 2, 2},
    // A source rectangle partly outside the source copies its inside part to
    // the destination rectangle's corner.
    {"SourcePartlyOutside", {-2, -1, 2, 2}, {3, 3, 0, 0}, 0, 0, 3, 3, 2, 2},
    // A destination reaching past the left or top edge gets the source's
    // first columns and lines at the edge.
    {"DestinationPastLeft", {0, 0, 4, 4}, {-2, 0, 0, 0}, 0, 0, 0, 0, 2, 4},
    {"DestinationPastTop", {0, 0, 4, 4}, {1, -3, 0, 0}, 0, 0, 1, 0, 4, 1},
    {"DestinationPastRightAndBottom", {0, 0, 4, 4}, {4, 5, 0, 0}, 0, 0, 4, 5, 2, 1},
    {"ExtremeValues", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 0, 0}, 0, 0, 0, 0, 4, 4},
    {"DestinationOutside", {0, 0, 4, 4}, {6, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
    {"SourceOutside", {4, 0, 8, 4}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
    {"EmptySource", {2, 2, 2, 4}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
    {"InvertedSource", {3, 3, 1, 1}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
    {"DestinationAtTheLimit", {0, 0, 4, 4}, {INT32_MAX - 1, INT32_MAX - 1, 0, 0}, 0, 0, 0, 0, 0, 0},
};

TEST(BlitTest, EveryPathClipsToBothImages) {
  for (const Path& p : kPaths) {
    for (const ClipCase& c : kClips) {
      SCOPED_TRACE(std::string(p.name) + " " + c.name);
      Images m = Make(p);
      int32_t result = m.source->Blit(m.destination.get(), c.destination, c.source, -1);
      EXPECT_EQ(result, c.w > 0 ? 1 : 0);
      for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
          bool inside = x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
          uint32_t expected = inside ? p.convert(p.source(c.sx + x - c.dx, c.sy + y - c.dy)) : p.untouched;
          ASSERT_EQ(ReadValue(*m.destination, x, y), expected) << "at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(BlitTest, BottomUpAndTopDownImagesMixTheSameWay) {
  std::unique_ptr<CDib> topDown = CreateDib(2, -2, 24);
  std::unique_ptr<CDib> bottomUp = CreateDib(2, 2, 24);
  SetPixel24(*topDown, 0, 0, 0x111111);
  SetPixel24(*topDown, 1, 1, 0x222222);
  ASSERT_EQ(topDown->Blit(bottomUp.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 2, 2}, -1), 1);
  EXPECT_EQ(PixelAt(*bottomUp, 0, 0), 0x111111u);
  EXPECT_EQ(PixelAt(*bottomUp, 1, 1), 0x222222u);
  EXPECT_EQ(bottomUp->Pixels()[3], 0x22);  // memory starts with the bottom line
}

// One line of source values, copied with a transparent colour onto a line of
// destination values.
struct TransparentCase {
  const char* name;
  int32_t from;
  int32_t to;
  std::vector<uint32_t> source;
  int32_t transparent;
  int32_t result;
  std::vector<uint32_t> destination;  // after the copy, from a line of `untouched`
  uint32_t untouched;
};

const TransparentCase kTransparent[] = {
    {"1to1SkipsZeros", 1, 1, {1, 0, 1, 0}, 0, 1, {1, 1, 1, 1}, 1},
    {"1to1SkipsOnes", 1, 1, {1, 0, 1, 0}, 1, 1, {0, 0, 0, 0}, 0},
    {"1to1OtherValuesSkipNothing", 1, 1, {1, 0, 1, 0}, 5, 1, {1, 0, 1, 0}, 1},
    {"1to8SkipsOnes", 1, 8, {1, 0, 1, 0}, 1, 1, {77, 0, 77, 0}, 77},
    {"1to24HasNoTransparentPath", 1, 24, {1, 0, 1, 0}, 0, 0, {0x123456, 0x123456, 0x123456, 0x123456}, 0x123456},
    // The low byte of a palette-index colour is the index.
    {"8to8SkipsTheLowByte", 8, 8, {5, 6, 5, 7}, 0x01000005, 1, {77, 6, 77, 7}, 77},
    {"8to24SkipsAndUsesThePalette", 8, 24, {7, 8, 7, 200}, 7, 1,
     {0x123456, RampColour(8), 0x123456, RampColour(200)}, 0x123456},
    {"16to24SkipsWhite", 16, 24, {0x7FFF, 0xFFFF, 0x7FFE, 0x0000}, 0, 1,
     {0x123456, 0x123456, Expand555(0x7FFE), 0}, 0x123456},
    // White is the transparent colour of true-colour sources, whatever is asked.
    {"24to24SkipsOnlyWhiteWithZero", 24, 24, {0xFFFFFF, 0x000000, 0xFFFFFE, 0x010101}, 0, 1,
     {0x123456, 0, 0xFFFFFE, 0x010101}, 0x123456},
    {"24to24OpaqueCopiesWhite", 24, 24, {0xFFFFFF, 0x000000, 0xFFFFFE, 0x010101}, -1, 1,
     {0xFFFFFF, 0, 0xFFFFFE, 0x010101}, 0x123456},
};

TEST(BlitTest, TransparentColourOfEachPath) {
  for (const TransparentCase& c : kTransparent) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CDib> source = CreateDib(4, 1, c.from);
    std::unique_ptr<CDib> destination = CreateDib(4, 1, c.to);
    if (c.from == 8) {
      PALETTEENTRY ramp[256];
      for (uint32_t i = 0; i < 256; ++i) ramp[i] = Ramp(i);
      source->SetPalette(ramp, 256);
      // With a transparent colour the palette is read directly, whatever the
      // colour table says.
      source->SetColourIndex(8, 0);
      source->SetColourIndex(200, 0);
    }
    for (int32_t x = 0; x < 4; ++x) {
      WriteValue(*source, x, 0, c.source[static_cast<size_t>(x)]);
      WriteValue(*destination, x, 0, c.untouched);
    }
    EXPECT_EQ(source->Blit(destination.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 4, 1}, c.transparent), c.result);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(ReadValue(*destination, x, 0), c.destination[static_cast<size_t>(x)]) << x;
  }
}

TEST(BlitTest, ColourTablesOfTheSources) {
  // An opaque 8-bit copy goes through the colour table's index...
  std::unique_ptr<CDib> eight = CreateDib(1, 1, 8);
  std::unique_ptr<CDib> out = CreateDib(1, 1, 24);
  PALETTEENTRY palette[2] = {{1, 2, 3, 0}, {200, 100, 50, 0}};
  eight->SetPalette(palette, 2);
  eight->SetColourIndex(0, 1);
  ASSERT_EQ(eight->Blit(out.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 1, 1}, -1), 1);
  EXPECT_EQ(PixelAt(*out, 0, 0), 0xC86432u);
  // ... or its colours, and a table index past the palette gives black.
  eight->SetColourIndex(0, 300);
  ASSERT_EQ(eight->Blit(out.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 1, 1}, -1), 1);
  EXPECT_EQ(PixelAt(*out, 0, 0), 0u);
  eight->SetColourQuad(0, RGBQUAD{9, 8, 7, 0});
  ASSERT_EQ(eight->SetColourUse(DIB_RGB_COLORS), 1);
  eight->SetColourQuad(0, RGBQUAD{9, 8, 7, 0});
  ASSERT_EQ(eight->Blit(out.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 1, 1}, -1), 1);
  EXPECT_EQ(PixelAt(*out, 0, 0), 0x070809u);

  // A 1-bit source into an 8-bit image without a palette uses its own two
  // indices; with a palette, the nearest entries to its two colours.
  std::unique_ptr<CDib> one = CreateDib(2, 1, 1);
  one->Line(0)[0] = 0x40;  // pixels 0, 1
  one->SetColourIndex(0, 1);
  one->SetColourIndex(1, 0);
  std::unique_ptr<CDib> indexed = CreateDib(2, 1, 8);
  PALETTEENTRY grey[3] = {{250, 250, 250, 0}, {128, 128, 128, 0}, {5, 5, 5, 0}};
  indexed->SetPalette(grey, 3);
  ASSERT_EQ(one->Blit(indexed.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 2, 1}, -1), 1);
  EXPECT_EQ(ReadValue(*indexed, 0, 0), 0u);  // bit 0: the source's white -> nearest 0
  EXPECT_EQ(ReadValue(*indexed, 1, 0), 2u);  // bit 1: black -> nearest 2
  indexed->SetPalette(nullptr, 0);
  ASSERT_EQ(one->Blit(indexed.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 2, 1}, -1), 1);
  EXPECT_EQ(ReadValue(*indexed, 0, 0), 1u);
  EXPECT_EQ(ReadValue(*indexed, 1, 0), 0u);
}

TEST(BlitTest, PairsWithoutACopyPathCopyNothing) {
  struct Pair {
    int32_t from, to;
  };
  for (Pair p : {Pair{4, 24}, Pair{4, 8}, Pair{24, 8}, Pair{16, 16}, Pair{32, 24}, Pair{24, 32}, Pair{8, 1}}) {
    std::unique_ptr<CDib> source = CreateDib(2, 2, p.from);
    std::unique_ptr<CDib> destination = CreateDib(2, 2, p.to);
    std::memset(source->Pixels(), 0x5A, source->Stride() * 2);
    EXPECT_EQ(source->Blit(destination.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 2, 2}, -1), 0) << p.from << "->" << p.to;
    EXPECT_EQ(destination->Pixels()[0], 0);
  }
  std::unique_ptr<CDib> source = CreateDib(2, 2, 24);
  CDib empty;
  EXPECT_EQ(source->Blit(&empty, RECT{0, 0, 0, 0}, RECT{0, 0, 2, 2}, -1), 0);
  EXPECT_EQ(empty.Blit(source.get(), RECT{0, 0, 0, 0}, RECT{0, 0, 2, 2}, -1), 0);
  EXPECT_EQ(source->Blit(nullptr, RECT{0, 0, 0, 0}, RECT{0, 0, 2, 2}, -1), 0);
}

// ---- Nearest colour and the shading table ------------------------------------------------

std::vector<PALETTEENTRY> TestPalette() {
  std::vector<PALETTEENTRY> p(256);
  for (size_t i = 0; i < p.size(); ++i) {
    p[i] = PALETTEENTRY{static_cast<uint8_t>(i), static_cast<uint8_t>((i * 37) & 0xFF), static_cast<uint8_t>(255 - i), 0};
  }
  return p;
}

TEST(NearestColourTest, Cases) {
  std::vector<PALETTEENTRY> p = TestPalette();
  p[13] = p[12];  // an equal entry after the exact match
  p[40] = PALETTEENTRY{100, 100, 100, 0};
  p[41] = PALETTEENTRY{102, 100, 100, 0};  // as far from 101 as entry 40
  p[244] = PALETTEENTRY{2, 2, 2, 0};
  p[245] = PALETTEENTRY{1, 1, 1, 0};
  struct Case {
    const char* name;
    PALETTEENTRY colour;
    int32_t first, end, count;
    int32_t expected;
  };
  const Case cases[] = {
      {"ExactMatchInTheRange", p[12], 10, 245, 256, 12},
      {"TieKeepsTheLowerIndex", {101, 100, 100, 0}, 40, 42, 256, 40},
      {"DefaultsSearchEverything", p[250], -1, -1, 256, 250},
      {"EndIsExclusive", {1, 1, 1, 0}, 10, 245, 256, 244},
      {"FirstOnly", {0, 0, 0, 0}, 30, 31, 256, 30},
      {"EndPastTheCount", p[3], 0, 300, 5, 3},
      {"NothingToSearch", p[3], 7, 7, 256, -1},
      {"FirstPastTheCount", p[3], 10, 245, 8, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestColour(p.data(), c.count, c.colour.peRed, c.colour.peGreen, c.colour.peBlue, c.first, c.end),
              c.expected)
        << c.name;
  }
  EXPECT_EQ(NearestColour(nullptr, 0, 1, 2, 3), -1);
}

// The nearest entry among 10 to 244, found by a plain search.
uint8_t Nearest(const std::vector<PALETTEENTRY>& p, int r, int g, int b) {
  int best = 10;
  int bestDistance = INT_MAX;
  for (int i = 10; i < 245; ++i) {
    int d = (r - p[i].peRed) * (r - p[i].peRed) + (g - p[i].peGreen) * (g - p[i].peGreen) +
            (b - p[i].peBlue) * (b - p[i].peBlue);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

TEST(ShadowTableTest, ShadeRemapOfAPalette) {
  std::vector<PALETTEENTRY> p = TestPalette();
  CShadowTable table;
  EXPECT_EQ(table.ShadeMode(), -1);
  EXPECT_EQ(table.TargetLineLength(), 800);
  // Mode -1 leaves the remap as it is.
  table.BuildShade(p.data(), 256);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table.ShadeRemap()[static_cast<size_t>(i)], i);

  table.SetShade(0, 50, 50, 50);
  table.BuildShade(p.data(), 256);
  for (int e = 0; e < 256; ++e) {
    uint8_t expected = e < 10 || e > 245 ? static_cast<uint8_t>(e)
                                         : Nearest(p, p[e].peRed / 2, p[e].peGreen / 2, p[e].peBlue / 2);
    ASSERT_EQ(table.ShadeRemap()[static_cast<size_t>(e)], expected) << e;
  }
  // Percentages above 100 saturate each channel.
  table.SetShade(1, 300, 100, 1000);
  table.BuildShade(p.data(), 256);
  EXPECT_EQ(table.ShadeRemap()[100], Nearest(p, 255, p[100].peGreen, 255));
  EXPECT_EQ(table.ShadeRemap()[30], Nearest(p, 90, p[30].peGreen, 255));
  // A short palette changes only the entries it has.
  CShadowTable shortTable;
  shortTable.SetShade(0, 0, 0, 0);
  shortTable.BuildShade(p.data(), 12);
  EXPECT_EQ(shortTable.ShadeRemap()[11], 10);
  EXPECT_EQ(shortTable.ShadeRemap()[12], 12);
}

TEST_F(CPresenterTest, CompressManagerSetsTheShading) {
  CRPCompressManager manager;
  m_registry.RegisterTopLevel(&manager);
  CShadowTable saved = ShadowTable();
  CRPObject::SendMsg(kMsgShadowTableGrey, kIdScriptManager, nullptr, kIdCompressManager,
                     CReceiverGroup::TopLevel(), false, RPValue(0), RPValue(50));
  DeliverQueuedMessages();
  EXPECT_EQ(ShadowTable().ShadeMode(), 0);
  EXPECT_EQ(ShadowTable().RedPercent(), 50);
  EXPECT_EQ(ShadowTable().BluePercent(), 50);
  auto list = std::make_shared<CParamList>();
  list->m_count = 4;
  list->m_values = {RPValue(2), RPValue(10), RPValue(20), RPValue(30)};
  CRPObject::SendMsg(kMsgShadowTableRgb, kIdScriptManager, nullptr, kIdCompressManager,
                     CReceiverGroup::TopLevel(), false, RPValue::MakeList(list));
  CRPObject::SendMsg(kMsgSetPosition, kIdScriptManager, nullptr, kIdCompressManager,
                     CReceiverGroup::TopLevel(), false, RPValue(7), RPValue(8));
  DeliverQueuedMessages();
  EXPECT_EQ(ShadowTable().ShadeMode(), 2);
  EXPECT_EQ(ShadowTable().RedPercent(), 10);
  EXPECT_EQ(ShadowTable().GreenPercent(), 20);
  EXPECT_EQ(ShadowTable().BluePercent(), 30);
  EXPECT_EQ(manager.m_left, -1);  // other messages are ignored
  ShadowTable() = saved;
}

}  // namespace

// The Latin glyph pages as a reader meets them: the hyphen, and the signs
// made of two parts ("!", "?", the diaeresis) on the face page and on the
// outline page (the face of texts in font 1, the bold font of a round's
// texts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FontSheets.h"
#include "frontend/FontCharacterMapping.h"

namespace demotest {
namespace {

constexpr int kCell = 32;

// The ink of one cell of a page: its pixels' top left corners, in the
// units of a line of text at scale 1, the cell's top left placed at (left,
// top).
struct Ink {
  std::vector<std::pair<double, double>> pixels;
  // From the first inked pixel to one past the last, across or down.
  std::pair<double, double> Extent(bool down) const {
    std::pair<double, double> extent{1e9, -1e9};
    for (const auto& [x, y] : pixels) {
      const double at = down ? y : x;
      extent = {std::min(extent.first, at), std::max(extent.second, at + 1)};
    }
    return extent;
  }
  double Left() const { return Extent(false).first; }
  double Right() const { return Extent(false).second; }
  double Top() const { return Extent(true).first; }
  double Bottom() const { return Extent(true).second; }
};

Ink CellInk(const Picture& page, int glyph, double left, double top) {
  Ink ink;
  const int x0 = (glyph % 8) * kCell, y0 = (glyph / 8) * kCell;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x)
      if (page.At(x0 + x, y0 + y).a) ink.pixels.push_back({left + x, top + y});
  return ink;
}

TEST(DemoDataFontSheets, TheHyphenIsAShortBarOnTheRowOfHsBar) {
  // The dash glyph, which the hyphen, the underscore and the long-vowel mark
  // share, was drawn as the underscore: "AUDIO-OPTIONEN" read
  // "AUDIO_OPTIONEN".
  const FontCharacterMapping& hyphen = FindCharacterMapping(u'-');
  EXPECT_EQ(LatinGlyphCharacter(hyphen.glyph), U'-');
  const Picture faces = DrawLatinFaces();
  const Ink dash = CellInk(faces, hyphen.glyph, 0, 0), h = CellInk(faces, FindCharacterMapping(u'H').glyph, 0, 0);
  // H's bar: the rows where H is inked right across its middle column.
  const double middle = (h.Left() + h.Right()) / 2.0;
  double barTop = 1e9, barBottom = -1e9;
  for (const auto& [x, y] : h.pixels)
    if (std::abs(x + 0.5 - middle) < 1.0) barTop = std::min(barTop, y), barBottom = std::max(barBottom, y + 1);
  EXPECT_EQ(dash.Top(), barTop);
  EXPECT_EQ(dash.Bottom(), barBottom);
  EXPECT_LT(dash.Right() - dash.Left(), h.Right() - h.Left()) << "shorter than a letter";
  EXPECT_NEAR((dash.Left() + dash.Right()) / 2.0, middle, 1.0) << "centred like the letters";
  EXPECT_EQ(LatinGlyphWidth(hyphen.glyph), dash.Right() - dash.Left());
}

TEST(DemoDataFontSheets, SignsOfTwoPartsKeepTheirGapOnBothPages) {
  // The outline page grew "!" into one bar (the start word read "GOI" and
  // the Spanish "¡YA!" read "IYAI"), "?" into a hook without its dot and the
  // diaeresis into a bar; each keeps its gap, as wide as on the face page,
  // while a sign of one part grows two pixels all round.
  struct Case {
    char16_t code;
    bool across;  // the gap runs across the cell (a row), else down it
  };
  const Case cases[] = {{u'!', true}, {u'?', true}, {u'"', false}};
  const Picture faces = DrawLatinFaces(), outlines = DrawLatinOutlines();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const int glyph = FindCharacterMapping(c.code).glyph;
    // The clear lines between the first and the last inked line.
    const auto gap = [&](const Picture& page) {
      std::vector<bool> inked(kCell, false);
      for (const auto& [x, y] : CellInk(page, glyph, 0, 0).pixels) inked[static_cast<size_t>(c.across ? y : x)] = true;
      const auto first = std::find(inked.begin(), inked.end(), true);
      const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
      return first < last ? std::count(first, last, false) : 0;
    };
    EXPECT_GE(gap(faces), 3);
    EXPECT_EQ(gap(outlines), gap(faces)) << "the outline page";
  }
  // One part: the face grown by two all round.
  const int o = FindCharacterMapping(u'O').glyph;
  const Ink face = CellInk(faces, o, 0, 0), outline = CellInk(outlines, o, 0, 0);
  EXPECT_EQ(outline.Left(), face.Left() - 2);
  EXPECT_EQ(outline.Right(), face.Right() + 2);
  EXPECT_EQ(outline.Top(), face.Top() - 2);
  EXPECT_EQ(outline.Bottom(), face.Bottom() + 2);
}

}  // namespace
}  // namespace demotest

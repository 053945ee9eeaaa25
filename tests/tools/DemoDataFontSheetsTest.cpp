// The Latin glyph pages as a reader meets them: the hyphen.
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

}  // namespace
}  // namespace demotest

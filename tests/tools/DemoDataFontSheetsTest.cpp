// The Latin glyph pages as a reader meets them: the hyphen, the signs made
// of two parts ("!", "?", the diaeresis) on the face page and on the outline
// page (the face of texts in font 1, the bold font of a round's texts), and
// every letter that the character mapping builds from a letter and a mark,
// placed as the text entity places them (the mapping's offsets, the kerning
// file's advances) between the widest letters.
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

// Turned over (a placement's negative scales), the cell is mirrored about
// its middle.
Ink CellInk(const Picture& page, int glyph, double left, double top, bool mirrorX = false, bool mirrorY = false) {
  Ink ink;
  const int x0 = (glyph % 8) * kCell, y0 = (glyph / 8) * kCell;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x)
      if (page.At(x0 + x, y0 + y).a)
        ink.pixels.push_back({left + (mirrorX ? kCell - 1 - x : x), top + (mirrorY ? kCell - 1 - y : y)});
  return ink;
}

// The clear pixels between two inks (the larger of the two axes' gaps
// between their nearest pixels); 0 where they touch or overlap.
double Apart(const Ink& a, const Ink& b) {
  double nearest = 1e9;
  for (const auto& [ax, ay] : a.pixels)
    for (const auto& [bx, by] : b.pixels)
      nearest = std::min(nearest, std::max({std::abs(ax - bx) - 1.0, std::abs(ay - by) - 1.0, 0.0}));
  return nearest;
}
bool Inked(const Ink& ink, double x, double y) {
  return std::any_of(ink.pixels.begin(), ink.pixels.end(), [&](const std::pair<double, double>& p) {
    return std::abs(p.first - x) < 0.001 && std::abs(p.second - y) < 0.001;
  });
}
bool Overlap(const Ink& a, const Ink& b) {
  for (const auto& [ax, ay] : a.pixels)
    for (const auto& [bx, by] : b.pixels)
      if (std::abs(ax - bx) < 0.999 && std::abs(ay - by) < 0.999) return true;
  return false;
}

// The first font's kerning file as the text entity reads it.
class Kerning {
 public:
  Kerning() : m_bytes(LatinKerningFile()) {}
  int Pair(int left, int right) const {
    return static_cast<int8_t>(m_bytes[static_cast<size_t>(4 + 4 * (left * kLatinGlyphs + right))]);
  }
  // From one character to the next: the largest pair of their glyphs and
  // marks (none is 255).
  int Advance(const FontCharacterMapping& from, const FontCharacterMapping& to) const {
    int advance = 0;
    for (uint8_t a : {from.glyph, from.accent})
      for (uint8_t b : {to.glyph, to.accent})
        if (a < kLatinGlyphs && b < kLatinGlyphs) advance = std::max(advance, Pair(a, b));
    return advance;
  }

 private:
  std::vector<uint8_t> m_bytes;
};

// A character's letter and mark drawn from a page with its cursor at x.
struct Drawn {
  Ink letter, mark;
};
Drawn Place(const Picture& page, const FontCharacterMapping& row, double x) {
  const GlyphPlacement& p = *row.placement;
  Drawn drawn;
  if (row.glyph < kLatinGlyphs) {
    drawn.letter = CellInk(page, row.glyph, x - kCell / 2.0 + p.glyphOffsetX * kCell, -p.glyphOffsetY * kCell,
                           p.glyphScaleX < 0, p.glyphScaleY < 0);
  }
  if (row.accent < kLatinGlyphs) {
    const double dx = (g_AccentOffsetX[row.accent] + p.accentOffsetX) * kCell;
    const double dy = (g_AccentOffsetY[row.accent] + p.accentOffsetY) * kCell;
    drawn.mark = CellInk(page, row.accent, x - kCell / 2.0 + dx, -dy, p.accentScaleX < 0, p.accentScaleY < 0);
  }
  return drawn;
}

// Every row of the three lists that draws a letter of page 0 with a mark.
std::vector<const FontCharacterMapping*> MarkedLetters() {
  std::vector<const FontCharacterMapping*> rows;
  for (const FontCharacterMapping* list : {g_FontMappingMain, g_FontMappingStandardExtra, g_FontMappingPolishExtra})
    for (const FontCharacterMapping* row = list; row->glyph != kGlyphEnd; ++row)
      if (row->page == kPageLatin && row->glyph < kLatinGlyphs && row->code != 0 && IsLatinMark(row->accent))
        rows.push_back(row);
  return rows;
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

TEST(DemoDataFontSheets, EveryMarkSitsOnItsOwnLetterAndKeepsClearOfItsNeighbours) {
  // Placed as the text entity places them, between the widest letters and
  // next to itself: the mark keeps at least three of the four units between
  // letters from a neighbour's face and does not run into its bold outline
  // (the stroke of Ł reached into the letter before it, "STRZA%L"; the
  // ogonek of Ą stood under the gap after the A). A mark above stands over
  // its letter, parted from it by two pixels and on the outline page by
  // one, so that the bold font shows it apart; a mark below hangs two
  // pixels and more under its letter, on the outline page too, and there
  // edges its tip with two rows under each of its lowest pixels (the
  // ogonek did not grow down: the bold A, grown two pixels, covered all
  // but a sliver of it, "CELUJA", and the outlined fonts showed its tip
  // without a dark edge); the stroke of Ł crosses the stem and stands out
  // of it to the left.
  const Picture faces = DrawLatinFaces(), outlines = DrawLatinOutlines();
  const Kerning kerning;
  const std::vector<const FontCharacterMapping*> rows = MarkedLetters();
  ASSERT_GE(rows.size(), 60u);
  for (const FontCharacterMapping* row : rows) {
    SCOPED_TRACE("code " + std::to_string(row->code));
    const Drawn face = Place(faces, *row, 0), bold = Place(outlines, *row, 0);
    ASSERT_FALSE(face.mark.pixels.empty());
    const double dy = g_AccentOffsetY[row->accent];
    if (dy > 0) {
      EXPECT_GE(Apart(face.mark, face.letter), 2.0) << "above";
      EXPECT_LE(face.mark.Bottom(), face.letter.Top());
      EXPECT_GE(Apart(bold.mark, bold.letter), 1.0) << "above, bold";
      EXPECT_GE(face.mark.Left(), face.letter.Left() - 1);
      EXPECT_LE(face.mark.Right(), face.letter.Right() + 1);
    } else if (dy < 0) {
      EXPECT_GE(face.mark.Bottom(), face.letter.Bottom() + 2) << "below";
      EXPECT_LT(face.mark.Left(), face.letter.Right());
      EXPECT_GT(face.mark.Right(), face.letter.Left());
      EXPECT_GE(bold.mark.Bottom(), bold.letter.Bottom() + 2) << "below, bold";
      for (const auto& [x, y] : face.mark.pixels) {
        if (y + 1 < face.mark.Bottom() - 0.5) continue;  // its lowest pixels only
        for (const double under : {y + 1, y + 2}) {
          EXPECT_TRUE(Inked(bold.mark, x, under)) << "the edge under the tip at " << x << ", " << under;
        }
      }
    } else {
      EXPECT_TRUE(Overlap(face.mark, face.letter)) << "across";
      EXPECT_LE(face.mark.Left(), face.letter.Left() - 2);
    }
    std::vector<const FontCharacterMapping*> neighbours = {row};
    for (char16_t wide : {u'H', u'M', u'W'}) neighbours.push_back(&FindCharacterMapping(wide));
    for (const FontCharacterMapping* n : neighbours) {
      SCOPED_TRACE("beside code " + std::to_string(n->code));
      for (const double at : {-static_cast<double>(kerning.Advance(*n, *row)), static_cast<double>(kerning.Advance(*row, *n))}) {
        const Drawn nf = Place(faces, *n, at), nb = Place(outlines, *n, at);
        EXPECT_GE(Apart(face.mark, nf.letter), 3.0);
        EXPECT_FALSE(Overlap(bold.mark, nb.letter)) << "bold";
        if (!nf.mark.pixels.empty()) {
          EXPECT_GE(Apart(face.mark, nf.mark), 3.0);
        }
      }
    }
  }
}

TEST(DemoDataFontSheets, TheMarksOfExclamationAndQuestionTurnedOverStandALettersGapBeforeTheNext) {
  // "¡" is "!" turned over and moved a fifth of a cell left, "¿" is "?"
  // turned over: each keeps from the letter after it a gap of four units
  // to six ("¡TIEMPO!" read "¡ TIEMPO!" with ten), and "!" and "?" keep the
  // letters' gap of four from the letter before them.
  const Picture faces = DrawLatinFaces();
  const Kerning kerning;
  const FontCharacterMapping& y = FindCharacterMapping(u'Y');
  for (char16_t turned : {u'\u00A1', u'\u00BF'}) {
    SCOPED_TRACE(static_cast<int>(turned));
    const FontCharacterMapping& mark = FindCharacterMapping(turned);
    const Drawn drawn = Place(faces, mark, 0);
    const Ink& ink = drawn.letter.pixels.empty() ? drawn.mark : drawn.letter;
    const double gap = Apart(ink, Place(faces, y, kerning.Advance(mark, y)).letter);
    EXPECT_GE(gap, 4.0);
    EXPECT_LE(gap, 6.0);
  }
  for (char16_t upright : {u'!', u'?'}) {
    SCOPED_TRACE(static_cast<int>(upright));
    const FontCharacterMapping& mark = FindCharacterMapping(upright);
    EXPECT_NEAR(Apart(Place(faces, y, 0).letter, Place(faces, mark, kerning.Advance(y, mark)).letter), 4.0, 0.01);
  }
}

TEST(DemoDataFontSheets, LettersKeepTheirSpacingWhereNoMarkStandsOut) {
  // The marks that stay within their letter leave the advances as they
  // were: half of each letter's ink and four units. The ogonek is one glyph
  // for Ą and Ę: standing out past Ą's leg it gave Ę the same room ("JĘ
  // ZYK"), so it lies within both.
  const Kerning kerning;
  const auto advance = [&](char16_t a, char16_t b) {
    return kerning.Advance(FindCharacterMapping(a), FindCharacterMapping(b));
  };
  const int letter = LatinGlyphWidth(FindCharacterMapping(u'A').glyph);
  EXPECT_EQ(advance(u'A', u'B'), letter + 4);
  for (char16_t marked : {u'É', u'Ö', u'Ñ', u'Ś', u'Ż', u'Ç', u'Ą', u'Ę'}) {
    SCOPED_TRACE(static_cast<int>(marked));
    EXPECT_EQ(advance(u'A', marked), letter + 4);
    EXPECT_EQ(advance(marked, u'A'), letter + 4);
  }
  // The stroke of Ł stands out to the left.
  EXPECT_GT(advance(u'A', u'Ł'), letter + 4);
  EXPECT_EQ(advance(u'Ł', u'A'), letter + 4);
}

TEST(DemoDataFontSheets, EveryLetterWithAMarkKeepsItsLettersGapsOnBothPages) {
  // Placed as the text entity places it beside a wide letter, a narrow one
  // and itself, a letter with a mark stands as far from its neighbours,
  // mark and all, as its letter alone does, within a unit, on the face page
  // and on the outline page (the bold font): Ę stood three units farther
  // from the letter after it, given the room of Ą's ogonek. Where a mark
  // stands out (the stroke of Ł) the advance grows by what it needs, so
  // that the mark stands no farther off than the letter would.
  const Picture faces = DrawLatinFaces(), outlines = DrawLatinOutlines();
  const Kerning kerning;
  const auto ink = [](const Drawn& drawn) {
    Ink all = drawn.letter;
    all.pixels.insert(all.pixels.end(), drawn.mark.pixels.begin(), drawn.mark.pixels.end());
    return all;
  };
  for (const FontCharacterMapping* row : MarkedLetters()) {
    SCOPED_TRACE("code " + std::to_string(row->code));
    FontCharacterMapping plain = *row;
    plain.accent = kGlyphNone;
    for (const Picture* page : {&faces, &outlines}) {
      SCOPED_TRACE(page == &faces ? "faces" : "outlines");
      const Ink marked = ink(Place(*page, *row, 0)), letter = ink(Place(*page, plain, 0));
      for (char16_t beside : {u'H', u'I', u'M', u'W', char16_t{0}}) {
        const FontCharacterMapping& n = beside ? FindCharacterMapping(beside) : *row;
        const FontCharacterMapping& nPlain = beside ? n : plain;
        SCOPED_TRACE("beside code " + std::to_string(n.code));
        const double after = Apart(marked, ink(Place(*page, n, kerning.Advance(*row, n))));
        const double plainAfter = Apart(letter, ink(Place(*page, nPlain, kerning.Advance(plain, nPlain))));
        EXPECT_NEAR(after, plainAfter, 1.0) << "after";
        const double before = Apart(marked, ink(Place(*page, n, -kerning.Advance(n, *row))));
        const double plainBefore = Apart(letter, ink(Place(*page, nPlain, -kerning.Advance(nPlain, plain))));
        EXPECT_NEAR(before, plainBefore, 1.0) << "before";
      }
    }
  }
}

}  // namespace
}  // namespace demotest

#include "FontSheets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BitmapFont.h"
#include "DataFiles.h"
#include "ImageSheets.h"
#include "frontend/FontCharacterMapping.h"

namespace {

constexpr int kLatinCell = 32;
constexpr int kKanaCell = 25;
constexpr int kScale = 3;
// Every cell keeps its two outer rows and columns clear on both pages, so
// that a sprite drawn from the sheet never picks up its neighbour's edge
// (filtering reads across the cell's border).
constexpr int kClearEdge = 2;
constexpr int kOutlineWidth = 2;
// The letter's band: rows 6 to 26 of the cell, its outline 4 to 28.
constexpr int kLetterTop = 6;
constexpr int kLetterBottom = kLetterTop + kFontRows * kScale;  // one past
// A mark is a glyph of its own, moved onto its letter by the offsets the
// character mapping gives it (0.2 of a cell up for the marks above, 0.15
// for the ring, a tenth down for those below). The marks above are three
// pixels high and drawn so low in their cell that, raised, they stand three
// pixels over the letter and end within half a pixel of the top of the
// letter's cell (they stood six high up to two pixels over it, over the top
// of a menu bar and onto the lowest pixels of a title's line above); those
// below end with the letter's band.
constexpr int kMarkTop = 6;
constexpr int kMarkHeight = 3;
constexpr int kDotTop = 4;  // the ring's dot, raised less
constexpr int kAccentBelowTop = kLetterBottom - 2 * kScale;
constexpr int kAccentGap = 4;  // between two glyphs, in text units
constexpr int kAccentWidth = 15;
constexpr int kKanaAdvance = 26;
// The dash (glyph 46) that the underscore, the hyphen, the long-vowel mark
// and the bar of capital eth share: a hyphen, three font pixels wide on the
// middle row of the letters' band.
constexpr int kDash = 46;
constexpr uint8_t kHyphenColumns[kFontColumns] = {0x00, 0x08, 0x08, 0x08, 0x00};
// "!" (glyph 36) stands two pixels left of its cell's middle: "¡" is the
// same glyph turned over and moved a fifth of a cell left by the mapping,
// which put it two letters' gaps before the letter after it ("¡ TIEMPO!");
// so it stands a gap and a half off, and the kerning gives "!" its room.
constexpr int kExclamation = 36;
constexpr int kExclamationShift = -2;

// The accent marks the mapping uses that the font has no character for.
enum AccentGlyph : int {
  kDiaeresis = 53,
  kAcute = 54,
  kGrave = 55,
  kCircumflex = 56,
  kTilde = 57,
  kRing = 58,
  kCedilla = 59,
  kOgonek = 60,
  kStroke = 63,
};

bool IsAccentGlyph(int glyph) {
  switch (glyph) {
    case kDiaeresis:
    case kAcute:
    case kGrave:
    case kCircumflex:
    case kTilde:
    case kRing:
    case kCedilla:
    case kOgonek:
    case kStroke:
      return true;
    default:
      return false;
  }
}

// Per Latin glyph the character the main list draws with it alone (no
// accent, page 0), the first such row winning; the dash is the hyphen.
const std::array<char32_t, kLatinGlyphs>& GlyphCharacters() {
  static const std::array<char32_t, kLatinGlyphs> table = [] {
    std::array<char32_t, kLatinGlyphs> characters{};
    for (const FontCharacterMapping* row = g_FontMappingMain; row->glyph != kGlyphEnd; ++row) {
      if (row->page != kPageLatin || row->accent != kGlyphNone || row->glyph >= kLatinGlyphs ||
          row->code == 0)
        continue;
      if (!characters[row->glyph]) characters[row->glyph] = row->code;
    }
    characters[kDash] = U'-';
    return characters;
  }();
  return table;
}

// How far a glyph stands right of its cell's middle, in pixels.
int GlyphShift(int glyph) { return glyph == kExclamation ? kExclamationShift : 0; }

// The font columns a glyph is drawn from (null for a mark or an unused
// glyph).
const uint8_t* SheetGlyph(int glyph) {
  if (glyph == kDash) return kHyphenColumns;
  return FontGlyph(GlyphCharacters()[glyph]);
}

// A mark's pixels within its cell: rectangles from the cell's top left.
struct MarkRect {
  int x, y, width, height;
};

// The marks above are two steps of three pixels wide, a high step (rows 0
// and 1 of the mark) and a low one (rows 1 and 2), so that a stroke slants
// within three rows; the ring's dot is a square; the cedilla and ogonek
// hang from the letter's foot; the stroke of l crosses its stem. The
// mapping moves the stroke 0.2 of a cell to the left and the ogonek 0.35
// (a) or 0.2 (e) to the right, which their places here allow for: the
// ogonek, one glyph for both letters, lies within the ink of a at the one
// offset and of e at the other, so that neither letter's pairs widen.
std::vector<MarkRect> MarkRects(int glyph) {
  constexpr int high = kMarkTop, low = kMarkTop + 1, step = kMarkHeight - 1;
  switch (glyph) {
    case kDiaeresis:
      return {{11, kMarkTop, 3, kMarkHeight}, {17, kMarkTop, 3, kMarkHeight}};
    case kAcute:
      return {{13, low, 3, step}, {16, high, 3, step}};
    case kGrave:
      return {{12, high, 3, step}, {15, low, 3, step}};
    case kCircumflex:
      return {{11, low, 3, step}, {14, high, 3, step}, {17, low, 3, step}};
    case kTilde:
      return {{10, low, 3, step}, {13, high, 3, step}, {16, low, 3, step}, {19, high, 3, step}};
    case kRing:
      return {{14, kDotTop, 3, 3}};
    case kCedilla:
      return {{14, kAccentBelowTop, 3, 3}, {17, kAccentBelowTop + 3, 3, 3}};
    case kOgonek:
      // From the foot of a's right leg (the leg hides most of the first
      // step) and from the middle of e's foot, down to the left, under
      // the letter's body.
      return {{8, kAccentBelowTop + 1, 3, 3}, {5, kAccentBelowTop + 4, 3, 3}};
    case kStroke:
      // Rising to the right across l's stem, a step out on either side.
      return {{12, 17, 3, 3}, {15, 14, 3, 3}, {18, 11, 3, 3}};
    default:
      return {};
  }
}

// The marks that stand above their letter.
bool IsMarkAbove(int glyph) {
  return glyph == kDiaeresis || glyph == kAcute || glyph == kGrave || glyph == kCircumflex ||
         glyph == kTilde || glyph == kRing;
}

Picture DrawLatinSheet() {
  Picture sheet(8 * kLatinCell, 8 * kLatinCell);
  for (int glyph = 0; glyph < kLatinGlyphs; ++glyph) {
    const int x = (glyph % 8) * kLatinCell, y = (glyph / 8) * kLatinCell;
    if (IsAccentGlyph(glyph)) {
      for (const MarkRect& r : MarkRects(glyph))
        sheet.FillRect(x + r.x, y + r.y, r.width, r.height, kWhite);
      continue;
    }
    const uint8_t* font = SheetGlyph(glyph);
    if (!font) continue;
    // The ink centred across the cell.
    const int left = x + (kLatinCell - FontInkWidth(font) * kScale) / 2 - FontInkLeft(font) * kScale +
                     GlyphShift(glyph);
    for (int column = 0; column < kFontColumns; ++column)
      for (int row = 0; row < kFontRows; ++row)
        if (FontPixel(font, column, row))
          sheet.FillRect(left + column * kScale, y + kLetterTop + row * kScale, kScale, kScale,
                         kWhite);
  }
  return sheet;
}

// The outline page: each glyph grown by two pixels within its own cell, in
// white, so that the text's second colour tints it (the sprite colour
// multiplies the sheet: a black sheet shows black whatever the colour, and
// a text drawn in font 1 takes its face from this page).
Picture Outline(const Picture& faces, int cell) {
  Picture outlines(faces.Width(), faces.Height());
  for (int y = 0; y < faces.Height(); y += cell) {
    for (int x = 0; x < faces.Width(); x += cell) {
      Picture glyph = faces.Crop(x, y, cell, cell);
      glyph.Grow(kOutlineWidth, kWhite);
      for (int py = 0; py < cell; ++py)
        for (int px = 0; px < cell; ++px)
          if (glyph.At(px, py).a) outlines.Set(x + px, y + py, kWhite);
    }
  }
  return outlines;
}

// The outline of one Latin glyph cell, which texts in font 1 show as their
// face: the ink grown by two pixels (eight neighbours, twice over), with two
// exceptions that keep a bold glyph readable. Where a glyph has parts apart
// (the bar and the dot of "!" and "?", the two dots of the diaeresis), each
// part grows only where it comes no nearer to another part than the parts
// are to each other, so the gap between them stays as wide as on the face
// page (grown over, "!" read as I). A mark above its letter does not grow
// downwards, so that it stays apart from the letter's own outline. The marks
// below grow as letters do: under a letter's grown foot, that growth is what
// the bold font shows of them (the ogonek of Ą, drawn within the letter, is
// covered by the bold A down to its foot), and in the outlined fonts it is
// the dark edge under their tip.
Picture OutlineLatinCell(const Picture& face, bool growDown) {
  const int size = face.Width();
  const auto inked = [&face](int x, int y) { return face.At(x, y).a != 0; };
  // The parts: ink pixels joined through their eight neighbours.
  std::vector<int> partOf(static_cast<size_t>(size * size), -1);
  std::vector<std::vector<std::pair<int, int>>> parts;
  int lowest = -1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (!inked(x, y)) continue;
      lowest = y;
      if (partOf[static_cast<size_t>(y * size + x)] >= 0) continue;
      const int part = static_cast<int>(parts.size());
      parts.emplace_back();
      std::vector<std::pair<int, int>> open{{x, y}};
      partOf[static_cast<size_t>(y * size + x)] = part;
      while (!open.empty()) {
        const auto [px, py] = open.back();
        open.pop_back();
        parts[static_cast<size_t>(part)].push_back({px, py});
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= size || ny >= size || !inked(nx, ny)) continue;
            int& seen = partOf[static_cast<size_t>(ny * size + nx)];
            if (seen >= 0) continue;
            seen = part;
            open.push_back({nx, ny});
          }
        }
      }
    }
  }
  const size_t count = parts.size();
  // Distances in pixels of the eight-neighbour kind (the larger of the two
  // axes' distances).
  const auto distanceTo = [&parts](size_t part, int x, int y) {
    int nearest = 1 << 20;
    for (const auto& [px, py] : parts[part]) nearest = std::min(nearest, std::max(std::abs(px - x), std::abs(py - y)));
    return nearest;
  };
  std::vector<int> apart(count * count, 0);
  for (size_t a = 0; a < count; ++a) {
    for (size_t b = a + 1; b < count; ++b) {
      int nearest = 1 << 20;
      for (const auto& [x, y] : parts[a]) nearest = std::min(nearest, distanceTo(b, x, y));
      apart[a * count + b] = apart[b * count + a] = nearest;
    }
  }
  Picture outline(size, size);
  std::vector<int> distances(count);
  for (int y = 0; y < size; ++y) {
    if (!growDown && y > lowest) break;
    for (int x = 0; x < size; ++x) {
      size_t own = 0;
      for (size_t part = 0; part < count; ++part) {
        distances[part] = distanceTo(part, x, y);
        if (distances[part] < distances[own]) own = part;
      }
      if (count == 0 || distances[own] > kOutlineWidth) continue;
      bool keep = true;
      for (size_t other = 0; other < count && keep; ++other)
        keep = other == own || distances[other] >= apart[own * count + other];
      if (keep) outline.Set(x, y, kWhite);
    }
  }
  return outline;
}

Picture OutlineLatin(const Picture& faces) {
  Picture outlines(faces.Width(), faces.Height());
  for (int glyph = 0; glyph < kLatinGlyphs; ++glyph) {
    const int x = (glyph % 8) * kLatinCell, y = (glyph / 8) * kLatinCell;
    outlines.Paste(OutlineLatinCell(faces.Crop(x, y, kLatinCell, kLatinCell), !IsMarkAbove(glyph)), x, y);
  }
  return outlines;
}

// Where a glyph's ink lies either side of the point it is drawn around (its
// cell's centre), in text units: a letter's as it stands in its cell (an
// unused glyph's half a cell); a mark's where the character mapping puts it,
// the farthest over every row that draws it (as a mark, moved onto its
// letter, or alone, as the quotation mark is drawn with the diaeresis).
struct InkSpan {
  double left = 0.0, right = 0.0;
};

InkSpan GlyphSpan(int glyph) {
  if (!IsAccentGlyph(glyph)) {
    const int width = LatinGlyphWidth(glyph);
    if (!width) return {kLatinCell / 2.0, kLatinCell / 2.0};
    const int left = (kLatinCell - width) / 2 + GlyphShift(glyph);  // as DrawLatinSheet draws it
    return {kLatinCell / 2.0 - left, left + width - kLatinCell / 2.0};
  }
  int inkLeft = kLatinCell, inkRight = 0;
  for (const MarkRect& r : MarkRects(glyph)) {
    inkLeft = std::min(inkLeft, r.x);
    inkRight = std::max(inkRight, r.x + r.width);
  }
  const double centre = kLatinCell / 2.0;
  // Unmoved where no row draws it.
  InkSpan span{centre - inkLeft, inkRight - centre};
  bool drawn = false;
  const auto add = [&](double offset, float scale) {
    const double shift = offset * kLatinCell;
    double left = centre - inkLeft - shift, right = inkRight - centre + shift;
    if (scale < 0.0f) std::swap(left, right);
    span.left = drawn ? std::max(span.left, left) : left;
    span.right = drawn ? std::max(span.right, right) : right;
    drawn = true;
  };
  for (const FontCharacterMapping* list :
       {g_FontMappingMain, g_FontMappingStandardExtra, g_FontMappingPolishExtra}) {
    for (const FontCharacterMapping* row = list; row->glyph != kGlyphEnd; ++row) {
      if (row->page != kPageLatin || !row->placement) continue;
      const GlyphPlacement& p = *row->placement;
      if (row->accent == glyph) add(g_AccentOffsetX[glyph] + p.accentOffsetX, p.accentScaleX);
      if (row->glyph == glyph) add(p.glyphOffsetX, p.glyphScaleX);
    }
  }
  return span;
}

void Le32(std::vector<uint8_t>& bytes, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

char32_t LatinGlyphCharacter(int glyph) {
  if (glyph < 0 || glyph >= kLatinGlyphs || IsAccentGlyph(glyph)) return 0;
  return GlyphCharacters()[glyph];
}

bool IsLatinMark(int glyph) { return IsAccentGlyph(glyph); }

int LatinGlyphWidth(int glyph) {
  if (glyph < 0 || glyph >= kLatinGlyphs) return 0;
  if (IsAccentGlyph(glyph)) return kAccentWidth;
  const uint8_t* font = SheetGlyph(glyph);
  return font ? FontInkWidth(font) * kScale : 0;
}

Picture DrawLatinFaces() { return DrawLatinSheet(); }
Picture DrawLatinOutlines() { return OutlineLatin(DrawLatinSheet()); }

Picture DrawKanaFaces() {
  Picture sheet(10 * kKanaCell, 10 * kKanaCell);
  for (int glyph = 0; glyph < kKanaGlyphs; ++glyph) {
    const int x = (glyph % 10) * kKanaCell, y = (glyph / 10) * kKanaCell;
    const int inset = kClearEdge + kOutlineWidth;
    sheet.FrameRect(x + inset, y + inset, kKanaCell - 2 * inset, kKanaCell - 2 * inset, kWhite);
    char number[12];
    std::snprintf(number, sizeof number, "%d", glyph);
    const int width = static_cast<int>(std::char_traits<char>::length(number)) * 6 - 1;
    sheet.DrawText(x + (kKanaCell - width) / 2, y + (kKanaCell - kFontRows) / 2, number, 1, kWhite);
  }
  return sheet;
}

Picture DrawKanaOutlines() { return Outline(DrawKanaFaces(), kKanaCell); }

std::vector<uint8_t> KerningFile(const std::vector<int>& widths,
                                 const std::vector<std::vector<int>>& pairs) {
  const int n = static_cast<int>(widths.size());
  std::vector<uint8_t> bytes;
  bytes.reserve(4 * (1 + n * n + n));
  Le32(bytes, n);
  for (int left = 0; left < n; ++left)
    for (int right = 0; right < n; ++right) Le32(bytes, pairs[left][right]);
  for (int width : widths) Le32(bytes, width);
  return bytes;
}

std::vector<uint8_t> LatinKerningFile() {
  std::vector<int> widths(kLatinGlyphs);
  for (int glyph = 0; glyph < kLatinGlyphs; ++glyph) widths[glyph] = LatinGlyphWidth(glyph);
  // Letters stand centred in their cells: from one to the next is half of
  // each one's ink and a gap (an unused glyph counts as a cell's width). A
  // pair with a mark or with "!", which stands off the middle, is the reach
  // of the first's ink to its right and of the second's to its left, and
  // the gap, so that a mark the mapping moves out past its letter (the
  // stroke of l) widens its letter's advance on that side, and a mark
  // within its letter's ink (every other) widens nothing; the text entity
  // advances by the largest pair of two characters' glyphs and marks. A
  // mark's reach is the farthest over every letter it is drawn on, so a
  // mark that stood out past one of them would widen them all.
  std::vector<InkSpan> spans(kLatinGlyphs);
  for (int glyph = 0; glyph < kLatinGlyphs; ++glyph) spans[glyph] = GlyphSpan(glyph);
  std::vector<std::vector<int>> pairs(kLatinGlyphs, std::vector<int>(kLatinGlyphs));
  for (int left = 0; left < kLatinGlyphs; ++left) {
    for (int right = 0; right < kLatinGlyphs; ++right) {
      const auto centred = [](int glyph) { return !IsAccentGlyph(glyph) && !GlyphShift(glyph); };
      if (centred(left) && centred(right)) {
        const int a = widths[left] ? widths[left] : kLatinCell;
        const int b = widths[right] ? widths[right] : kLatinCell;
        pairs[left][right] = (a + b + 1) / 2 + kAccentGap;
        continue;
      }
      const double reach = spans[left].right + spans[right].left;
      pairs[left][right] = static_cast<int>(std::ceil(reach - 1e-6)) + kAccentGap;
    }
  }
  return KerningFile(widths, pairs);
}

std::vector<uint8_t> KanaKerningFile() {
  const std::vector<int> widths(kKanaGlyphs, kKanaCell - 4);
  const std::vector<std::vector<int>> pairs(kKanaGlyphs,
                                            std::vector<int>(kKanaGlyphs, kKanaAdvance));
  return KerningFile(widths, pairs);
}

bool WriteFontSheets(std::string* error) {
  return SavePicture(DrawLatinFaces(), "Images\\white.tga", error) &&
         SavePicture(DrawLatinOutlines(), "Images\\black.tga", error) &&
         SavePicture(DrawKanaFaces(), "Images\\ywsmall.tga", error) &&
         SavePicture(DrawKanaOutlines(), "Images\\ybsmall.tga", error) &&
         WriteDataFile("demo\\data\\font1.krn", LatinKerningFile(), error) &&
         WriteDataFile("demo\\data\\jfont1.krn", KanaKerningFile(), error);
}

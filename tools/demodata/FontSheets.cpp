#include "FontSheets.h"

#include <algorithm>
#include <array>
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
// An accent is a glyph of its own, raised over the letter by the offset
// the character mapping gives it: the marks above are drawn at the top of
// their cell, those below (cedilla, ogonek) ending with the letter's band.
constexpr int kAccentTop = kClearEdge + kOutlineWidth;
constexpr int kAccentBelowTop = kLetterBottom - 2 * kScale;
constexpr int kAccentGap = 4;  // between two glyphs, in text units
constexpr int kAccentWidth = 15;
constexpr int kKanaAdvance = 26;
// The dash (glyph 46) that the underscore, the hyphen, the long-vowel mark
// and the bar of capital eth share: a hyphen, three font pixels wide on the
// middle row of the letters' band.
constexpr int kDash = 46;
constexpr uint8_t kHyphenColumns[kFontColumns] = {0x00, 0x08, 0x08, 0x08, 0x00};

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

// The font columns a glyph is drawn from (null for a mark or an unused
// glyph).
const uint8_t* SheetGlyph(int glyph) {
  if (glyph == kDash) return kHyphenColumns;
  return FontGlyph(GlyphCharacters()[glyph]);
}

// Marks drawn into a cell at (x, y) as blocks of kScale pixels of a 5 x 5
// grid whose top row is `top`.
void Blocks(Picture& p, int x, int y, std::initializer_list<std::pair<int, int>> cells, int top) {
  for (const auto& [column, row] : cells)
    p.FillRect(x + 8 + column * kScale, y + top + row * kScale, kScale, kScale, kWhite);
}

void DrawAccent(Picture& p, int glyph, int x, int y) {
  switch (glyph) {
    case kDiaeresis:
      Blocks(p, x, y, {{1, 1}, {3, 1}}, kAccentTop);
      break;
    case kAcute:
      Blocks(p, x, y, {{2, 1}, {3, 0}}, kAccentTop);
      break;
    case kGrave:
      Blocks(p, x, y, {{1, 0}, {2, 1}}, kAccentTop);
      break;
    case kCircumflex:
      Blocks(p, x, y, {{1, 1}, {2, 0}, {3, 1}}, kAccentTop);
      break;
    case kTilde:
      Blocks(p, x, y, {{0, 1}, {1, 0}, {2, 1}, {3, 0}}, kAccentTop);
      break;
    case kRing:
      Blocks(p, x, y, {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {3, 1}}, kAccentTop);
      break;
    case kCedilla:
      Blocks(p, x, y, {{2, 0}, {3, 1}}, kAccentBelowTop);
      break;
    case kOgonek:
      Blocks(p, x, y, {{3, 0}, {4, 1}}, kAccentBelowTop);
      break;
    case kStroke:
      Blocks(p, x, y, {{0, 4}, {1, 3}, {2, 2}, {3, 1}}, kLetterTop);
      break;
    default:
      break;
  }
}

Picture DrawLatinSheet() {
  Picture sheet(8 * kLatinCell, 8 * kLatinCell);
  for (int glyph = 0; glyph < kLatinGlyphs; ++glyph) {
    const int x = (glyph % 8) * kLatinCell, y = (glyph / 8) * kLatinCell;
    if (IsAccentGlyph(glyph)) {
      DrawAccent(sheet, glyph, x, y);
      continue;
    }
    const uint8_t* font = SheetGlyph(glyph);
    if (!font) continue;
    // The ink centred across the cell.
    const int left =
        x + (kLatinCell - FontInkWidth(font) * kScale) / 2 - FontInkLeft(font) * kScale;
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
// page (grown over, "!" read as I).
Picture OutlineLatinCell(const Picture& face) {
  const int size = face.Width();
  const auto inked = [&face](int x, int y) { return face.At(x, y).a != 0; };
  // The parts: ink pixels joined through their eight neighbours.
  std::vector<int> partOf(static_cast<size_t>(size * size), -1);
  std::vector<std::vector<std::pair<int, int>>> parts;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (!inked(x, y)) continue;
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
    outlines.Paste(OutlineLatinCell(faces.Crop(x, y, kLatinCell, kLatinCell)), x, y);
  }
  return outlines;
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
  // Glyphs stand centred in their cells: from one to the next is half of
  // each one's ink and a gap (an unused glyph counts as a cell's width).
  std::vector<std::vector<int>> pairs(kLatinGlyphs, std::vector<int>(kLatinGlyphs));
  for (int left = 0; left < kLatinGlyphs; ++left) {
    for (int right = 0; right < kLatinGlyphs; ++right) {
      const int a = widths[left] ? widths[left] : kLatinCell;
      const int b = widths[right] ? widths[right] : kLatinCell;
      pairs[left][right] = (a + b + 1) / 2 + kAccentGap;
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

// A line of text read off a capture as a person reads it: the menus and
// titles draw their letters from the demo data's 5 x 7 font, each letter's
// face in the text's colour, parted from the next by its outline or by the
// picture behind it. The reader looks at the letters' band (the marks of
// accented letters stand above it), takes each run of columns holding face
// pixels as a letter, a wide gap as a blank, and reads each letter as the
// font's character that best fits its box (GlyphFit).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "CapturedNumbers.h"
#include "FontSheets.h"
#include "frontend/FontCharacterMapping.h"
#include "frontend/Utf8Text.h"

namespace e2e {

// What the reader can tell of a text the game shows: its letters and
// digits, each as the letter its glyph draws (an accented letter as its
// base letter; '?' for one with a mark below it, cedilla or ogonek, which
// reaches into the letters' band), and its blanks; signs are left out, but
// the apostrophe, a mark alone that leaves a blank's gap.
inline std::string ShownLetters(const std::string& text) {
  std::string letters;
  for (const char* at = text.c_str(); *at;) {
    int length = 0;
    const uint16_t code = DecodeUtf8Char(at, &length);
    if (length <= 0) break;
    at += length;
    const FontCharacterMapping& row = FindCharacterMapping(code);
    // A blank, and a sign drawn as a mark alone (the apostrophe), which
    // leaves a blank's gap between its letters.
    if (row.glyph == kGlyphSpace || (row.glyph == kGlyphNone && row.accent != kGlyphNone)) {
      letters += ' ';
      continue;
    }
    if (row.page != kPageLatin || row.glyph >= kLatinGlyphs) continue;
    const char32_t drawn = LatinGlyphCharacter(row.glyph);
    if (!((drawn >= 'A' && drawn <= 'Z') || (drawn >= '0' && drawn <= '9'))) continue;
    const bool markBelow = row.accent != kGlyphNone && (row.accent == FindCharacterMapping(0xE7).accent ||
                                                        row.accent == FindCharacterMapping(0x105).accent);
    letters += markBelow ? '?' : static_cast<char>(drawn);
  }
  return letters;
}

// Whether a reading is what was shown, a '?' of the shown letters standing
// for any letter.
inline bool ReadAsShown(const std::string& read, const std::string& shown) {
  if (read.size() != shown.size()) return false;
  for (size_t i = 0; i < read.size(); ++i)
    if (shown[i] != '?' && read[i] != shown[i]) return false;
  return true;
}

// The one line of text in the area whose faces are the pixels within
// `tolerance` of `colour`: its letters (A-Z and digits) and blanks, signs
// left out; "" when the area shows none.
inline std::string ReadTextLine(const Capture& capture, const Area& area, Rgba colour, int tolerance) {
  const auto isFace = [&](int x, int y) { return capture.Near(x, y, colour, tolerance); };
  // The letters' band: the rows where faces are many (a mark over a letter
  // adds a few pixels above it).
  std::vector<int> rowFaces;
  for (int y = area.y0; y < area.y1; ++y) {
    int count = 0;
    for (int x = area.x0; x < area.x1; ++x) count += isFace(x, y);
    rowFaces.push_back(count);
  }
  const int most = rowFaces.empty() ? 0 : *std::max_element(rowFaces.begin(), rowFaces.end());
  if (most == 0) return "";
  int y0 = area.y1, y1 = area.y0;
  for (int y = area.y0; y < area.y1; ++y)
    if (rowFaces[static_cast<size_t>(y - area.y0)] * 4 >= most) y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
  // A letter's ink is 21 units of the font high and 15 wide (9 for the
  // narrow ones); the letters of a word are 4 apart, the words 17.
  const double unit = static_cast<double>(y1 - y0) / 21.0;
  // The letters: runs of columns with faces in the band. A letter's
  // diagonal strokes step from one font pixel to the next through blended
  // columns that are no face: runs closer than half the letters' gap are
  // one letter.
  struct Box {
    int x0, x1;
  };
  std::vector<Box> boxes;
  for (int x = area.x0; x < area.x1; ++x) {
    bool face = false;
    for (int y = y0; y < y1 && !face; ++y) face = isFace(x, y);
    if (!face) continue;
    if (!boxes.empty() && x - boxes.back().x1 < std::max(2.0, 2.0 * unit))
      boxes.back().x1 = x + 1;
    else
      boxes.push_back({x, x + 1});
  }
  // A sign within the band's upper or lower part (an apostrophe, a comma)
  // is no letter.
  std::erase_if(boxes, [&](const Box& box) {
    int top = y1, bottom = y0;
    for (int y = y0; y < y1; ++y)
      for (int x = box.x0; x < box.x1; ++x)
        if (isFace(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    return (bottom - top + 1) * 2 < y1 - y0;
  });
  std::string letters;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i > 0 && boxes[i].x0 - boxes[i - 1].x1 > 10.5 * unit) letters += ' ';
    // Two letters whose faces touch are read apart.
    const int width = boxes[i].x1 - boxes[i].x0;
    const int parts = std::max(1, static_cast<int>(width / (19.0 * unit) + 0.5));
    for (int part = 0; part < parts; ++part) {
      const int x0 = boxes[i].x0 + width * part / parts, x1 = boxes[i].x0 + width * (part + 1) / parts;
      char best = '?';
      double bestFit = 0.0;
      for (const char candidate : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        for (const double thickness : {0.0, 1.0 / 3.0}) {
          const double fit = GlyphFit(isFace, x0, y0, x1, y1, static_cast<char32_t>(candidate), thickness);
          if (fit > bestFit) bestFit = fit, best = candidate;
        }
      }
      letters += best;
    }
  }
  return letters;
}

// The lines of text in the area, top to bottom, each read as ReadTextLine
// reads it: the bands of rows that hold two or more pixels of the colour
// itself (within a quarter of the tolerance: a line fading in or out, whose
// faces only come near it, is left out), at least `letterHeight` rows high
// (the marks over letters, apart from them, are lower), each read with a
// third of that above it for its marks.
inline std::vector<std::string> ReadTextLines(const Capture& capture, const Area& area, Rgba colour, int tolerance,
                                              int letterHeight) {
  const auto holdsFaces = [&](int y) {
    return capture.CountNear(Area{area.x0, y, area.x1, y + 1}, colour, tolerance / 4) >= 2;
  };
  std::vector<std::string> lines;
  for (int y = area.y0; y < area.y1;) {
    if (!holdsFaces(y)) {
      ++y;
      continue;
    }
    int end = y;
    while (end < area.y1 && holdsFaces(end)) ++end;
    if (end - y >= letterHeight)
      lines.push_back(ReadTextLine(capture, Area{area.x0, std::max(area.y0, y - letterHeight / 3), area.x1, end},
                                   colour, tolerance));
    y = end;
  }
  return lines;
}

}  // namespace e2e

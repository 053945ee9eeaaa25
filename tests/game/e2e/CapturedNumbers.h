// Numbers read off a capture as a person reads them: the HUD's counters and
// the texts that game-mode scripts show (the seconds of a clock) draw their
// digits with white faces in the demo data's 5 x 7 font, parted by dark
// outlines or by the picture behind them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "BitmapFont.h"
#include "GrubsHavocCapture.h"

namespace e2e {

// The digits' faces.
inline constexpr Rgba kDigitFace{255, 255, 255};

// Where the game-mode scripts show a clock's seconds (the versus round's
// last ten, the tournament's sixty): the top of the screen, over the middle
// of the sea (at 800 x 600).
inline constexpr Area kClockSeconds{340, 60, 460, 140};

// Whether a pixel shows a digit's white face.
inline bool IsDigitFace(const Capture& capture, int x, int y) { return capture.Near(x, y, kDigitFace, 60); }

// How well a character of the font fits the box of its face pixels (those
// `isFace` (x, y) holds): the character's ink (its 5 x 7 font pixels from
// its first to its last set column and row), each font pixel grown by
// `thickness` font pixels on every side (a text drawn from the font's
// outline page shows its letters so), is stretched over the box, and a
// pixel of the box agrees when the capture shows a face there and the
// stretched character has ink within a pixel to either side, or shows none
// and the character has a gap within a pixel (the HUD draws the font at
// under two pixels a column, so strokes land a pixel either way); the same
// the other way round. The share of agreeing checks, 0 for a character
// without ink.
template <class IsFace>
double GlyphFit(const IsFace& isFace, int x0, int y0, int x1, int y1, char32_t character, double thickness) {
  const uint8_t* glyph = FontGlyph(character);
  const int left = FontInkLeft(glyph), width = FontInkWidth(glyph);
  int top = kFontRows, bottom = -1;
  for (int row = 0; row < kFontRows; ++row)
    for (int column = 0; column < kFontColumns; ++column)
      if (FontPixel(glyph, column, row)) top = std::min(top, row), bottom = std::max(bottom, row);
  if (width <= 0 || bottom < top) return 0.0;
  const int height = bottom - top + 1;
  auto ink = [&](int x, int y) {
    const double fx = left - thickness + (x - x0 + 0.5) * (width + 2 * thickness) / (x1 - x0);
    const double fy = top - thickness + (y - y0 + 0.5) * (height + 2 * thickness) / (y1 - y0);
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column < left + width; ++column)
        if (FontPixel(glyph, column, row) && column - thickness <= fx && fx < column + 1 + thickness &&
            row - thickness <= fy && fy < row + 1 + thickness)
          return true;
    return false;
  };
  int agree = 0, checks = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      bool faceFits = false, inkFits = false;
      for (int near = std::max(x - 1, x0); near <= std::min(x + 1, x1 - 1); ++near) {
        faceFits |= ink(near, y) == isFace(x, y);
        inkFits |= isFace(near, y) == ink(x, y);
      }
      agree += faceFits + inkFits;
      checks += 2;
    }
  }
  return static_cast<double>(agree) / checks;
}

// The same for a digit with the digits' white faces.
inline double DigitFit(const Capture& capture, int x0, int y0, int x1, int y1, char digit, double thickness) {
  return GlyphFit([&](int x, int y) { return IsDigitFace(capture, x, y); }, x0, y0, x1, y1,
                  static_cast<char32_t>(digit), thickness);
}

// The digit that best fits the box (DigitFit) with any of the thicknesses;
// '?' when it agrees at fewer than `agreement` of the checks (95 in 100) or
// another digit comes within 2 in 100.
inline char ReadDigit(const Capture& capture, int x0, int y0, int x1, int y1,
                      std::initializer_list<double> thicknesses = {0.0}, double agreement = 0.95) {
  char best = '?';
  double bestShare = 0.0, secondShare = 0.0;
  for (char digit = '0'; digit <= '9'; ++digit) {
    double share = 0.0;
    for (double thickness : thicknesses) share = std::max(share, DigitFit(capture, x0, y0, x1, y1, digit, thickness));
    if (share > bestShare) {
      secondShare = bestShare;
      bestShare = share;
      best = digit;
    } else {
      secondShare = std::max(secondShare, share);
    }
  }
  return bestShare >= agreement && bestShare - secondShare >= 0.02 ? best : '?';
}

// The number a HUD counter shows in the area, read as a person reads it:
// each digit is a run of columns holding its white face (the dark outlines
// part the digits), read over the box of its face pixels.
inline std::string ReadNumber(const Capture& capture, const Area& area) {
  auto columnHasFace = [&](int x) {
    for (int y = area.y0; y < area.y1; ++y)
      if (IsDigitFace(capture, x, y)) return true;
    return false;
  };
  std::string number;
  for (int x = area.x0; x < area.x1;) {
    if (!columnHasFace(x)) {
      ++x;
      continue;
    }
    const int x0 = x;
    while (x < area.x1 && columnHasFace(x)) ++x;
    int y0 = area.y1, y1 = area.y0;
    for (int y = area.y0; y < area.y1; ++y)
      for (int column = x0; column < x; ++column)
        if (IsDigitFace(capture, column, y)) y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    number += ReadDigit(capture, x0, y0, x, y1);
  }
  return number;
}


// The number a game-mode script's text shows in the area (a clock's
// seconds), read as a person reads it. Its letters are drawn large from the
// font's outline page, whose strokes are the font's grown by two of its
// three sheet pixels a font pixel, or from its face page, whose font
// pixels that meet only at a corner show up to `cornerGap` blended pixels
// apart; the grown faces of two digits may share a column without
// touching. So a digit is a group of patches of face pixels, each patch
// four-connected or, with a corner gap, joining the face pixels that many
// pixels apart across and down, the group the patches whose columns
// overlap, read over the box of its pixels with either stroke (with a
// corner gap at 92 in 100 checks: the blended pixels disagree too).
inline std::string ReadTextNumber(const Capture& capture, const Area& area, int cornerGap = 0) {
  const int w = area.x1 - area.x0, h = area.y1 - area.y0;
  std::vector<std::pair<int, int>> reach;
  if (cornerGap <= 0) {
    reach = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  } else {
    for (int dy = -cornerGap - 1; dy <= cornerGap + 1; ++dy)
      for (int dx = -cornerGap - 1; dx <= cornerGap + 1; ++dx)
        if (dx || dy) reach.push_back({dx, dy});
  }
  std::vector<char> seen(static_cast<size_t>(w) * h, 0);
  struct Box {
    int x0, y0, x1, y1;  // one past
  };
  std::vector<Box> patches;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      char& mark = seen[static_cast<size_t>(y - area.y0) * w + (x - area.x0)];
      if (mark || !IsDigitFace(capture, x, y)) continue;
      mark = 1;
      Box box{x, y, x + 1, y + 1};
      std::vector<std::pair<int, int>> open{{x, y}};
      while (!open.empty()) {
        const auto [px, py] = open.back();
        open.pop_back();
        box = {std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px + 1), std::max(box.y1, py + 1)};
        for (const auto& [dx, dy] : reach) {
          const int nx = px + dx, ny = py + dy;
          if (nx < area.x0 || ny < area.y0 || nx >= area.x1 || ny >= area.y1) continue;
          char& next = seen[static_cast<size_t>(ny - area.y0) * w + (nx - area.x0)];
          if (next || !IsDigitFace(capture, nx, ny)) continue;
          next = 1;
          open.push_back({nx, ny});
        }
      }
      patches.push_back(box);
    }
  }
  std::sort(patches.begin(), patches.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  std::vector<Box> digits;
  for (const Box& patch : patches) {
    if (!digits.empty() && patch.x0 < digits.back().x1) {
      Box& digit = digits.back();
      digit = {digit.x0, std::min(digit.y0, patch.y0), std::max(digit.x1, patch.x1), std::max(digit.y1, patch.y1)};
    } else {
      digits.push_back(patch);
    }
  }
  std::string number;
  // The blended pixels between a face's font pixels cost agreement too.
  const double agreement = cornerGap > 0 ? 0.92 : 0.95;
  for (const Box& digit : digits)
    number += ReadDigit(capture, digit.x0, digit.y0, digit.x1, digit.y1, {0.0, 2.0 / 3.0}, agreement);
  return number;
}

}  // namespace e2e

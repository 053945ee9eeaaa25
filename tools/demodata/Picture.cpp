/*
 * Implements a clipped RGBA raster: fills, shapes, text with an outline, cropping and pasting, and
 * export as TGA bytes. Pixels live row by row in m_pixels, width times height entries. Drawing
 * goes through Set or FillRect, which both clip to the bounds, so shapes partly off the picture
 * are cut instead of failing. Ellipses and rings test pixel centres through FillAround, and a line
 * becomes a four-cornered polygon filled by FillPolygon's scanline. DrawLabel draws onto a scratch
 * picture, edges it with Grow and copies back only the opaque pixels.
 */
#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "BitmapFont.h"
#include "DataFiles.h"

// Negative sizes clamp to zero, which gives an empty picture on which every At reads transparent.
Picture::Picture(int width, int height, Rgba fill)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * m_height, fill) {}

// The relative-luminance contrast ratio, from 1 for equal colours to 21 for black on white; alpha
// is ignored and the order of the arguments does not matter.
double ContrastRatio(Rgba a, Rgba b) {
  auto luminance = [](Rgba c) {
    auto linear = [](uint8_t v) {
      const double s = v / 255.0;
      // Turns an sRGB channel into linear light, using the straight segment for very dark values.
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  // The 0.05 on both sides keeps the ratio finite when one colour is pure black: white on black
  // gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Reads outside the picture give transparent. Grow and Crop rely on this for their edges.
Rgba Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return kTransparent;
  return m_pixels[static_cast<size_t>(y) * m_width + x];
}

// Writes outside the picture are dropped, so callers may draw partly off the edge.
void Picture::Set(int x, int y, Rgba colour) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  m_pixels[static_cast<size_t>(y) * m_width + x] = colour;
}

void Picture::FillRect(int x, int y, int width, int height, Rgba colour) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Clipped to the picture. With a negative width the count clamps to zero, so nothing is drawn.
  // For example, FillRect(-2, 0, 5, 1) fills x 0 to 2.
  const int x1 = std::min(x + width, m_width), y1 = std::min(y + height, m_height);
  for (int row = y0; row < y1; ++row)
    std::fill_n(m_pixels.begin() + static_cast<std::ptrdiff_t>(row) * m_width + x0,
                std::max(x1 - x0, 0), colour);
}

// A one-pixel border of four strips. The corners are drawn twice, and a height of 1 gives a single
// line.
void Picture::FrameRect(int x, int y, int width, int height, Rgba colour) {
  FillRect(x, y, width, 1, colour);
  FillRect(x, y + height - 1, width, 1, colour);
  FillRect(x, y, 1, height, colour);
  FillRect(x + width - 1, y, 1, height, colour);
}

// A pointy-topped hexagon with its corners at distance radius: the flat sides lie at ±radius·√3/2
// across, and the top and bottom corners at ±radius. Every pixel of the picture is tested.
void Picture::FillHexagon(float centreX, float centreY, float radius, Rgba colour) {
  // Inside when the point lies within all three pairs of parallel edges.
  const float half = radius * std::sqrt(3.0f) * 0.5f;
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      const float dx = std::fabs(x + 0.5f - centreX), dy = std::fabs(y + 0.5f - centreY);
      if (dx <= half && dy <= radius - dx / std::sqrt(3.0f)) Set(x, y, colour);
    }
  }
}

void Picture::VerticalGradient(int x, int width, Rgba top, Rgba bottom) {
  for (int y = 0; y < m_height; ++y) {
    // t runs from 0 on the first row to 1 on the last; a one-row picture uses only the top colour.
    const float t = m_height > 1 ? static_cast<float>(y) / static_cast<float>(m_height - 1) : 0.0f;
    auto mix = [t](uint8_t a, uint8_t b) {
      // The uint8_t values promote to int, so b - a may be negative: 200 to 100 at t = 0.5 gives
      // 150.
      return static_cast<uint8_t>(std::lround(a + (b - a) * t));
    };
    FillRect(x, y, width, 1,
             Rgba(mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b),
                  mix(top.a, bottom.a)));
  }
}

// Tests each pixel centre inside the bounding box, clipped to the picture. inside receives the
// offset from the centre.
void Picture::FillAround(float centreX, float centreY, float radiusX, float radiusY, Rgba colour,
                         const std::function<bool(float dx, float dy)>& inside) {
  const int y0 = std::max(0, static_cast<int>(std::floor(centreY - radiusY)));
  const int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(centreY + radiusY)));
  const int x0 = std::max(0, static_cast<int>(std::floor(centreX - radiusX)));
  const int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(centreX + radiusX)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (inside(x + 0.5f - centreX, y + 0.5f - centreY)) Set(x, y, colour);
}

void Picture::FillEllipse(float centreX, float centreY, float radiusX, float radiusY,
                          Rgba colour) {
  if (radiusX <= 0 || radiusY <= 0) return;
  FillAround(centreX, centreY, radiusX, radiusY, colour, [&](float dx, float dy) {
    return (dx / radiusX) * (dx / radiusX) + (dy / radiusY) * (dy / radiusY) <= 1.0f;
  });
}

// Both radii are inclusive. An inner radius of 0 gives a disc, and an inner radius above the outer
// one draws nothing.
void Picture::FillRing(float centreX, float centreY, float outer, float inner, Rgba colour) {
  FillAround(centreX, centreY, outer, outer, colour, [&](float dx, float dy) {
    const float d2 = dx * dx + dy * dy;
    return d2 <= outer * outer && d2 >= inner * inner;
  });
}

// Even-odd scanline fill sampled at pixel centres. xy holds x and y in turn, and an odd trailing
// value is ignored.
void Picture::FillPolygon(const std::vector<float>& xy, Rgba colour) {
  const size_t corners = xy.size() / 2;
  if (corners < 3) return;
  for (int y = 0; y < m_height; ++y) {
    const float py = y + 0.5f;
    // Where the edges cross this row, left to right.
    std::vector<float> crossings;
    for (size_t i = 0; i < corners; ++i) {
      const size_t j = (i + 1) % corners;
      const float ay = xy[2 * i + 1], by = xy[2 * j + 1];
      // Only edges that straddle the row count. The half-open test counts a corner lying on the
      // row once and skips horizontal edges, which would divide by zero.
      if ((ay <= py) == (by <= py)) continue;
      const float ax = xy[2 * i], bx = xy[2 * j];
      crossings.push_back(ax + (py - ay) / (by - ay) * (bx - ax));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // Takes pixels whose centre x + 0.5 lies between the two crossings. For crossings 2.0 and
      // 5.0 this gives x0 = ceil(1.5) = 2 and x1 = floor(4.5) = 4, so pixels 2 to 4 are filled.
      const int x0 = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5f)));
      const int x1 = std::min(m_width - 1, static_cast<int>(std::floor(crossings[k + 1] - 0.5f)));
      for (int x = x0; x <= x1; ++x) Set(x, y, colour);
    }
  }
}

void Picture::DrawLine(float x0, float y0, float x1, float y1, float width, Rgba colour) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero-length line becomes a width-by-width square at the point, with the coordinates
  // truncated toward zero.
  if (length <= 0.0f) {
    FillRect(static_cast<int>(x0 - width / 2), static_cast<int>(y0 - width / 2),
             static_cast<int>(width), static_cast<int>(width), colour);
    return;
  }
  // Across (nx, ny) and along (ux, uy), each half the width.
  const float h = width * 0.5f;
  const float nx = -dy / length * h, ny = dx / length * h;
  const float ux = dx / length * h, uy = dy / length * h;
  // The rectangle reaches half a width past each end, giving square caps. For (0,0) to (10,0) at
  // width 2 the corners are (-1,1), (11,1), (11,-1) and (-1,-1).
  FillPolygon({x0 - ux + nx, y0 - uy + ny, x1 + ux + nx, y1 + uy + ny, x1 + ux - nx, y1 + uy - ny,
               x0 - ux - nx, y0 - uy - ny},
              colour);
}

// Any pixel with non-zero alpha takes the colour but keeps its own alpha.
void Picture::Tint(Rgba colour) {
  for (Rgba& p : m_pixels)
    if (p.a) p = Rgba(colour.r, colour.g, colour.b, p.a);
}

// Each glyph is kFontColumns by kFontRows font pixels of scale by scale, and one blank scaled
// column follows it. The chars are read as unsigned so codes above 127 stay positive.
void Picture::DrawText(int x, int y, const std::string& text, int scale, Rgba colour) {
  int penX = x;
  for (unsigned char c : text) {
    const uint8_t* glyph = FontGlyph(c);
    for (int column = 0; column < kFontColumns; ++column)
      for (int row = 0; row < kFontRows; ++row)
        if (FontPixel(glyph, column, row))
          FillRect(penX + column * scale, y + row * scale, scale, scale, colour);
    penX += (kFontColumns + 1) * scale;
  }
}

void Picture::DrawLabel(int x, int y, int width, int height, const std::string& text, Rgba colour) {
  if (text.empty()) return;
  // One font pixel of room all round for the edge.
  const int columns = static_cast<int>(text.size()) * (kFontColumns + 1) - 1;
  // The largest whole scale that fits while leaving a pixel on each side. If even scale 1 does not
  // fit, the label is skipped.
  const int scale = std::min((width - 2) / columns, (height - 2) / kFontRows);
  if (scale < 1) return;
  // Drawing on a separate picture lets Grow outline only the text, not what this picture already
  // holds.
  Picture label(width, height);
  label.DrawText((width - columns * scale) / 2, (height - kFontRows * scale) / 2, text, scale,
                 colour);
  // The black edge is half a font pixel thick, and at least one pixel.
  label.Grow(std::max(1, scale / 2), Rgba(0, 0, 0, 255));
  // Only pixels with non-zero alpha are copied, so the background shows between the letters.
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      if (label.At(column, row).a) Set(x + column, y + row, label.At(column, row));
}

// Each pass turns every transparent pixel with a non-transparent pixel among its eight neighbours
// into colour. Working from a copy makes a pass grow the shape by exactly one pixel.
void Picture::Grow(int passes, Rgba colour) {
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<Rgba> next = m_pixels;
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) {
        if (At(x, y).a) continue;
        bool touches = false;
        for (int dy = -1; dy <= 1 && !touches; ++dy)
          for (int dx = -1; dx <= 1 && !touches; ++dx) touches = At(x + dx, y + dy).a != 0;
        if (touches) next[static_cast<size_t>(y) * m_width + x] = colour;
      }
    }
    m_pixels.swap(next);
  }
}

// The result is always width by height; any part outside this picture comes out transparent.
Picture Picture::Crop(int x, int y, int width, int height) const {
  Picture part(width, height);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) part.Set(column, row, At(x + column, y + row));
  return part;
}

// Copies every pixel, transparent ones included, so it overwrites rather than blends. The result
// is clipped to this picture.
void Picture::Paste(const Picture& other, int x, int y) {
  for (int row = 0; row < other.Height(); ++row)
    for (int column = 0; column < other.Width(); ++column)
      Set(x + column, y + row, other.At(column, row));
}

// An 18-byte TGA header, then the pixels. Width and height are stored as 16-bit little-endian
// values in bytes 12 to 15.
std::vector<uint8_t> Picture::TgaBytes() const {
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = static_cast<uint8_t>(m_width & 0xFF);
  bytes[13] = static_cast<uint8_t>(m_width >> 8);
  bytes[14] = static_cast<uint8_t>(m_height & 0xFF);
  bytes[15] = static_cast<uint8_t>(m_height >> 8);
  bytes[16] = 32;
  bytes[17] = 8;  // eight alpha bits, rows from the bottom, left to right
  bytes.reserve(bytes.size() + m_pixels.size() * 4);
  // The rows are written last to first because the header declares a bottom-left origin, and each
  // pixel is written in B, G, R, A order.
  for (int y = m_height - 1; y >= 0; --y) {
    for (int x = 0; x < m_width; ++x) {
      const Rgba p = At(x, y);
      bytes.insert(bytes.end(), {p.b, p.g, p.r, p.a});
    }
  }
  return bytes;
}

bool Picture::SaveTga(const std::string& path) const {
  // Succeeds or fails as WriteDataFile does.
  return WriteDataFile(path, TgaBytes(), nullptr);
}

// Picture: a small RGBA canvas for the demo data's images, rows from the top,
// four bytes a pixel (red, green, blue, alpha). It draws the flat shapes the
// data set is made of (rectangles, circles, polygons, lines, hexagons,
// gradients) and text in the
// generator's own bitmap font (BitmapFont.h), and saves itself as an
// uncompressed 32-bit TGA file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Rgba() = default;
  constexpr Rgba(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}
  bool operator==(const Rgba&) const = default;
};

// How well two colours part, one on the other: the ratio of their
// relative luminances (sRGB, each plus 0.05), from 1 for the same
// brightness to 21 for black and white. The data set's texts read at 3 or
// more on the pictures behind them. Alpha is not read.
double ContrastRatio(Rgba a, Rgba b);

inline constexpr Rgba kTransparent{0, 0, 0, 0};
inline constexpr Rgba kWhite{255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0};

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, Rgba fill = kTransparent);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  Rgba At(int x, int y) const;
  void Set(int x, int y, Rgba colour);

  void Fill(Rgba colour) { FillRect(0, 0, m_width, m_height, colour); }
  // Pixels outside the picture are left out.
  void FillRect(int x, int y, int width, int height, Rgba colour);
  void FrameRect(int x, int y, int width, int height, Rgba colour);
  // A regular hexagon with a point at the top, centred.
  void FillHexagon(float centreX, float centreY, float radius, Rgba colour);
  // Top to bottom from one colour to the other, over the columns given.
  void VerticalGradient(int x, int width, Rgba top, Rgba bottom);
  // Shapes in pixel coordinates (a pixel's centre at x + 0.5): a pixel is
  // drawn when its centre lies inside.
  void FillEllipse(float centreX, float centreY, float radiusX, float radiusY, Rgba colour);
  void FillCircle(float centreX, float centreY, float radius, Rgba colour) {
    FillEllipse(centreX, centreY, radius, radius, colour);
  }
  // The band between two circles of the centre.
  void FillRing(float centreX, float centreY, float outer, float inner, Rgba colour);
  // A polygon of any shape, its inside by the even-odd rule.
  void FillPolygon(const std::vector<float>& xy, Rgba colour);
  // A straight stroke of the width with square ends.
  void DrawLine(float x0, float y0, float x1, float y1, float width, Rgba colour);
  // Every pixel of the picture that is not transparent takes the colour,
  // keeping its alpha: a silhouette.
  void Tint(Rgba colour);

  // Text in the bitmap font: each font pixel drawn as scale x scale pixels,
  // the text's top left at (x, y). Characters the font lacks draw nothing.
  void DrawText(int x, int y, const std::string& text, int scale, Rgba colour);
  // Text centred in the box at the largest scale that fits, with a dark
  // edge so that it reads on any colour.
  void DrawLabel(int x, int y, int width, int height, const std::string& text, Rgba colour);
  // Every transparent pixel next to an opaque one (eight neighbours),
  // `passes` times over, becomes `colour`: an outline around what is drawn.
  void Grow(int passes, Rgba colour);

  // A copy of a rectangle.
  Picture Crop(int x, int y, int width, int height) const;
  void Paste(const Picture& other, int x, int y);

  // Uncompressed 32-bit TGA (image type 2, eight alpha bits, rows from the
  // bottom). False when the file cannot be written.
  bool SaveTga(const std::string& path) const;
  // The file's bytes.
  std::vector<uint8_t> TgaBytes() const;

 private:
  // Every pixel within radiusX, radiusY of the centre whose offset from it
  // (of the pixel's centre) `inside` accepts.
  void FillAround(float centreX, float centreY, float radiusX, float radiusY, Rgba colour,
                  const std::function<bool(float dx, float dy)>& inside);

  int m_width = 0;
  int m_height = 0;
  std::vector<Rgba> m_pixels;
};

/*
 * Reads a captured PNG or a 24-bit uncompressed BMP into packed 0x00RRGGBB pixels, top row first,
 * and answers pixel queries on it. Count, CountNear and MeanX all go through ForEachNear, which
 * clips the area to the picture and hands each matching pixel's x to a callback. ReadAroundFaces
 * uses Near and At to find a text's face pixels. It then grades the pixels around the faces by
 * their distance to the nearest face pixel and counts those under 3:1 contrast against the face
 * colour.
 */
#include "GrubsHavocCapture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "PngRead.h"

namespace e2e {

bool Capture::Load(const std::filesystem::path& path) {
  m_pixels.clear();
  m_width = m_height = 0;
  // The size is zeroed first, so a failed read reports no picture.
  return ReadPng(path.string(), &m_pixels, &m_width, &m_height);
}

bool Capture::LoadBmp(const std::filesystem::path& path) {
  m_pixels.clear();
  m_width = m_height = 0;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto word = [&](size_t at) { return static_cast<uint32_t>(file[at] | file[at + 1] << 8); };
  auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
  // The size test comes first so that the word reads stay within the file; it accepts only a
  // 24-bit pixel depth (offset 28) and compression 0 (offset 30).
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || word(28) != 24 || dword(30) != 0) return false;
  const auto width = static_cast<int32_t>(dword(18)), height = static_cast<int32_t>(dword(22));
  // A negative height, as in top-down BMPs, is rejected along with sizes above 0xFFFF.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
  // Rows of three bytes blue, green, red a pixel, padded to four bytes,
  // the bottom row first.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  // The offset of the pixel data. The stride rounds each row up to four bytes: a width of 5 gives
  // 15 bytes, stored as 16.
  const size_t bits = dword(10);
  // Rejects files whose pixel rows would run past the end of the data.
  if (bits > file.size() || (file.size() - bits) / stride < static_cast<size_t>(height)) return false;
  m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    // Output row y reads stored row height-1-y, because the file stores the bottom row first.
    const uint8_t* row = file.data() + bits + static_cast<size_t>(height - 1 - y) * stride;
    for (int32_t x = 0; x < width; ++x, row += 3)
      m_pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(row[2]) << 16 | static_cast<uint32_t>(row[1]) << 8 | row[0];
  }
  m_width = width;
  m_height = height;
  return true;
}

Rgba Capture::At(int x, int y) const {
  // Out-of-picture coordinates read as black instead of indexing the vector.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return kBlack;
  const uint32_t pixel = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
  return Rgba(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel));
}

bool Capture::Near(int x, int y, Rgba colour, int tolerance) const {
  const Rgba pixel = At(x, y);
  return std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
         std::abs(pixel.b - colour.b) <= tolerance;
}

namespace {

template <typename Visit>
void ForEachNear(const Capture& capture, const Area& area, Rgba colour, int tolerance, Visit visit) {
  // The area is clipped to the picture, so an area partly outside visits only the pixels that
  // exist.
  for (int y = std::max(area.y0, 0); y < std::min(area.y1, capture.Height()); ++y) {
    for (int x = std::max(area.x0, 0); x < std::min(area.x1, capture.Width()); ++x) {
      if (capture.Near(x, y, colour, tolerance)) visit(x);
    }
  }
}

template <typename Visit>
void ForEachOfColour(const Capture& capture, const Area& area, Rgba colour, Visit visit) {
  ForEachNear(capture, area, colour, 0, visit);
}

}  // namespace

size_t Capture::Count(const Area& area, Rgba colour) const {
  size_t count = 0;
  ForEachOfColour(*this, area, colour, [&](int) { ++count; });
  return count;
}

size_t Capture::CountNear(const Area& area, Rgba colour, int tolerance) const {
  size_t count = 0;
  ForEachNear(*this, area, colour, tolerance, [&](int) { ++count; });
  return count;
}

double Capture::MeanX(const Area& area, Rgba colour) const {
  double sum = 0.0;
  size_t count = 0;
  ForEachOfColour(*this, area, colour, [&](int x) {
    sum += x;
    ++count;
  });
  // With no matching pixel the mean is -1 instead of a division by zero.
  return count ? sum / static_cast<double>(count) : -1.0;
}

AroundFaces ReadAroundFaces(const Capture& capture, const Area& area, Rgba face, int tolerance) {
  constexpr int kFar = 10;
  const int w = area.x1 - area.x0, h = area.y1 - area.y0;
  // Pixels not yet reached keep kFar + 1. The area is not clipped: pixels outside the picture read
  // as black.
  std::vector<int> distance(static_cast<size_t>(w) * h, kFar + 1);
  auto at = [&](int x, int y) -> int& { return distance[static_cast<size_t>(y) * w + x]; };
  AroundFaces around;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (capture.Near(area.x0 + x, area.y0 + y, face, tolerance)) at(x, y) = 0, ++around.faces;
  // Each pass d gives distance d to every unset pixel with one of its eight neighbours at d-1,
  // which yields the larger of the x and y distances. For example, a face pixel at (5,5) makes
  // (6,6) 1 and (7,5) 2 after two passes.
  for (int d = 1; d <= kFar; ++d)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (at(x, y) <= kFar) continue;
        for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1) && at(x, y) > kFar; ++ny)
          for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx)
            if (at(nx, ny) == d - 1) {
              at(x, y) = d;
              break;
            }
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = at(x, y);
      // The bool adds 1 only for pixels under 3:1.
      const bool under = ContrastRatio(face, capture.At(area.x0 + x, area.y0 + y)) < 3.0;
      // Distances 1 and 4 fall in neither count, so blended edge pixels and the gap between the
      // outline and beyond are left out.
      if (d >= 2 && d <= 3) ++around.band, around.bandUnderThree += under;
      if (d >= 5 && d <= kFar) ++around.beyond, around.beyondUnderThree += under;
    }
  return around;
}

}  // namespace e2e

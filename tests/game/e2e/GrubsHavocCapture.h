// A frame the program captured (GRUBSHAVOC_CAPTURE) or a screenshot it
// saved, read back for the end-to-end tests: pixels at known places, and the pixels of a colour
// counted or located in an area. Colours are the demo data's own (Rgba of
// the data generator; alpha is ignored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "Picture.h"

namespace e2e {

// The pixels [x0, x1) x [y0, y1).
struct Area {
  int x0, y0, x1, y1;
};

// Colours of a round as the program draws it, in the round's light: the
// characters (their models glow in them), the grub (1201) and the goat
// (1208), and the sea's surface band and its body in front (the tropical
// water gradient of the demo data: a deep teal behind, darker in front).
// The sea is shaded, so its colours are met within a few steps.
constexpr Rgba kCharacterColour{242, 191, 64};
constexpr Rgba kGoatColour{230, 230, 217};
constexpr Rgba kWaterSurface{0, 107, 99};
constexpr Rgba kWaterBody{0, 53, 64};

class Capture {
 public:
  // False when the file cannot be read as PNG.
  bool Load(const std::filesystem::path& path);
  // The same from an uncompressed 24-bit BMP (the game's screenshots);
  // false for any other file.
  bool LoadBmp(const std::filesystem::path& path);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The pixel (opaque); black outside the picture.
  Rgba At(int x, int y) const;
  // Whether each channel of the pixel is within `tolerance` of the colour's.
  bool Near(int x, int y, Rgba colour, int tolerance) const;
  // The pixels of exactly the colour in the area.
  size_t Count(const Area& area, Rgba colour) const;
  // The pixels in the area whose every channel is within `tolerance` of
  // the colour's.
  size_t CountNear(const Area& area, Rgba colour, int tolerance) const;
  // The mean x of the pixels of exactly the colour in the area; -1 when
  // there is none.
  double MeanX(const Area& area, Rgba colour) const;

 private:
  std::vector<uint32_t> m_pixels;  // 0x00RRGGBB, top row first
  int m_width = 0;
  int m_height = 0;
};

// The faces of a text in an area (the pixels within `tolerance` of the
// face colour), and the pixels around them by their distance from the
// nearest face pixel (the most of the horizontal and the vertical one):
// the band 2 to 3 pixels out, where an outline lies (the pixels next to a
// face blend it into what is beside it), and the pixels 5 to 10 out,
// beyond it; of each, those under 3:1 against the face colour.
struct AroundFaces {
  size_t faces = 0;
  size_t band = 0, bandUnderThree = 0;
  size_t beyond = 0, beyondUnderThree = 0;
};
AroundFaces ReadAroundFaces(const Capture& capture, const Area& area, Rgba face, int tolerance);

}  // namespace e2e

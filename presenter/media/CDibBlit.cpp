// The blitter: copies a rectangle of one image into another, clipped to both
// images, for the pairs of depths the program draws with.
#include <algorithm>
#include <cstring>

#include "CDib.h"
#include "CShadowTable.h"

namespace {

// Rectangles in 64 bits: script values may sit near the ends of the 32-bit
// range, and widths and sums must not overflow.
struct Area {
  // Half-open ranges: left and top are inside, right and bottom are not, so left equal to right is
  // empty and Width is a plain difference.
  int64_t left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
  int64_t Width() const { return right - left; }
  int64_t Height() const { return bottom - top; }
};

// Clamps a to b; an empty overlap comes back as all zeros, so callers test only Empty and never
// see a negative width.
Area Intersect(const Area& a, const RECT& b) {
  Area r{std::max<int64_t>(a.left, b.left), std::max<int64_t>(a.top, b.top), std::min<int64_t>(a.right, b.right),
         std::min<int64_t>(a.bottom, b.bottom)};
  if (r.Empty()) return Area{0, 0, 0, 0};
  return r;
}

// Pixel x of a 1-bit line, the leftmost pixel in the high bit: x = 10 reads byte 1 with mask 0x80
// >> 2 = 0x20.
bool Bit(const uint8_t* line, int64_t x) { return (line[x >> 3] & (0x80 >> (x & 7))) != 0; }

// Writes one pixel and leaves the other seven bits of its byte as they were, so a copy starting
// mid-byte keeps the neighbouring destination pixels.
void SetBit(uint8_t* line, int64_t x, bool on) {
  uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
  if (on) {
    line[x >> 3] |= mask;
  } else {
    line[x >> 3] &= static_cast<uint8_t>(~mask);
  }
}

// Stores a colour in 24-bit pixel order, blue first.
void PutColour(uint8_t* p, const PALETTEENTRY& c) {
  p[0] = c.peBlue;
  p[1] = c.peGreen;
  p[2] = c.peRed;
}

PALETTEENTRY FromQuad(const RGBQUAD& q) { return PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0}; }

// The colour of a palette-index colour table entry: the palette entry that
// the table's index names, black without a palette or for an index past it.
PALETTEENTRY IndexedColour(const CDib& image, int32_t tableEntry) {
  uint16_t index = image.ColourIndex(tableEntry);
  if (!image.HasPalette() || index >= 256) return PALETTEENTRY{0, 0, 0, 0};
  return image.PaletteEntries()[index];
}

// The two colours of a 1-bit image.
void TwoColours(const CDib& image, PALETTEENTRY colours[2]) {
  // In palette-index form each table entry is looked up in the palette, and without a palette the
  // pair falls back to black and white; in colour form the table quads are used directly.
  for (int32_t i = 0; i < 2; ++i) {
    if (image.ColourUse() == DIB_PAL_COLORS) {
      colours[i] = image.HasPalette() ? IndexedColour(image, i)
                                      : (i == 0 ? PALETTEENTRY{0, 0, 0, 0} : PALETTEENTRY{255, 255, 255, 0});
    } else {
      colours[i] = FromQuad(image.ColourQuad(i));
    }
  }
}

// One clipped copy: the source corner (sx, sy), the destination corner (dx, dy) and a size Blit
// has already fitted inside both images. Lines are fetched through Line, counted from the
// picture's top, so bottom-up and top-down images mix.
struct Copy {
  const CDib& source;
  CDib& destination;
  int64_t sx, sy, dx, dy, width, height;
  int32_t transparent;
  bool HasTransparent() const { return transparent != -1; }
  const uint8_t* SourceLine(int64_t j) const { return source.Line(static_cast<int32_t>(sy + j)); }
  uint8_t* DestinationLine(int64_t j) const { return destination.Line(static_cast<int32_t>(dy + j)); }
};

bool OneToOne(const Copy& c) {
  // Only 0 and 1 can equal a bit, so any other transparent value, -1 included, copies every pixel.
  bool skips = c.transparent == 0 || c.transparent == 1;
  for (int64_t j = 0; j < c.height; ++j) {
    const uint8_t* in = c.SourceLine(j);
    uint8_t* out = c.DestinationLine(j);
    for (int64_t i = 0; i < c.width; ++i) {
      bool bit = Bit(in, c.sx + i);
      if (skips && static_cast<int32_t>(bit) == c.transparent) continue;
      SetBit(out, c.dx + i, bit);
    }
  }
  return true;
}

bool OneToEight(const Copy& c) {
  uint8_t indices[2];
  // With a destination palette each source colour is matched to its nearest entry, and a negative
  // result becomes index 0. Without one, the low bytes of the source's first two table entries,
  // read as palette indices, are written as they are.
  if (c.destination.HasPalette()) {
    PALETTEENTRY colours[2];
    TwoColours(c.source, colours);
    for (int32_t i = 0; i < 2; ++i) {
      int32_t n = NearestColour(c.destination.PaletteEntries(), c.destination.PaletteCount(), colours[i].peRed,
                                colours[i].peGreen, colours[i].peBlue);
      indices[i] = static_cast<uint8_t>(std::max(n, 0));
    }
  } else {
    indices[0] = static_cast<uint8_t>(c.source.ColourIndex(0) & 0xFF);
    indices[1] = static_cast<uint8_t>(c.source.ColourIndex(1) & 0xFF);
  }
  for (int64_t j = 0; j < c.height; ++j) {
    const uint8_t* in = c.SourceLine(j);
    uint8_t* out = c.DestinationLine(j) + c.dx;
    for (int64_t i = 0; i < c.width; ++i) {
      bool bit = Bit(in, c.sx + i);
      if (c.HasTransparent() && static_cast<int32_t>(bit) == c.transparent) continue;
      out[i] = indices[bit ? 1 : 0];
    }
  }
  return true;
}

bool OneToTrueColour(const Copy& c) {
  // With any transparent value nothing is copied and Blit returns 0.
  if (c.HasTransparent()) return false;
  PALETTEENTRY colours[2];
  TwoColours(c.source, colours);
  for (int64_t j = 0; j < c.height; ++j) {
    const uint8_t* in = c.SourceLine(j);
    uint8_t* out = c.DestinationLine(j) + 3 * c.dx;
    for (int64_t i = 0; i < c.width; ++i) PutColour(out + 3 * i, colours[Bit(in, c.sx + i) ? 1 : 0]);
  }
  return true;
}

bool EightToEight(const Copy& c) {
  // Only the low byte of the transparent value is compared: 257 skips pixels of value 1.
  uint8_t key = static_cast<uint8_t>(c.transparent & 0xFF);
  for (int64_t j = 0; j < c.height; ++j) {
    const uint8_t* in = c.SourceLine(j) + c.sx;
    uint8_t* out = c.DestinationLine(j) + c.dx;
    if (!c.HasTransparent()) {
      std::memcpy(out, in, static_cast<size_t>(c.width));
      continue;
    }
    for (int64_t i = 0; i < c.width; ++i) {
      if (in[i] != key) out[i] = in[i];
    }
  }
  return true;
}

bool EightToTrueColour(const Copy& c) {
  // The colour of each of the 256 pixel values. The palette holds 256
  // entries (black past its count), so every value names one.
  PALETTEENTRY colours[256];
  const CDib& s = c.source;
  for (int32_t v = 0; v < 256; ++v) {
    // With a transparent value the palette gives the colours whatever the colour-table form;
    // otherwise they come from the table, through the palette in index form.
    if (c.HasTransparent()) {
      colours[v] = s.PaletteEntries()[v];
    } else if (s.ColourUse() == DIB_PAL_COLORS) {
      colours[v] = IndexedColour(s, v);
    } else {
      colours[v] = FromQuad(s.ColourQuad(v));
    }
  }
  uint8_t key = static_cast<uint8_t>(c.transparent & 0xFF);
  for (int64_t j = 0; j < c.height; ++j) {
    const uint8_t* in = c.SourceLine(j) + c.sx;
    uint8_t* out = c.DestinationLine(j) + 3 * c.dx;
    for (int64_t i = 0; i < c.width; ++i) {
      if (c.HasTransparent() && in[i] == key) continue;
      PutColour(out + 3 * i, colours[in[i]]);
    }
  }
  return true;
}

bool SixteenToTrueColour(const Copy& c) {
  for (int64_t j = 0; j < c.height; ++j) {
    const uint8_t* in = c.SourceLine(j) + 2 * c.sx;
    uint8_t* out = c.DestinationLine(j) + 3 * c.dx;
    for (int64_t i = 0; i < c.width; ++i) {
      // Two bytes, little-endian, holding 5 bits each of red, green and blue from high to low; the
      // top bit is ignored.
      uint32_t v = static_cast<uint32_t>(in[2 * i] | (in[2 * i + 1] << 8));
      // All 15 colour bits set, which is white, is skipped with any transparent value.
      if (c.HasTransparent() && (v & 0x7FFF) == 0x7FFF) continue;
      // Each 5-bit field is scaled by 8: 0x7FFF gives blue, green and red all 248, and 0x0001
      // gives blue 8.
      out[3 * i] = static_cast<uint8_t>((v & 0x1F) * 8);
      out[3 * i + 1] = static_cast<uint8_t>((v & 0x3E0) / 4);
      out[3 * i + 2] = static_cast<uint8_t>((v & 0x7C00) / 128);
    }
  }
  return true;
}

// With any transparent colour, white pixels are skipped: white is the
// transparent colour of true-colour pictures.
bool TrueColourToTrueColour(const Copy& c) {
  for (int64_t j = 0; j < c.height; ++j) {
    const uint8_t* in = c.SourceLine(j) + 3 * c.sx;
    uint8_t* out = c.DestinationLine(j) + 3 * c.dx;
    if (!c.HasTransparent()) {
      // memmove keeps the copy correct when source and destination lines lie in the same image and
      // overlap.
      std::memmove(out, in, static_cast<size_t>(3 * c.width));
      continue;
    }
    for (int64_t i = 0; i < c.width; ++i) {
      const uint8_t* p = in + 3 * i;
      if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
      std::memcpy(out + 3 * i, p, 3);
    }
  }
  return true;
}

}  // namespace

// The destination area has the source rectangle's unclipped size at the destination corner; both
// areas are clipped and the copy takes the smaller width and height. Source (0, 0, 100, 50) on an
// 80 x 40 image, placed at (-10, 5) in a 200 x 200 one: source (0, 0, 80, 40), target (0, 5, 90,
// 55), so 80 x 40 pixels land at (0, 5).
int32_t CDib::Blit(CDib* destination, const RECT& destinationRect, const RECT& sourceRect,
                   int32_t transparent) const {
  if (destination == nullptr || !HasPixels() || !destination->HasPixels()) return 0;
  Area source = Intersect(Area{sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom}, m_rect);
  Area wanted{destinationRect.left, destinationRect.top,
              static_cast<int64_t>(destinationRect.left) + sourceRect.right - sourceRect.left,
              static_cast<int64_t>(destinationRect.top) + sourceRect.bottom - sourceRect.top};
  Area target = Intersect(wanted, destination->Rect());
  if (source.Empty() || target.Empty()) return 0;
  // The two corners are taken independently: a destination reaching past
  // the destination's left or top edge gets the source's first columns and
  // lines at that edge.
  Copy c{*this,        *destination, source.left, source.top, target.left, target.top,
         std::min(source.Width(), target.Width()), std::min(source.Height(), target.Height()), transparent};
  bool copied = false;
  int32_t from = BitCount();
  int32_t to = destination->BitCount();
  // Only these seven pairs of depths have a copy path; any other pair leaves copied false and
  // returns 0.
  if (from == 1 && to == 1) {
    copied = OneToOne(c);
  } else if (from == 1 && to == 8) {
    copied = OneToEight(c);
  } else if (from == 1 && to == 24) {
    copied = OneToTrueColour(c);
  } else if (from == 8 && to == 8) {
    copied = EightToEight(c);
  } else if (from == 8 && to == 24) {
    copied = EightToTrueColour(c);
  } else if (from == 16 && to == 24) {
    copied = SixteenToTrueColour(c);
  } else if (from == 24 && to == 24) {
    copied = TrueColourToTrueColour(c);
  }
  return copied ? 1 : 0;
}

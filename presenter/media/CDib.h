// The presentation program's image: a device-independent bitmap with its
// header, colour table, logical palette and pixel block. Images are loaded
// from BMP, PNG and JPEG files, created blank, copied rectangle by rectangle
// into one another by the blitter, and painted to a device context.
//
// Lines are stored bottom-up when the header's height is positive and
// top-down when it is negative; a line starts on a 4-byte boundary; a
// 24-bit pixel is blue, green, red. White is the transparent colour of
// true-colour sources.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "win/gdi.h"

class IRPPictureFile;
struct CDecodedPicture;

class CDib {
 public:
  CDib();
  ~CDib();
  CDib(const CDib&) = delete;
  CDib& operator=(const CDib&) = delete;

  // A blank image, all pixels zero (black). Resolution 100 x 100; images of
  // 1, 4 and 8 bits get a palette of 2, 16 or 256 entries, black but the last,
  // which is white; the colour table holds the indices 0 to 255 (palette
  // colours). Bit counts 1, 4, 8, 16, 24 and 32; the height may be negative
  // for a top-down image. 1 on success, 0 (and no pixels) otherwise.
  int32_t Create(int32_t width, int32_t height, int32_t bitsPerPixel);
  // Reads a BMP, PNG or JPEG picture from the start of the file, whatever
  // this image held before. 1 on success; 0, with no pixels and a message in
  // LastError, otherwise.
  int32_t Load(IRPPictureFile& file);
  // Frees the palette and the pixels; the image then has no pixels.
  void Free();
  // Converts the colour table between palette indices (DIB_PAL_COLORS) and
  // colours (DIB_RGB_COLORS). From colours to indices the palette becomes
  // the 256 table colours; from indices to colours the table is rebuilt from
  // the palette, which fails (0) without a palette. The current form: 1.
  int32_t SetColourUse(uint32_t use);

  // Copies the source rectangle of this image into the destination image at
  // the destination rectangle's corner, clipped to both images; transparent
  // -1 copies everything. Returns 1 when it copied, 0 otherwise (nothing in
  // reach, or a pair of depths without a copy path).
  int32_t Blit(CDib* destination, const RECT& destinationRect, const RECT& sourceRect,
               int32_t transparent) const;
  // Paints the part of the rectangle inside the image; the window position
  // is where the rectangle's corner goes.
  void PaintToDevice(HDC dc, int32_t x, int32_t y, const RECT& rect) const;

  bool HasPixels() const { return m_pixelBytes != 0; }
  uint8_t* Pixels() { return HasPixels() ? m_pixels.get() : nullptr; }
  const uint8_t* Pixels() const { return HasPixels() ? m_pixels.get() : nullptr; }
  const BITMAPINFO* Info() const { return &m_info.bitmap; }
  const BITMAPINFOHEADER& Header() const { return m_info.bitmap.bmiHeader; }
  int32_t Width() const { return m_rect.right; }
  int32_t Lines() const { return m_rect.bottom; }
  int32_t BitCount() const { return Header().biBitCount; }
  bool IsTopDown() const { return Header().biHeight < 0; }
  uint32_t Stride() const { return m_stride; }
  // (0, 0, width, lines); all zero without pixels.
  const RECT& Rect() const { return m_rect; }
  uint32_t ColourUse() const { return m_colourUse; }

  // Picture line y, counted from the top (null outside the image).
  uint8_t* Line(int32_t y);
  const uint8_t* Line(int32_t y) const;

  // The logical palette: PaletteCount entries, followed by black up to 256,
  // so that any 8-bit pixel names an entry.
  bool HasPalette() const { return m_paletteCount > 0; }
  int32_t PaletteCount() const { return m_paletteCount; }
  const PALETTEENTRY* PaletteEntries() const { return m_palette.data(); }
  // Replaces the palette (at most 256 entries; 0 removes it).
  void SetPalette(const PALETTEENTRY* entries, int32_t count);

  // The colour table read as palette indices, or as colours.
  uint16_t ColourIndex(int32_t i) const;
  RGBQUAD ColourQuad(int32_t i) const;
  void SetColourIndex(int32_t i, uint16_t index);
  void SetColourQuad(int32_t i, RGBQUAD quad);

  // Why the last load failed.
  const std::string& LastError() const { return m_error; }

 private:
  struct InfoBlock {
    BITMAPINFO bitmap;        // the header and the first colour table entry
    RGBQUAD moreColours[255];  // the rest of the 1,024-byte colour table
  };

  bool Fail(const std::string& message);
  bool AllocatePixels(size_t size);
  void SetIdentityIndices();
  void SetHeader(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t resolution, uint32_t coloursUsed);
  uint8_t* TableBytes() { return reinterpret_cast<uint8_t*>(&m_info.bitmap.bmiColors[0]); }
  const uint8_t* TableBytes() const { return reinterpret_cast<const uint8_t*>(&m_info.bitmap.bmiColors[0]); }
  bool LoadBmp(IRPPictureFile& file, const uint8_t* fileHeader);
  bool LoadPng(IRPPictureFile& file);
  bool LoadJpeg(IRPPictureFile& file);
  bool MakeTrueColour(uint32_t width, uint32_t height);

  // Zeroed by calloc: a large picture's memory comes as fresh pages of the
  // system that nothing writes before the picture is drawn on (the screen's
  // three 800 x 600 pictures at every start).
  struct FreePixels {
    void operator()(uint8_t* pixels) const { std::free(pixels); }
  };

  InfoBlock m_info{};
  std::unique_ptr<uint8_t[], FreePixels> m_pixels;
  size_t m_pixelBytes = 0;
  uint32_t m_stride = 0;
  RECT m_rect{0, 0, 0, 0};
  std::array<PALETTEENTRY, 256> m_palette{};
  int32_t m_paletteCount = 0;
  uint32_t m_colourUse = DIB_RGB_COLORS;
  std::string m_error;
};

// Bytes of a line of that width and depth, a multiple of 4.
uint32_t DibStride(int32_t width, int32_t bitsPerPixel);

// A new blank image, or null when it got no pixels.
std::unique_ptr<CDib> CreateDib(int32_t width, int32_t height, int32_t bitsPerPixel);
// Opens the name through the current picture opener (resource container,
// then disk), loads it and closes it; null when the file cannot be opened or
// loaded.
std::unique_ptr<CDib> LoadDib(const char* name);

// Keeps the first and last 10 entries of the system palette when the screen
// is a palette device; a 256-entry image palette then shows them.
void SaveStaticColours(HDC dc);
// A GDI palette made from the image's palette; null without one. Entries 10
// to 245 of a 256-entry palette get PC_RESERVED with animate, else
// PC_NOCOLLAPSE.
HPALETTE CreateDibPalette(const CDib& image, bool animate);

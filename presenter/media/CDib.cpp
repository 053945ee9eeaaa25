/*
 * Holds a device-independent bitmap: a BITMAPINFOHEADER with room for 256 colour-table entries, a
 * logical palette, and a calloc'd pixel block. It is filled from a blank size (Create) or from a
 * BMP, PNG or JPEG file (Load). Load reads the 14-byte file header and picks a loader by
 * signature, and each loader either ends with pixels or calls Fail, which frees everything and
 * keeps the message. The colour table holds either 16-bit palette indices (DIB_PAL_COLORS) or RGB
 * quads (DIB_RGB_COLORS), and SetColourUse converts between the two. The free functions wrap
 * creation and loading and build a logical palette that keeps the system's static colours.
 */
#include "CDib.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "PictureCodecs.h"
#include "PictureFile.h"
#include "RPRect.h"

namespace {

// The info block must hold the header and 256 quads, because the table is written either as 256
// quads or as 256 two-byte indices in the same bytes.
static_assert(sizeof(BITMAPINFO) + 255 * sizeof(RGBQUAD) == 40 + 1024, "header and a 1,024-byte colour table");

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
// Pixels per metre written into the headers: kLoadedResolution for decoded PNG and JPEG pictures,
// kBlankResolution for Create.
constexpr int32_t kLoadedResolution = 2000;
constexpr int32_t kBlankResolution = 100;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool ValidBitCount(int32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Sizes of the information header that carry the 40-byte header first;
// the fields after it (colour masks, colour space) mean nothing for
// uncompressed pictures and are skipped.
bool ValidInfoHeaderSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Both sides must be positive and within the side cap, and their product within the pixel cap; the
// checks run in that order.
bool WithinPictureCaps(int64_t width, int64_t lines) {
  return width > 0 && lines > 0 && width <= kMaxPictureSide && lines <= kMaxPictureSide &&
         static_cast<uint64_t>(width * lines) <= kMaxPicturePixels;
}

// The first ten and last ten system palette entries, saved by SaveStaticColours for
// CreateDibPalette; g_staticColoursSaved tells whether they were read.
std::array<PALETTEENTRY, 20>& StaticColours() {
  static std::array<PALETTEENTRY, 20> colours{};
  return colours;
}
bool g_staticColoursSaved = false;

}  // namespace

uint32_t DibStride(int32_t width, int32_t bitsPerPixel) {
  // Row bytes rounded up to a multiple of 4, computed in 64 bits: width 10 at 24 bits is 30 bytes,
  // padded to 32.
  return static_cast<uint32_t>(((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4);
}

CDib::CDib() = default;
CDib::~CDib() = default;

// Returns false so a loader can write return Fail(...).
bool CDib::Fail(const std::string& message) {
  Free();
  m_error = message;
  return false;
}

bool CDib::AllocatePixels(size_t size) {
  // calloc zero-fills, so a blank image starts with every byte 0; a size of 0 leaves no pixels and
  // still counts as success.
  m_pixels.reset(size != 0 ? static_cast<uint8_t*>(std::calloc(size, 1)) : nullptr);
  m_pixelBytes = m_pixels ? size : 0;
  return m_pixels || size == 0;
}

void CDib::Free() {
  m_pixels.reset();
  m_pixelBytes = 0;
  m_paletteCount = 0;
  // m_info, m_colourUse and m_error are kept; the next SetHeader rewrites the header.
  m_palette.fill(PALETTEENTRY{0, 0, 0, 0});
  m_rect = RECT{0, 0, 0, 0};
  m_stride = 0;
}

void CDib::SetIdentityIndices() {
  for (int32_t i = 0; i < 256; ++i) SetColourIndex(i, static_cast<uint16_t>(i));
}

void CDib::SetHeader(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t resolution,
                     uint32_t coloursUsed) {
  // A negative height marks a top-down image; the stride, biSizeImage and m_rect use the line
  // count.
  int32_t lines = height < 0 ? -height : height;
  m_stride = DibStride(width, bitsPerPixel);
  BITMAPINFOHEADER& h = m_info.bitmap.bmiHeader;
  h = BITMAPINFOHEADER{};
  h.biSize = kInfoHeaderBytes;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = m_stride * static_cast<uint32_t>(lines);
  h.biXPelsPerMeter = resolution;
  h.biYPelsPerMeter = resolution;
  h.biClrUsed = coloursUsed;
  h.biClrImportant = 0;
  m_rect = RECT{0, 0, width, lines};
}

int32_t CDib::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
  Free();
  m_error.clear();
  int64_t lines = height < 0 ? -static_cast<int64_t>(height) : height;
  // A negative height gives a top-down blank image. A failure here leaves no error message.
  if (!ValidBitCount(bitsPerPixel) || !WithinPictureCaps(width, lines)) return 0;
  int32_t paletteSize = bitsPerPixel <= 8 ? (1 << bitsPerPixel) : 0;
  SetHeader(width, height, bitsPerPixel, kBlankResolution, static_cast<uint32_t>(paletteSize));
  if (!AllocatePixels(static_cast<size_t>(m_stride) * static_cast<size_t>(lines))) {
    Free();
    return 0;
  }
  if (paletteSize > 0) {
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(paletteSize), PALETTEENTRY{0, 0, 0, 0});
    // The palette has 2^bits entries, all black except the last, which is white; at 8 bits entries
    // 0 to 254 are black and 255 is white.
    entries.back() = PALETTEENTRY{255, 255, 255, 0};
    SetPalette(entries.data(), paletteSize);
  }
  // Identity indices make colour-table entry i name palette entry i.
  SetIdentityIndices();
  m_colourUse = DIB_PAL_COLORS;
  return 1;
}

void CDib::SetPalette(const PALETTEENTRY* entries, int32_t count) {
  m_palette.fill(PALETTEENTRY{0, 0, 0, 0});
  // The count is clamped to 0..256, and unused entries stay black.
  m_paletteCount = entries != nullptr ? std::clamp(count, 0, 256) : 0;
  for (int32_t i = 0; i < m_paletteCount; ++i) m_palette[static_cast<size_t>(i)] = entries[i];
}

uint16_t CDib::ColourIndex(int32_t i) const {
  if (i < 0 || i >= 256) return 0;
  // In palette mode the table is read as 256 little-endian 16-bit indices in its first 512 bytes;
  // quad mode uses all 1,024.
  return ReadU16(TableBytes() + 2 * i);
}

RGBQUAD CDib::ColourQuad(int32_t i) const {
  RGBQUAD quad{0, 0, 0, 0};
  if (i >= 0 && i < 256) std::memcpy(&quad, TableBytes() + 4 * i, sizeof(quad));
  return quad;
}

void CDib::SetColourIndex(int32_t i, uint16_t index) {
  if (i < 0 || i >= 256) return;
  uint8_t* p = TableBytes() + 2 * i;
  p[0] = static_cast<uint8_t>(index & 0xFF);
  p[1] = static_cast<uint8_t>(index >> 8);
}

void CDib::SetColourQuad(int32_t i, RGBQUAD quad) {
  if (i >= 0 && i < 256) std::memcpy(TableBytes() + 4 * i, &quad, sizeof(quad));
}

uint8_t* CDib::Line(int32_t y) {
  return const_cast<uint8_t*>(static_cast<const CDib*>(this)->Line(y));
}

const uint8_t* CDib::Line(int32_t y) const {
  if (!HasPixels() || y < 0 || y >= Lines()) return nullptr;
  // y 0 is always the top line: a bottom-up image of 100 lines stores it as row 99.
  size_t row = IsTopDown() ? static_cast<size_t>(y) : static_cast<size_t>(Lines() - 1 - y);
  return m_pixels.get() + row * m_stride;
}

int32_t CDib::SetColourUse(uint32_t use) {
  if (use != DIB_RGB_COLORS && use != DIB_PAL_COLORS) return 0;
  if (use == m_colourUse) return 1;
  // The conversion copies all 256 quads, so the palette count becomes 256 whatever it was, and the
  // table becomes identity indices.
  if (use == DIB_PAL_COLORS) {
    PALETTEENTRY entries[256];
    for (int32_t i = 0; i < 256; ++i) {
      RGBQUAD q = ColourQuad(i);
      entries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    SetPalette(entries, 256);
    SetIdentityIndices();
  } else {
    // Turning indices into quads needs a palette, and an index past 255 gives black.
    if (!HasPalette()) return 0;
    RGBQUAD quads[256];
    for (int32_t i = 0; i < 256; ++i) {
      uint16_t index = ColourIndex(i);
      PALETTEENTRY e = index < 256 ? m_palette[index] : PALETTEENTRY{0, 0, 0, 0};
      quads[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    // The quads are written only after all indices are read, because both views share the same
    // bytes: quad 0 covers indices 0 and 1.
    for (int32_t i = 0; i < 256; ++i) SetColourQuad(i, quads[i]);
  }
  m_colourUse = use;
  return 1;
}

int32_t CDib::Load(IRPPictureFile& file) {
  Free();
  m_error.clear();
  // The seek must report position 0.
  if (file.Seek(0, 0) != 0) {
    Fail("the file cannot be read from its start");
    return 0;
  }
  uint8_t fileHeader[kFileHeaderBytes];
  // The 14 bytes also serve as the signature probe for PNG and JPEG.
  if (file.Read(fileHeader, kFileHeaderBytes) != kFileHeaderBytes) {
    Fail("the file is too short for a picture");
    return 0;
  }
  bool ok;
  if (fileHeader[0] == 'B' && fileHeader[1] == 'M') {
    ok = LoadBmp(file, fileHeader);
  } else if (IsPngSignature(fileHeader, kFileHeaderBytes)) {
    ok = LoadPng(file);
  } else if (IsJpegSignature(fileHeader, kFileHeaderBytes)) {
    ok = LoadJpeg(file);
  } else {
    ok = Fail("the file is no BMP, PNG or JPEG picture");
  }
  // A success still gives 0 when no pixels were made.
  return ok && HasPixels() ? 1 : 0;
}

bool CDib::LoadBmp(IRPPictureFile& file, const uint8_t* fileHeader) {
  uint8_t header[kInfoHeaderBytes];
  if (file.Read(header, kInfoHeaderBytes) != kInfoHeaderBytes) return Fail("BMP: the header is cut short");
  uint32_t headerSize = ReadU32(header);
  int32_t width = static_cast<int32_t>(ReadU32(header + 4));
  int32_t height = static_cast<int32_t>(ReadU32(header + 8));
  uint16_t planes = ReadU16(header + 12);
  uint16_t bits = ReadU16(header + 14);
  uint32_t compression = ReadU32(header + 16);
  uint32_t coloursUsed = ReadU32(header + 32);
  // The pixel offset is the file header's 32-bit value at byte 10.
  uint32_t pixelOffset = ReadU32(fileHeader + 10);

  char text[160];
  if (!ValidInfoHeaderSize(headerSize)) {
    std::snprintf(text, sizeof(text), "BMP: a header of %u bytes is not supported", headerSize);
    return Fail(text);
  }
  if (compression != BI_RGB) {
    std::snprintf(text, sizeof(text), "BMP: compression %u is not supported", compression);
    return Fail(text);
  }
  if (planes != 1 || !ValidBitCount(bits)) {
    std::snprintf(text, sizeof(text), "BMP: %u planes of %u bits are not supported", planes, bits);
    return Fail(text);
  }
  int64_t lines = height < 0 ? -static_cast<int64_t>(height) : height;
  if (!WithinPictureCaps(width, lines)) {
    std::snprintf(text, sizeof(text), "BMP: a picture of %d x %d is not supported", width, height);
    return Fail(text);
  }
  // Above 8 bits the table may still list up to 256 colours; with a count of 0 there is then no
  // table.
  uint32_t maxColours = bits <= 8 ? (1u << bits) : 256u;
  if (coloursUsed > maxColours) {
    std::snprintf(text, sizeof(text), "BMP: %u colours for %u bits per pixel", coloursUsed, bits);
    return Fail(text);
  }
  uint32_t paletteSize = coloursUsed != 0 ? coloursUsed : (bits <= 8 ? (1u << bits) : 0u);

  // The colour entries follow the whole information header.
  uint32_t tableOffset = static_cast<uint32_t>(kFileHeaderBytes) + headerSize;
  // The seek skips the fields of longer headers: with a 108-byte header the table starts at 122.
  if (file.Seek(static_cast<int32_t>(tableOffset), 0) != static_cast<int32_t>(tableOffset)) {
    return Fail("BMP: the header is cut short");
  }
  // The X resolution goes through SetHeader, which writes one value to both axes, so the Y
  // resolution is put back afterwards. biClrUsed keeps the file's count, including 0.
  SetHeader(width, height, bits, static_cast<int32_t>(ReadU32(header + 24)), coloursUsed);
  m_info.bitmap.bmiHeader.biYPelsPerMeter = static_cast<LONG>(ReadU32(header + 28));
  if (paletteSize > 0) {
    uint8_t quads[256 * 4];
    // paletteSize is at most 256, so the 1,024-byte buffer is enough.
    if (file.Read(quads, paletteSize * 4) != paletteSize * 4) return Fail("BMP: the colour table is cut short");
    PALETTEENTRY entries[256];
    for (uint32_t i = 0; i < paletteSize; ++i) {
      // BMP table entries are stored blue, green, red.
      entries[i] = PALETTEENTRY{quads[4 * i + 2], quads[4 * i + 1], quads[4 * i], 0};
    }
    SetPalette(entries, static_cast<int32_t>(paletteSize));
  }
  SetIdentityIndices();
  m_colourUse = DIB_PAL_COLORS;

  // The pixels start at the file's pixel offset when it lies past the colour
  // table; an offset of 0 means right after the table. An offset inside the
  // headers or the table is a damaged file.
  uint32_t tableEnd = tableOffset + paletteSize * 4;
  // For 8 bits with a 40-byte header the table runs from 54 to 1078, so an offset of 1078 or 0
  // reads straight on and an offset of 1000 fails.
  if (pixelOffset != 0 && pixelOffset < tableEnd) {
    std::snprintf(text, sizeof(text), "BMP: the pixel offset %u lies inside the headers", pixelOffset);
    return Fail(text);
  }
  // An offset equal to tableEnd needs no seek, because the file already stands there after the
  // table.
  if (pixelOffset > tableEnd) {
    if (pixelOffset > static_cast<uint32_t>(INT32_MAX) ||
        file.Seek(static_cast<int32_t>(pixelOffset), 0) != static_cast<int32_t>(pixelOffset)) {
      return Fail("BMP: the pixels are missing");
    }
  }
  size_t size = static_cast<size_t>(m_stride) * static_cast<size_t>(lines);
  // The size is checked against the whole file length before allocating, so the allocation never
  // exceeds what the file holds.
  if (size > file.GetLength()) return Fail("BMP: the pixels are cut short");
  if (!AllocatePixels(size)) return Fail("BMP: out of memory");
  // Rows are kept in the file's order; Line maps bottom-up rows to top-first indices.
  if (file.Read(m_pixels.get(), static_cast<uint32_t>(size)) != size) return Fail("BMP: the pixels are cut short");
  return true;
}

bool CDib::MakeTrueColour(uint32_t width, uint32_t height) {
  // A positive height makes the image bottom-up, and Line handles the order when filling.
  SetHeader(static_cast<int32_t>(width), static_cast<int32_t>(height), 24, kLoadedResolution, 0);
  return AllocatePixels(static_cast<size_t>(m_stride) * height);
}

bool CDib::LoadPng(IRPPictureFile& file) {
  std::vector<uint8_t> bytes;
  try {
    if (!ReadWholePictureFile(file, kMaxPictureFileBytes, &bytes)) return Fail("PNG: the file cannot be read");
  } catch (const std::bad_alloc&) {
    return Fail("PNG: out of memory");
  }
  CDecodedPicture picture;
  std::string error;
  if (!DecodePng(bytes.data(), bytes.size(), &picture, &error)) return Fail(error);
  // The compressed bytes are released before the pixel block is allocated.
  bytes = std::vector<uint8_t>();
  if (!MakeTrueColour(picture.width, picture.height)) return Fail("PNG: out of memory");
  SetIdentityIndices();
  m_colourUse = DIB_PAL_COLORS;
  // Pixels with alpha below 128 become white, the transparent colour.
  const uint32_t channels = picture.channels;
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* in = picture.pixels.data() + static_cast<size_t>(y) * picture.width * channels;
    uint8_t* out = Line(static_cast<int32_t>(y));
    for (uint32_t x = 0; x < picture.width; ++x, in += channels, out += 3) {
      uint8_t r, g, b;
      // One or two channels are grey, with alpha as the second; three or four are RGB, with alpha
      // as the fourth.
      if (channels <= 2) {
        r = g = b = in[0];
      } else {
        r = in[0];
        g = in[1];
        b = in[2];
      }
      if ((channels == 2 || channels == 4) && in[channels - 1] < 128) r = g = b = 255;
      // DIB pixels are stored blue, green, red.
      out[0] = b;
      out[1] = g;
      out[2] = r;
    }
  }
  return true;
}

bool CDib::LoadJpeg(IRPPictureFile& file) {
  CDecodedPicture picture;
  std::string error;
  if (!DecodeJpeg(file, &picture, &error)) return Fail(error);
  if (!MakeTrueColour(picture.width, picture.height)) return Fail("JPEG: out of memory");
  // JPEG pictures use RGB quads; the table is zeroed because it holds no colours.
  std::memset(TableBytes(), 0, 1024);
  m_colourUse = DIB_RGB_COLORS;
  const uint32_t channels = picture.channels;
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* in = picture.pixels.data() + static_cast<size_t>(y) * picture.width * channels;
    uint8_t* out = Line(static_cast<int32_t>(y));
    for (uint32_t x = 0; x < picture.width; ++x, in += channels, out += 3) {
      // Anything other than three channels is written as grey from the first channel.
      out[0] = channels == 3 ? in[2] : in[0];
      out[1] = channels == 3 ? in[1] : in[0];
      out[2] = in[0];
    }
  }
  return true;
}

void CDib::PaintToDevice(HDC dc, int32_t x, int32_t y, const RECT& rect) const {
  if (!HasPixels()) return;
  // The rectangle is clipped to the image first.
  RECT r = RectIntersection(rect, m_rect);
  if (RectIsEmpty(r)) return;
  // The source rectangle is named from the bottom line of a bottom-up image;
  // a part cut off on the left or top moves the window position with it.
  int32_t sourceY = IsTopDown() ? r.top : Lines() - r.bottom;
  // A part cut off on the left moves the window position: x 10 with rect.left -5 clips to r.left 0
  // and draws at 15.
  int64_t windowX = static_cast<int64_t>(x) + r.left - rect.left;
  int64_t windowY = static_cast<int64_t>(y) + r.top - rect.top;
  // Positions past the int range are not drawn.
  if (windowX > INT32_MAX || windowY > INT32_MAX) return;
  // The whole pixel block is passed with start scan 0 and all lines, so the source x and y alone
  // pick the pixels.
  SetDIBitsToDevice(dc, static_cast<int>(windowX), static_cast<int>(windowY), static_cast<DWORD>(r.right - r.left),
                    static_cast<DWORD>(r.bottom - r.top), r.left, sourceY, 0, static_cast<UINT>(Lines()),
                    m_pixels.get(), Info(), m_colourUse);
}

std::unique_ptr<CDib> CreateDib(int32_t width, int32_t height, int32_t bitsPerPixel) {
  auto image = std::make_unique<CDib>();
  // On failure the object and its error message are discarded and null is returned.
  if (image->Create(width, height, bitsPerPixel) == 0) return nullptr;
  return image;
}

std::unique_ptr<CDib> LoadDib(const char* name) {
  std::unique_ptr<IRPPictureFile> file = OpenPictureFile(name);
  if (!file) return nullptr;
  auto image = std::make_unique<CDib>();
  if (image->Load(*file) == 0) return nullptr;
  return image;
}

void SaveStaticColours(HDC dc) {
  // Only palette devices have static colours to save.
  if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) == 0) return;
  PALETTEENTRY* colours = StaticColours().data();
  // Entries 0 to 9 and 246 to 255; the flag is set only when both reads return all ten.
  if (GetSystemPaletteEntries(dc, 0, 10, colours) == 10 && GetSystemPaletteEntries(dc, 246, 10, colours + 10) == 10) {
    g_staticColoursSaved = true;
  }
}

HPALETTE CreateDibPalette(const CDib& image, bool animate) {
  int32_t count = image.PaletteCount();
  if (count <= 0) return nullptr;
  std::vector<PALETTEENTRY> entries(image.PaletteEntries(), image.PaletteEntries() + count);
  // Only a full 256-entry palette gets the saved static colours at both ends.
  if (count == 256 && g_staticColoursSaved) {
    for (int32_t i = 0; i < 10; ++i) {
      entries[static_cast<size_t>(i)] = StaticColours()[static_cast<size_t>(i)];
      entries[static_cast<size_t>(246 + i)] = StaticColours()[static_cast<size_t>(10 + i)];
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    BYTE flags = 0;
    // The 236 middle entries are marked PC_RESERVED when animating, else PC_NOCOLLAPSE; the static
    // entries and shorter palettes get no flags.
    if (count == 256 && i >= 10 && i <= 245) flags = animate ? PC_RESERVED : PC_NOCOLLAPSE;
    entries[static_cast<size_t>(i)].peFlags = flags;
  }
  // LOGPALETTE: version and count, then the entries.
  std::vector<uint32_t> block(1 + static_cast<size_t>(count));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  std::memcpy(reinterpret_cast<uint8_t*>(block.data()) + 4, entries.data(), entries.size() * sizeof(PALETTEENTRY));
  // Nothing here deletes the palette that is returned.
  return CreatePalette(palette);
}

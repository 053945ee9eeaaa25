/*
 * Decodes TGA files from an IZStream into a ZuvTgaImage that the caller frees with ZuvTgaFree.
 * ZuvTgaRead reads the footer from the end and then the 18-byte header from the start. It skips or
 * traces the ID field, validates the type, bit depth and colour map, and reads and reorders the
 * map. Before allocating, it checks the bytes left in the stream against the picture's size. Rows
 * are then read raw or through an RleDecoder. Every failure of ZuvTgaRead writes c_lastError
 * through Fail, while c_verbose and c_totalBytes, shared by all calls, only steer the traces.
 */
#include "ZTgaReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "ZuvLog.h"

namespace {

// Process-wide reader state.
uint32_t c_verbose = 0;
// Holds the last Fail message, cut to 255 characters. Each failure overwrites it, and a successful
// read leaves it unchanged.
char c_lastError[256] = "";
uint32_t c_totalBytes = 0;  // running byte total, for the traces only

constexpr uint32_t kHeaderSize = 18;
constexpr uint32_t kFooterSize = 28;
// A packet count holds 7 bits plus one, so a packet has at most 128 pixels; the decoder's buffer
// holds one such packet at 4 bytes a pixel.
constexpr uint32_t kMaxPacket = 128;

// A trace on the info log when verbose enough.
void Trace(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Messages longer than 511 characters are cut.
void Trace(uint32_t level, const char* format, ...) {
  if (c_verbose < level) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogInfoStream() << text;
}

// A failure: the message goes into the last-error text (and to the log,
// followed by a line end, when verbose).
void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(c_lastError, sizeof c_lastError, format, args);
  va_end(args);
  if (c_verbose) LogInfoStream() << c_lastError << "\n";
}

// Reads the offset through a zero-length seek from the current position.
int32_t Position(IZStream* stream) {
  uint32_t at = 0;
  stream->Seek(0, kZuvSeekCurrent, &at);
  return static_cast<int32_t>(at);
}

// Reads exactly n bytes; false on a short read or a failure.
bool ReadExactly(IZStream* stream, void* buffer, uint32_t n) {
  uint32_t done = 0;
  HRESULT hr = stream->Read(buffer, n, &done);
  c_totalBytes += done;
  Trace(2, "TGA: std_fread %u (total %u)\n", done, c_totalBytes);
  return SUCCEEDED(hr) && done == n;
}

// The run-length decoder of one read: a packet that runs past the end of
// a row is decoded into the state buffer, from which the next rows take
// the rest.
class RleDecoder {
 public:
  explicit RleDecoder(uint32_t bytesPerPixel) : m_bytes(bytesPerPixel) {}

  // Decodes up to `n` pixels into `row`; returns the pixels decoded (fewer
  // than n at the end of the data).
  uint32_t ReadRow(IZStream* stream, uint8_t* row, uint32_t n) {
    // Example with width 100: after 90 pixels, a 20-pixel packet does not fit, so it is decoded
    // whole into m_buffer with m_count 20. The loop then copies 10 pixels into this row, and the
    // next call copies the other 10 before it reads a new count byte.
    uint32_t filled = 0;
    while (filled < n) {
      if (m_position < m_count) {
        uint32_t take = n - filled < m_count - m_position ? n - filled : m_count - m_position;
        std::memcpy(row + filled * m_bytes, m_buffer + m_position * m_bytes, take * m_bytes);
        m_position += take;
        filled += take;
        continue;
      }
      uint8_t count = 0;
      uint32_t done = 0;
      if (FAILED(stream->Read(&count, 1, &done)) || done != 1) {
        Trace(1, "TGA: hit EOF while looking for count\n");
        return filled;
      }
      // The low 7 bits plus one give the length, and the high bit marks a run. For example, 0x00
      // is one raw pixel and 0x85 is a run of 6.
      const uint32_t k = (count & 0x7Fu) + 1;
      const bool repeat = (count & 0x80) != 0;
      Trace(3, "TGA: %s packet %u/%u\n", repeat ? "RLE" : "raw", k, n - filled);
      // A packet that fits the rest of the row is decoded straight into it. Otherwise it goes into
      // m_buffer, which the branch above then drains.
      const bool direct = k <= n - filled;
      uint8_t* target = direct ? row + filled * m_bytes : m_buffer;
      if (repeat) {
        if (!ReadExactly(stream, target, m_bytes)) {
          Trace(1, "TGA: EOF while reading %u/%u element RLE packet\n", 0u, k);
          return filled;
        }
        // A run packet stores one pixel, and these copies fill the other k - 1.
        for (uint32_t i = 1; i < k; ++i) std::memcpy(target + i * m_bytes, target, m_bytes);
      } else {
        uint32_t got = 0;
        if (FAILED(stream->Read(target, k * m_bytes, &got)) || got != k * m_bytes) {
          Trace(1, "TGA: EOF while reading %u/%u element raw packet\n", got / m_bytes, k);
          return filled;
        }
      }
      Trace(2, "TGA: rle_fread %u/%u (total %u)\n", k, n - filled, c_totalBytes);
      if (direct) {
        filled += k;
      } else {
        m_count = k;
        m_position = 0;
      }
    }
    return filled;
  }

 private:
  uint32_t m_bytes;
  uint8_t m_buffer[kMaxPacket * 4] = {};
  uint32_t m_count = 0;
  uint32_t m_position = 0;
};

// Reads a 16-bit field in little-endian byte order, low byte first.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

void ZuvTgaSetVerbose(uint32_t level) { c_verbose = level; }
uint32_t ZuvTgaGetVerbose() { return c_verbose; }
const char* ZuvTgaGetLastError() { return c_lastError; }

void ZuvTgaFree(ZuvTgaImage* image) {
  if (!image) return;
  delete[] image->colorMap;
  delete[] image->pixels;
  delete image;
}

bool ZuvTgaHasAlpha(const ZuvTgaImage* image) {
  return image && (image->format == kZuvTgaRGBA || image->format == kZuvTgaLuminanceAlpha);
}

ZuvTgaImage* ZuvTgaRead(IZStream* stream, const char* name, bool flipVertically) {
  if (!name) name = "";
  if (!stream) {
    Fail("TGA: Cannot read header from \"%s\"", name);
    return nullptr;
  }
  c_totalBytes = 0;

  // The footer only tells the two versions of the format apart.
  uint8_t footer[kFooterSize];
  // The footer is the last 28 bytes. If they cannot be read, the file is refused, although the
  // footer only feeds the trace below.
  if (FAILED(stream->Seek(-static_cast<int32_t>(kFooterSize), kZuvSeekEnd, nullptr)) ||
      !ReadExactly(stream, footer, kFooterSize)) {
    Fail("TGA: Cannot read footer from \"%s\"", name);
    return nullptr;
  }
  Trace(1, std::memcmp(footer + 8, "TRUEVISION-XFILE", 16) == 0 ? "TGA: found New TGA\n"
                                                                 : "TGA: found Original TGA\n");

  uint8_t header[kHeaderSize];
  if (FAILED(stream->Seek(0, kZuvSeekSet, nullptr)) || !ReadExactly(stream, header, kHeaderSize)) {
    Fail("TGA: Cannot read header from \"%s\"", name);
    return nullptr;
  }
  const uint32_t idLength = header[0];
  const uint32_t colorMapType = header[1];
  uint32_t imageType = header[2];
  const uint32_t mapFirst = Word(header + 3);
  const uint32_t mapLength = Word(header + 5);
  const uint32_t mapEntryBits = header[7];
  const uint32_t width = Word(header + 12);
  const uint32_t height = Word(header + 14);
  const uint32_t bits = header[16];
  const uint32_t descriptor = header[17];

  Trace(1, "TGA: idLength=%u, colorMapType=%u\n", idLength, colorMapType);
  // With tracing on, the ID field is read and logged, and a failed read only traces. With tracing
  // off, the field is skipped by a seek, and a failed seek refuses the file.
  if (idLength > 0) {
    if (c_verbose) {
      char id[256];
      if (ReadExactly(stream, id, idLength))
        Trace(1, "TGA: ID field: \"%.*s\"\n", static_cast<int>(idLength), id);
      else
        Trace(1, "TGA: Cannot read ID field in \"%s\"\n", name);
    } else if (FAILED(stream->Seek(static_cast<int32_t>(idLength), kZuvSeekCurrent, nullptr))) {
      Fail("TGA: Cannot skip ID field in \"%s\"", name);
      return nullptr;
    }
  }

  if (width == 0 || height == 0 || bits == 0) {
    Fail("TGA: width, height, or bpp is zero in \"%s\"", name);
    return nullptr;
  }

  // Descriptor bit 4 marks rows stored right to left and bit 5 rows stored top-down.
  // flipVertically inverts the latter.
  const bool rightToLeft = (descriptor & 0x10) != 0;
  bool topDown = (descriptor & 0x20) != 0;
  if (!topDown) Trace(1, "TGA: vertical reversed\n");
  if (flipVertically) topDown = !topDown;

  bool rle = false;
  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3; subtracting 8 lets one switch
  // handle both.
  if (imageType >= 9 && imageType <= 11) {
    rle = true;
    imageType -= 8;
    Trace(1, "TGA: run-length encoded\n");
  }
  uint32_t format = 0;
  uint32_t components = 0;
  switch (imageType) {
    case 1:
      format = kZuvTgaColorIndex;
      components = 1;
      break;
    case 2:
      if (bits == 32) {
        format = kZuvTgaBGRA;
        components = 4;
      } else {
        format = kZuvTgaBGR;
        components = 3;
        if (bits != 24) {
          Fail("TGA: channel sizes other than 8 bits are unimplemented");
          return nullptr;
        }
      }
      break;
    case 3:
      format = kZuvTgaLuminance;
      components = 1;
      break;
    default:
      Fail("TGA: unrecognized image type %u\n", imageType);
      return nullptr;
  }
  if ((imageType == 1 || imageType == 3) && bits != 8) {
    Fail("TGA: channel sizes other than 8 bits are unimplemented");
    return nullptr;
  }

  uint8_t* colorMap = nullptr;
  uint32_t colorMapEntries = 0;
  if (imageType != 1) {
    if (colorMapType != 0) {
      Fail("TGA: non-indexed image has invalid color map type %u\n", colorMapType);
      return nullptr;
    }
  } else {
    if (colorMapType != 1) {
      Fail("TGA: indexed image has invalid color map type %u\n", colorMapType);
      return nullptr;
    }
    if (mapLength == 0) {
      Fail("TGA: invalid color map length %u", mapLength);
      return nullptr;
    }
    if (mapEntryBits != 24) {
      Fail("TGA: channel sizes other than 8 bits are unimplemented");
      return nullptr;
    }
    // The file's entries go to [first index, first index + length); the
    // entries below the first index are black.
    colorMapEntries = mapFirst + mapLength;
    // The map is value-initialised, so entries below mapFirst stay zero. Example: first index 16
    // and length 240 give 256 entries, with the file filling 16 to 255.
    colorMap = new (std::nothrow) uint8_t[colorMapEntries * 3]();
    if (!colorMap) {
      Fail("TGA: error reading colormap (ftell == %d)\n", Position(stream));
      return nullptr;
    }
    if (!ReadExactly(stream, colorMap + mapFirst * 3, mapLength * 3)) {
      Fail("TGA: error reading colormap (ftell == %d)\n", Position(stream));
      delete[] colorMap;
      return nullptr;
    }
    // The file stores entries as blue, green, red; this swaps them in place to red, green, blue.
    for (uint32_t i = mapFirst; i < colorMapEntries; ++i) {
      uint8_t* entry = colorMap + i * 3;
      uint8_t blue = entry[0];
      entry[0] = entry[2];
      entry[2] = blue;
    }
  }

  // The pixels: first make sure the stream can hold them, so that a short
  // file with large dimensions allocates nothing.
  const uint64_t pixelBytes = uint64_t{width} * height * components;
  // This fits in 32 bits because width is at most 65535 and components at most 4. The whole
  // picture, up to about 17 GB, needs the 64-bit pixelBytes.
  const uint32_t rowBytes = width * components;
  ZStreamStats stats = {};
  const int32_t start = Position(stream);
  // Counts the bytes from the current offset to the stream's end. It is 0 if Stat fails or the
  // offset is at or past the end.
  const uint64_t left =
      SUCCEEDED(stream->Stat(&stats)) && stats.size > static_cast<uint32_t>(start)
          ? stats.size - static_cast<uint32_t>(start)
          : 0;
  // A run-length packet of 1 + components bytes gives at most 128 pixels.
  const uint64_t mostBytes = rle ? (left + components) / (components + 1) * kMaxPacket * components
                                 : left;
  if (pixelBytes > kZuvTgaMaxPixelBytes) {
    Fail("TGA: image of %u x %u pixels is too large in \"%s\"", width, height, name);
    delete[] colorMap;
    return nullptr;
  }
  // Memory is allocated only when the stream can hold the picture; otherwise pixels stays null and
  // the read fails as a short one. Example, run-length with 3 components and 100 bytes left: (100
  // + 3) / 4 = 25 packets of up to 128 pixels gives 9600 bytes. A 64 x 64 picture needs 12288
  // bytes, so it is refused.
  uint8_t* pixels = pixelBytes <= mostBytes ? new (std::nothrow) uint8_t[pixelBytes] : nullptr;
  bool complete = pixels != nullptr;
  if (pixels) {
    RleDecoder decoder(components);
    for (uint32_t row = 0; row < height && complete; ++row) {
      // With topDown set, file row 0 goes to the last buffer row; for height 4, rows 0 to 3 land
      // at 3 to 0.
      const uint32_t to = topDown ? height - 1 - row : row;
      uint8_t* line = pixels + size_t{to} * rowBytes;
      if (rle)
        complete = decoder.ReadRow(stream, line, width) == width;
      else
        complete = ReadExactly(stream, line, rowBytes);
      // Reverses pixel order within the row but keeps each pixel's bytes in order.
      if (complete && rightToLeft) {
        for (uint32_t a = 0, b = width - 1; a < b; ++a, --b)
          for (uint32_t c = 0; c < components; ++c)
            std::swap(line[a * components + c], line[b * components + c]);
      }
    }
  }
  if (!complete) {
    // A short row: the data ends before the picture does.
    Fail("TGA: error reading (ftell == %d, width=%u)\n", Position(stream), width);
    delete[] pixels;
    delete[] colorMap;
    return nullptr;
  }

  // Another byte after the pixels is only traced, and the read still succeeds.
  uint8_t extra = 0;
  uint32_t done = 0;
  if (SUCCEEDED(stream->Read(&extra, 1, &done)) && done == 1)
    Trace(1, "TGA: too much input data, ignoring extra...\n");

  auto* image = new (std::nothrow) ZuvTgaImage;
  if (!image) {
    delete[] pixels;
    delete[] colorMap;
    Fail("TGA: out of memory reading \"%s\"", name);
    return nullptr;
  }
  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  image->components = static_cast<int32_t>(components);
  image->format = format;
  image->colorMapEntries = static_cast<int32_t>(colorMapEntries);
  // The map's entries were reordered to RGB above, hence kZuvTgaRGB.
  image->colorMapFormat = colorMap ? uint32_t{kZuvTgaRGB} : 0u;
  image->colorMap = colorMap;
  image->pixels = pixels;
  return image;
}

ZuvTgaImage* ZuvTgaExpandColorMap(const ZuvTgaImage* image) {
  if (!image || !image->colorMap || !image->pixels || image->components != 1) return nullptr;
  uint32_t entryBytes = 0;
  switch (image->colorMapFormat) {
    case kZuvTgaRGB:
    case kZuvTgaBGR:
      entryBytes = 3;
      break;
    case kZuvTgaRGBA:
    case kZuvTgaABGR:
    case kZuvTgaBGRA:
      entryBytes = 4;
      break;
    default:
      return nullptr;
  }
  const size_t count = size_t(image->width) * size_t(image->height);
  // The copy carries the source's colorMap and pixels pointers. Both are replaced before return,
  // so the result owns only its new pixels and can be passed to ZuvTgaFree.
  auto* result = new (std::nothrow) ZuvTgaImage(*image);
  if (!result) return nullptr;
  result->pixels = new (std::nothrow) uint8_t[count * entryBytes]();
  result->colorMap = nullptr;
  if (!result->pixels) {
    delete result;
    return nullptr;
  }
  result->components = static_cast<int32_t>(entryBytes);
  result->format = image->colorMapFormat;
  result->colorMapEntries = 0;
  result->colorMapFormat = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t index = image->pixels[i];
    // An index at or past the map's entry count leaves the zero bytes of the value-initialised
    // allocation.
    if (index < static_cast<uint32_t>(image->colorMapEntries))
      std::memcpy(result->pixels + i * entryBytes, image->colorMap + index * entryBytes,
                  entryBytes);
  }
  return result;
}

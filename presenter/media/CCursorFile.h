// The program's own reader of cursor files (.CUR): the first image of the
// file's directory, a two-colour cursor, turned into the masks that the
// platform's CreateCursor takes.
//
// Layout (little-endian): reserved, type and image count (16 bits each);
// then 16-byte directory entries (width, height, colour count, reserved:
// 8 bits each, a width or height of 0 meaning 256; hot spot x and y: 16 bits
// each; image size and image offset: 32 bits each). At the first image's
// offset: a 40-byte bitmap header and a two-colour palette, then the
// exclusive-or mask and the AND mask, one bit per pixel, bottom row first,
// each row padded to a multiple of 4 bytes as bitmaps are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CCursorMasks {
  int32_t width = 0;
  int32_t height = 0;
  int32_t hotX = 0;
  int32_t hotY = 0;
  // Top row first, each row padded to 16 bits (CreateCursor's layout).
  std::vector<uint8_t> andMask;
  std::vector<uint8_t> xorMask;

  int32_t RowBytes() const { return ((width + 15) / 16) * 2; }
};

class CCursorFile {
 public:
  static constexpr size_t kHeaderBytes = 6;
  static constexpr size_t kEntryBytes = 16;
  static constexpr uint32_t kBitmapHeaderBytes = 40;
  static constexpr uint32_t kPaletteBytes = 8;

  enum class Result {
    Ok,
    Malformed,    // a count, offset or size that the file does not hold
    Unsupported,  // a well-formed image of another kind (colours, another header)
  };

  // Reads the first image. Every count, offset and size is checked against
  // the bytes there are.
  static Result Read(const uint8_t* data, size_t size, CCursorMasks& masks);
  static Result Read(const std::vector<uint8_t>& bytes, CCursorMasks& masks) {
    return Read(bytes.data(), bytes.size(), masks);
  }
};

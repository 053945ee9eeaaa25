/*
 * Reads the first directory entry of a cursor file and turns a plain two-colour bitmap's two masks
 * into the top-down rows that CreateCursor takes. Read checks, in order, that the header and one
 * entry are there, that the count is not zero, that the image lies inside the buffer, that its
 * header is a 40-byte, one-plane, one-bit, uncompressed one, and that the palette and both masks
 * fit. Only after every check passes does it write into masks.
 */
#include "CCursorFile.h"

#include <algorithm>

namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Copies a bottom-up mask with rows of `stride` bytes into top-down rows of
// `rowBytes` bytes.
void FlipRows(const uint8_t* mask, int32_t height, size_t stride, int32_t rowBytes, std::vector<uint8_t>& out) {
  // Bitmap rows are padded to 4 bytes and CreateCursor rows to 2, so only the shorter length is
  // copied and the rest stays zero. For width 8 the stride is 4 and rowBytes is 2, so 2 bytes are
  // copied; for width 20 both are 4.
  const size_t copy = std::min(stride, static_cast<size_t>(rowBytes));
  out.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    // Output row y comes from stored row height-1-y, because the file stores the bottom row first.
    const uint8_t* from = mask + stride * static_cast<size_t>(height - 1 - y);
    uint8_t* to = out.data() + static_cast<size_t>(rowBytes) * static_cast<size_t>(y);
    for (size_t i = 0; i < copy; ++i) to[i] = from[i];
  }
}
}  // namespace

CCursorFile::Result CCursorFile::Read(const uint8_t* data, size_t size, CCursorMasks& masks) {
  // At least 22 bytes: the 6-byte header and one 16-byte entry.
  if (data == nullptr || size < kHeaderBytes + kEntryBytes) return Result::Malformed;
  const uint16_t count = U16(data + 4);
  if (count == 0) return Result::Malformed;
  const uint8_t* entry = data + kHeaderBytes;
  // A size byte of 0 stands for 256.
  const int32_t width = entry[0] == 0 ? 256 : entry[0];
  const int32_t height = entry[1] == 0 ? 256 : entry[1];
  const int32_t hotX = U16(entry + 4);
  const int32_t hotY = U16(entry + 6);
  const uint64_t imageSize = U32(entry + 8);
  const uint64_t offset = U32(entry + 12);
  // Two comparisons keep offset + imageSize from overflowing: offset is first bounded by size,
  // then imageSize by the bytes left after it.
  if (offset > size || imageSize > size - offset) return Result::Malformed;

  const uint8_t* image = data + offset;
  if (imageSize < kBitmapHeaderBytes) return Result::Malformed;
  // Anything but a plain two-colour bitmap is left to the platform's loader.
  if (U32(image) != kBitmapHeaderBytes || U16(image + 12) != 1 || U16(image + 14) != 1 || U32(image + 16) != 0)
    return Result::Unsupported;
  // Row bytes of a 1-bit bitmap: the width rounded up to 32 bits, so width 32 gives 4 bytes and
  // width 48 gives 8.
  const size_t stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const uint64_t maskBytes = stride * static_cast<uint64_t>(height);
  // The mask height comes from the directory entry, not the bitmap header; the sum is taken in 64
  // bits.
  if (uint64_t{kBitmapHeaderBytes} + kPaletteBytes + 2 * maskBytes > imageSize) return Result::Malformed;

  const uint8_t* xorBits = image + kBitmapHeaderBytes + kPaletteBytes;
  const uint8_t* andBits = xorBits + maskBytes;
  masks.width = width;
  masks.height = height;
  // A hot spot past the cursor is moved onto its last column or row.
  masks.hotX = std::min(hotX, width - 1);
  masks.hotY = std::min(hotY, height - 1);
  // The exclusive-or mask comes first in the file, then the AND mask.
  FlipRows(xorBits, height, stride, masks.RowBytes(), masks.xorMask);
  FlipRows(andBits, height, stride, masks.RowBytes(), masks.andMask);
  return Result::Ok;
}

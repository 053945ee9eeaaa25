/*
 * Builds picture files in memory for the loader tests and reads pixels back out. MakeBmp writes
 * the BMP file header, the info header, the palette, an optional gap and the padded rows byte by
 * byte, all little-endian. MakePng and MakeJpeg hand rows to libpng and libjpeg and collect what
 * they write into a byte vector. PixelAt, SetPixel24 and Fill24 treat a CDib as 24 bits per pixel,
 * with blue, green and red bytes, and reach its lines through Line(y) counted from the top.
 */
#include "PictureTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace {

// Little-endian: the low byte goes first.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// libpng's write callback. It appends each block to the vector given as the io pointer in MakePng.
void PngWriteToVector(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
void PngFlush(png_structp) {}

}  // namespace

Bytes MakeBmp(const BmpSpec& spec) {
  // Bits per line rounded up to whole 32-bit words. For example, 3 pixels at 24 bits: (72 + 31) /
  // 32 = 3 words, or 12 bytes.
  uint32_t stride = ((static_cast<uint32_t>(spec.width) * spec.bits + 31) / 32) * 4;
  // 14 bytes of file header, then the info header, then 4 bytes per palette entry.
  uint32_t tableEnd = 14 + spec.headerSize + static_cast<uint32_t>(spec.palette.size()) * 4;
  // A non-negative pixelOffset is written as given, even if it points at the wrong place, so the
  // refusal tests can set it freely.
  uint32_t offset = spec.pixelOffset >= 0 ? static_cast<uint32_t>(spec.pixelOffset) : tableEnd + spec.gap;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  // The file size field counts the gap but ignores pixelOffset.
  Put32(b, tableEnd + spec.gap + stride * static_cast<uint32_t>(spec.height));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, spec.headerSize);
  Put32(b, static_cast<uint32_t>(spec.width));
  // A negative height marks the file as top-down.
  Put32(b, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height));
  Put16(b, 1);
  Put16(b, spec.bits);
  Put32(b, spec.compression);
  Put32(b, stride * static_cast<uint32_t>(spec.height));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, spec.coloursUsed);
  Put32(b, 0);
  // Fills the header out to headerSize with zeros. For example, a size of 124 adds 84 zero bytes
  // after the 40 written.
  b.resize(14 + spec.headerSize, 0);
  for (uint32_t c : spec.palette) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
    b.push_back(static_cast<uint8_t>(c >> 16));
    b.push_back(0);
  }
  b.resize(b.size() + spec.gap, 0xEE);
  for (int32_t i = 0; i < spec.height; ++i) {
    // A bottom-up file stores the picture's last row first.
    size_t row = spec.topDown ? static_cast<size_t>(i) : static_cast<size_t>(spec.height - 1 - i);
    // Rows beyond those given become zero lines, and every line is padded with zeros to the
    // stride.
    Bytes line = row < spec.rows.size() ? spec.rows[row] : Bytes();
    line.resize(stride, 0);
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

Bytes MakePng(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; the structures are freed and the failure becomes
  // an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("the test PNG cannot be written");
  }
  png_set_write_fn(png, &out, PngWriteToVector, PngFlush);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (uint32_t c : spec.palette) {
    // png_color takes red, green and blue, so the channels are taken out of 0x00RRGGBB from the
    // top down.
    palette.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!spec.transparency.empty()) {
    png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
  }
  png_write_info(png, info);
  // Copied because png_write_image takes row pointers that are not const.
  std::vector<Bytes> rows = spec.rows;
  std::vector<png_bytep> pointers;
  for (Bytes& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes MakeJpeg(uint32_t width, uint32_t height, int components, const Bytes& pixels, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;  // NOLINT: libjpeg's own type
  // libjpeg allocates the output buffer and sets size; the buffer is freed with free() once its
  // bytes are copied.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // jpeg_set_defaults depends on in_color_space, so the colour space has to be set before this
  // call.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The rows are packed with no padding, so scanline n starts at n * width * components.
    JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + static_cast<size_t>(cinfo.next_scanline) * width * components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// Out-of-range coordinates return a value with its top byte set, which no 0x00RRGGBB colour can
// equal. In range, the bytes are read as blue, green and red.
uint32_t PixelAt(const CDib& image, int32_t x, int32_t y) {
  const uint8_t* p = image.Line(y);
  if (p == nullptr || x < 0 || x >= image.Width()) return 0xDEADBEEF;
  p += 3 * x;
  return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

// Expects a 24-bit image and a point inside it; the bytes are written blue, green and red.
void SetPixel24(CDib& image, int32_t x, int32_t y, uint32_t rgb) {
  uint8_t* p = image.Line(y) + 3 * x;
  p[0] = static_cast<uint8_t>(rgb);
  p[1] = static_cast<uint8_t>(rgb >> 8);
  p[2] = static_cast<uint8_t>(rgb >> 16);
}

void Fill24(CDib& image, uint32_t rgb) {
  for (int32_t y = 0; y < image.Lines(); ++y) {
    for (int32_t x = 0; x < image.Width(); ++x) SetPixel24(image, x, y, rgb);
  }
}

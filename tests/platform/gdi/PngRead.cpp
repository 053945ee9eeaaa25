/*
 * Decodes a PNG file with libpng's simplified API as 8-bit RGB whatever its stored format, then
 * packs each pixel into a 0x00RRGGBB word in row order. It returns false when libpng cannot open
 * or decode the file.
 */
#include "PngRead.h"

#include <png.h>

#include <cstring>

bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  png_image image;
  // The simplified API needs a zeroed struct with only the version set before the first read call.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  // With row stride 0, rows are packed tightly, so the buffer holds width * height * 3 bytes.
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  pixels->resize(static_cast<size_t>(*width) * *height);
  for (size_t i = 0; i < pixels->size(); ++i) {
    (*pixels)[i] = (static_cast<uint32_t>(rgb[i * 3]) << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
  }
  return true;
}

// PNG pictures of window framebuffers, written with libpng.
#include <png.h>

#include <cstring>
#include <vector>

#include "GdiState.h"

// Packs each row's 0x00RRGGBB pixels into tight R, G, B bytes, dropping the top byte and any pitch
// padding; 0x00112233 becomes 0x11, 0x22, 0x33.
HRESULT ZwinWritePng(const char* path, const uint32_t* pixels, int width, int height, int pitch) {
  // A pitch below the width would make rows overlap, so it is refused along with null pointers and
  // empty sizes.
  if (!path || !pixels || width <= 0 || height <= 0 || pitch < width) return E_INVALIDARG;
  std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = pixels + static_cast<size_t>(y) * pitch;
    png_byte* out = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      out[x * 3] = static_cast<png_byte>(in[x] >> 16);
      out[x * 3 + 1] = static_cast<png_byte>(in[x] >> 8);
      out[x * 3 + 2] = static_cast<png_byte>(in[x]);
    }
  }
  png_image image;
  // The simplified interface needs every other field of the image zeroed, opaque included, before
  // writing.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The simplified interface reports libpng's errors as a result.
  int ok = png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr);
  // Releases libpng's state whether or not the write succeeded.
  png_image_free(&image);
  return ok ? S_OK : E_FAIL;
}

HRESULT ZwinCaptureWindow(HWND hwnd, const char* path) {
  ZwinFramebuffer fb;
  // Both a missing framebuffer and a null pixel pointer give E_INVALIDARG.
  if (!ZwinGetFramebuffer(hwnd, &fb) || !fb.pixels) return E_INVALIDARG;
  return ZwinWritePng(path, fb.pixels, fb.width, fb.height, fb.pitch);
}

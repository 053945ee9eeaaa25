// PNG and JPEG decoding for the presentation program's pictures, through
// libpng and libjpeg. Both libraries report errors to handlers that return
// to the decoder, so a damaged picture is a failed decode with a message,
// never the end of the program; picture sizes are capped before any pixel
// memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IRPPictureFile;

// The largest picture the program accepts: a side and a pixel count (about
// 48 MB of 24-bit pixels), and the largest picture file read whole.
constexpr uint32_t kMaxPictureSide = 16384;
constexpr uint64_t kMaxPicturePixels = 16u * 1024u * 1024u;
constexpr uint32_t kMaxPictureFileBytes = 64u * 1024u * 1024u;

// Decoded pixels, 8 bits per channel, rows from the top of the picture,
// width x channels bytes each with no padding.
struct CDecodedPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;  // 1 grey, 2 grey and alpha, 3 red green blue, 4 with alpha
  std::vector<uint8_t> pixels;
};

// 0x89 "PNG" CR LF 0x1A LF.
bool IsPngSignature(const uint8_t* bytes, size_t size);
// 0xFF 0xD8 0xFF.
bool IsJpegSignature(const uint8_t* bytes, size_t size);

// Decodes a whole PNG file held in memory. Palette pictures become red,
// green and blue, grey below 8 bits becomes 8-bit grey, transparency chunks
// become an alpha channel, 16-bit channels are cut to 8 bits, interlaced
// pictures are put together. False, with a message, for a damaged file (a
// bad chunk or checksum, data past the file's end) or one above the caps.
bool DecodePng(const uint8_t* data, size_t size, CDecodedPicture* out, std::string* error);

// Decodes a JPEG file from its start, reading it in 4,096-byte pieces. A
// file that ends early gives the lines decoded so far and grey below them
// (the library's own end-of-file handling); corrupt entropy data is decoded
// as the library can. False, with a message, for a file the library
// rejects, one without pixels, one of other than 1 or 3 colour components,
// or one above the caps.
bool DecodeJpeg(IRPPictureFile& file, CDecodedPicture* out, std::string* error);

// Reads only the header of a picture: its width and height. False, with a
// message, for a file the library rejects or a picture above the caps. The
// pixels are decoded later, by the functions above.
bool ReadPngSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::string* error);
bool ReadJpegSize(IRPPictureFile& file, uint32_t* width, uint32_t* height, std::string* error);

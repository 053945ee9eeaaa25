// Writes one mip level of an image to a stream as an uncompressed Windows
// BMP file (the screenshot format).
//
// Bits per pixel by format: R8G8B8 24; A8R8G8B8 24, or 8 with `alphaOnly`
// (its alpha bytes alone, over a grey-ramp palette); X1R5G5B5, A1R5G5B5 and
// R5G6B5 16 (their texels rewritten in the file's 5-5-5 layout, blue in the
// low bits); A8 8 (grey ramp). Rows are written bottom row first, as
// stored, each padded with zero bytes to a multiple of 4.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZImage.h"
#include "ZScnApi.h"
#include "win/types.h"

// 0 after writing. E_FAIL, nothing written, for a format it does not
// write (X8R8G8B8 among them), a level the image does not have, or a level
// whose rows do not fit the image's Data; E_INVALIDARG for a null image or
// stream. A failing write ends the file there and returns the stream's
// failure (E_FAIL for a short write).
ZSCN_API HRESULT WriteBmp(ZImage* image, IZStream* stream, bool alphaOnly, unsigned level);

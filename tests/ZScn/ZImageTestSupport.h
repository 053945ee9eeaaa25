// Helpers of the image tests: images made from texel bytes, their level-0
// texels read back, and memory streams over fixture bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "ZImage.h"
#include "ZMemoryStream.h"
#include "ZScnTestSupport.h"

// A one-level image of the format and size whose level 0 holds the bytes
// (packed rows, bottom row first).
Held<ZImage> MakeImage(ImageFormat format, uint16_t width, uint16_t height,
                       const Bytes& texels = {});
// Level 0 as packed rows (each row's texels without stride padding).
Bytes Level0(const ZImage* image);
// A memory stream holding the bytes, position 0.
ZuvPtr<IZMemoryMappedStream> StreamOver(const Bytes& bytes);
// What the stream holds.
Bytes StreamBytes(IZMemoryMappedStream* stream);

// Textures made from images: the texture format chosen for an image's
// format (a first choice and a second one for devices that refuse it) and
// the conversion of its pixels, level by level, through a system-memory
// copy into a texture of the default pool.
//
//   image format            first choice   second choice   alpha
//   R8G8B8                  A8R8G8B8       R5G6B5          255
//   A8R8G8B8                A8R8G8B8       A4R4G4B4        the image's
//   X8R8G8B8                A8R8G8B8       A4R4G4B4        255
//   X1R5G5B5, R5G6B5        A8R8G8B8       same layout     255
//   A1R5G5B5                A8R8G8B8       A1R5G5B5        0 or 255
//   A8                      A8R8G8B8       A8              the image's
//
// The 16-bit image formats keep red in the low bits; their channels are
// widened by repeating their top bits. Palette and console formats have no
// texture.
//
// Changes from the original behaviour, each for a plain fault:
// - every mip level of the image fills the level of the same number (the
//   original creates the image's levels and fills only the first), and
//   only the leading levels whose pixels the image's data holds are made;
// - the 16-bit formats get textures (the original creates a texture and
//   writes nothing into it), and an A8 image on the second choice is copied
//   (it was left unfilled);
// - the fourth byte of X8R8G8B8 is not alpha: such textures are opaque;
// - rows are read at the image's strides and offsets, checked against its
//   data first; an image whose data does not hold its first level, or of a
//   format without a conversion, gets no texture and one log line.
#pragma once

#include <cstdint>

#include "ZRenderApi.h"
#include "win/d3d8.h"

class ZImage;

// The two texture formats of an image format; false for a format that has
// no texture.
ZRENDER_API bool ZD3DGetTextureFormats(uint32_t imageFormat, D3DFORMAT* first, D3DFORMAT* second);
// Converts `count` pixels of the image format into the texture format
// (32- and 16-bit results as little-endian words); false, nothing written,
// for a pair the table does not have.
ZRENDER_API bool ZD3DConvertPixels(uint32_t imageFormat, D3DFORMAT format, const uint8_t* source,
                                   uint8_t* destination, uint32_t count);
// A texture of the image on the device, with one reference; null (and a
// log line) when the image cannot become one.
ZRENDER_API IDirect3DTexture8* ZD3DCreateImageTexture(ZImage* image, IDirect3DDevice8* device);

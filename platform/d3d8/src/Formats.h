// Texture and surface formats the layer stores: bytes per pixel, and the
// pixel conversion used to read any of them back as A8R8G8B8.
#pragma once

#include "win/d3d8types.h"

namespace zwin_d3d8 {

// Bytes per pixel of a format textures and surfaces may have; 0 for the
// others.
UINT BytesPerPixel(D3DFORMAT format);

// Row pitch of a level: whole pixels, rounded up to 4 bytes.
UINT PitchOf(D3DFORMAT format, UINT width);

// The pixel at `p` as 0xAARRGGBB (alpha 255 for formats without alpha,
// colour 0 for A8).
DWORD ReadPixelArgb(D3DFORMAT format, const BYTE* p);

// Number of levels of a full chain down to 1 x 1.
UINT FullChainLevels(UINT width, UINT height);

}  // namespace zwin_d3d8

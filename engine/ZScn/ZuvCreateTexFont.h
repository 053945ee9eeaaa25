// Texture fonts made from an image laid out as a grid of character cells:
// the character with code k is drawn from cell k, cells counted row by row
// from the top row of the image (v near 1) and left to right within a row.
#pragma once

#include <cstdint>

#include "ZScnApi.h"

class ZImage;
class ZTexFont;

// A new font (reference count 0) drawn from the image: one OpenGL texture
// map (Enable on, Blend kOglBlendBlend) holding the image, the attributes
// depth test off, lighting off, alpha test GreaterEqual 0.1 and blending
// SrcAlpha / OneMinusSrcAlpha (each marked dirty), and 256 CharCoords and
// CharSizes of which the first columns x rows describe the cells. Null
// when columns or rows is 0; a grid of more than 256 cells describes only
// its first 256.
ZSCN_API ZTexFont* ZuvCreateTexFontFromImage(ZImage* image, uint32_t columns, uint32_t rows);

// The same from the image the resource manager loads under that name; null
// when there is no resource manager or it cannot load the image.
ZSCN_API ZTexFont* ZuvCreateTexFont(const char* imageName, uint32_t columns, uint32_t rows);

// Colour values: one to four float components (laid out like the vectors of
// the same size) or one to four unsigned 8-bit components, red, green, blue,
// alpha in that order. The default constructors leave them uninitialised.
#pragma once

#include <cstdint>

#include "ZVecApi.h"

class ZTextStream;

struct ZVEC_API ZColor1f {
  float r;
  ZColor1f() = default;
  constexpr explicit ZColor1f(float r_) : r(r_) {}
};

struct ZVEC_API ZColor2f {
  float r, g;
  ZColor2f() = default;
  constexpr ZColor2f(float r_, float g_) : r(r_), g(g_) {}
};

struct ZVEC_API ZColor3f {
  float r, g, b;
  ZColor3f() = default;
  constexpr ZColor3f(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}
};

struct ZVEC_API ZColor4f {
  float r, g, b, a;
  ZColor4f() = default;
  constexpr ZColor4f(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

struct ZVEC_API ZColor1ub {
  uint8_t r;
  ZColor1ub() = default;
  constexpr explicit ZColor1ub(uint8_t r_) : r(r_) {}
};

struct ZVEC_API ZColor2ub {
  uint8_t r, g;
  ZColor2ub() = default;
  constexpr ZColor2ub(uint8_t r_, uint8_t g_) : r(r_), g(g_) {}
};

struct ZVEC_API ZColor3ub {
  uint8_t r, g, b;
  ZColor3ub() = default;
  constexpr ZColor3ub(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
};

struct ZVEC_API ZColor4ub {
  uint8_t r, g, b, a;
  ZColor4ub() = default;
  constexpr ZColor4ub(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
};

static_assert(sizeof(ZColor1f) == 4 && sizeof(ZColor2f) == 8 && sizeof(ZColor3f) == 12 && sizeof(ZColor4f) == 16);
static_assert(sizeof(ZColor1ub) == 1 && sizeof(ZColor2ub) == 2 && sizeof(ZColor3ub) == 3 && sizeof(ZColor4ub) == 4);

// Text forms. A one-component colour prints as the text stream prints its
// number (its width, precision and radix apply); the others print as the
// vector of the same size, "(r,g,b)" with "%f" or "%d" for each component.
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZColor1f &c);
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZColor2f &c);
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZColor3f &c);
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZColor4f &c);
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZColor1ub &c);
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZColor2ub &c);
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZColor3ub &c);
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZColor4ub &c);

// Two single-precision components, laid out exactly as its floats.
#pragma once

#include "ZVecApi.h"

class ZTextStream;

struct ZVEC_API ZVector2 {
  float x, y;

  ZVector2() = default;
  constexpr ZVector2(float x_, float y_) : x(x_), y(y_) {}

  ZVector2 &Set(float x_, float y_) {
    x = x_;
    y = y_;
    return *this;
  }
  operator float *() { return &x; }
  operator const float *() const { return &x; }
};

static_assert(sizeof(ZVector2) == 8);

// "(x,y)", each "%f".
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZVector2 &v);

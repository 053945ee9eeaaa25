// Four single-precision components, laid out exactly as its floats; the
// default constructor leaves them uninitialised.
#pragma once

#include <cmath>

#include "ZVecApi.h"

class ZTextStream;

struct ZVEC_API ZVector4 {
  float x, y, z, w;

  ZVector4() = default;
  constexpr ZVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  ZVector4 &Set(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
    return *this;
  }
  operator float *() { return &x; }
  operator const float *() const { return &x; }

  float Dot(const ZVector4 &v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
  float MagnitudeSquared() const { return Dot(*this); }
  float Magnitude() const { return std::sqrt(MagnitudeSquared()); }
  // Scales all four components by invSqrt of the squared length.
  ZVector4 &NormalizeApprox();
  ZVector4 &Normalize() { return *this *= 1.0f / Magnitude(); }
  ZVector4 &operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
  }
  bool IsAlmostEqual(const ZVector4 &v, float tolerance) const {
    return std::fabs(x - v.x) <= tolerance && std::fabs(y - v.y) <= tolerance && std::fabs(z - v.z) <= tolerance &&
           std::fabs(w - v.w) <= tolerance;
  }
  // Compared as floats: 0 equals -0 and NaN equals nothing.
  bool operator==(const ZVector4 &v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const ZVector4 &v) const { return !(*this == v); }
};

static_assert(sizeof(ZVector4) == 16);

// "(x,y,z,w)", each "%f".
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZVector4 &v);

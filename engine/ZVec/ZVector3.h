// The engine's three-component vector: positions, directions, scales and
// angles. A plain single-precision value laid out exactly as its three floats;
// the default constructor leaves it uninitialised.
#pragma once

#include <cmath>
#include <cstring>

#include "ZVecApi.h"

class ZTextStream;
struct ZMatrix3;
struct ZMatrix43;
struct ZMatrix4;

struct ZVEC_API ZVector3 {
  float x, y, z;

  // Octants of GetOctant: bit 0 z negative, bit 1 y negative, bit 2 x negative.
  enum Octant {
    kPosXPosYPosZ = 0,
    kPosXPosYNegZ = 1,
    kPosXNegYPosZ = 2,
    kPosXNegYNegZ = 3,
    kNegXPosYPosZ = 4,
    kNegXPosYNegZ = 5,
    kNegXNegYPosZ = 6,
    kNegXNegYNegZ = 7
  };

  static const ZVector3 Zero;
  static const ZVector3 X;
  static const ZVector3 Y;
  static const ZVector3 Z;

  ZVector3() = default;
  constexpr ZVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  ZVector3 &Set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
    return *this;
  }
  operator float *() { return &x; }
  operator const float *() const { return &x; }

  // Component-wise product.
  ZVector3 operator*(const ZVector3 &v) const { return ZVector3(x * v.x, y * v.y, z * v.z); }
  ZVector3 &operator+=(const ZVector3 &v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  ZVector3 &operator-=(const ZVector3 &v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  ZVector3 &operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // Multiplies by the reciprocal of the divisor.
  ZVector3 &operator/=(float s) { return *this *= 1.0f / s; }

  ZVector3 &Add(const ZVector3 &a, const ZVector3 &b) { return Set(a.x + b.x, a.y + b.y, a.z + b.z); }
  ZVector3 &Sub(const ZVector3 &a, const ZVector3 &b) { return Set(a.x - b.x, a.y - b.y, a.z - b.z); }
  // this = a + s b
  ZVector3 &AddScaled(const ZVector3 &a, float s, const ZVector3 &b) {
    return Set(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z);
  }

  float Dot(const ZVector3 &v) const { return x * v.x + y * v.y + z * v.z; }
  float DistanceSq(const ZVector3 &v) const {
    const float dx = x - v.x, dy = y - v.y, dz = z - v.z;
    return dx * dx + dy * dy + dz * dz;
  }
  float Distance(const ZVector3 &v) const { return std::sqrt(DistanceSq(v)); }
  float MagnitudeSquared() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(MagnitudeSquared()); }

  // this = a cross b; a or b may be this.
  ZVector3 &Cross(const ZVector3 &a, const ZVector3 &b) {
    return Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }

  // About 1/length: the table estimate and one Newton step.
  float InvMagnitude() const;
  // Scales by InvMagnitude().
  ZVector3 &NormalizeApprox();
  // Scales by 1/sqrt(squared length); the zero vector gives NaN.
  ZVector3 &Normalize();
  // Normalises exactly, or sets the vector to zero when its squared length is
  // below 1e-6.
  ZVector3 &SafeNormalize();

  // Every component within the tolerance (a difference equal to it passes).
  bool IsAlmostEqual(const ZVector3 &v, float tolerance) const {
    return std::fabs(x - v.x) <= tolerance && std::fabs(y - v.y) <= tolerance && std::fabs(z - v.z) <= tolerance;
  }
  // Bit-pattern comparison: 0 and -0 differ, identical NaNs are equal.
  bool operator==(const ZVector3 &v) const { return std::memcmp(this, &v, sizeof(ZVector3)) == 0; }
  bool operator!=(const ZVector3 &v) const { return !(*this == v); }

  Octant GetOctant() const {
    return static_cast<Octant>((z < 0.0f ? 1 : 0) + (y < 0.0f ? 2 : 0) + (x < 0.0f ? 4 : 0));
  }

  // Row-vector transforms, this = v M. v may be this.
  ZVector3 &Transform(const ZVector3 &v, const ZMatrix3 &m);
  // this = v R + t
  ZVector3 &Transform(const ZVector3 &v, const ZMatrix43 &m);
  // this = (v, 1) M, first three columns.
  ZVector3 &TransformAffine(const ZVector3 &v, const ZMatrix4 &m);
  // this = v times the upper 3x3 block of m.
  ZVector3 &TransformRotationOnly(const ZVector3 &v, const ZMatrix4 &m);
};

static_assert(sizeof(ZVector3) == 12);

inline ZVector3 operator+(const ZVector3 &a, const ZVector3 &b) { return ZVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline ZVector3 operator-(const ZVector3 &a, const ZVector3 &b) { return ZVector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline ZVector3 operator-(const ZVector3 &v) { return ZVector3(-v.x, -v.y, -v.z); }
inline ZVector3 operator*(const ZVector3 &v, float s) { return ZVector3(v.x * s, v.y * s, v.z * s); }
inline ZVector3 operator*(float s, const ZVector3 &v) { return ZVector3(v.x * s, v.y * s, v.z * s); }
inline ZVector3 operator/(const ZVector3 &v, float s) {
  const float r = 1.0f / s;
  return ZVector3(v.x * r, v.y * r, v.z * r);
}

// "(x,y,z)", each "%f".
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZVector3 &v);

// The rotation quaternion: x, y, z, w in memory (w last). The constructor from
// four floats and Set take (w, x, y, z). The default constructor leaves the
// components uninitialised.
#pragma once

#include <cmath>
#include <cstring>

#include "ZVecApi.h"
#include "ZVector3.h"

struct ZMatrix4;

struct ZVEC_API ZQuaternion {
  float x, y, z, w;

  ZQuaternion() = default;
  constexpr ZQuaternion(float w_, float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(w_) {}

  ZQuaternion &Set(float w_, float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
    return *this;
  }

  float Dot(const ZQuaternion &q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
  float MagnitudeSquared() const { return Dot(*this); }
  float Magnitude() const { return std::sqrt(MagnitudeSquared()); }
  // The squared magnitude below the tolerance.
  bool IsAlmostZero(float tolerance) const { return MagnitudeSquared() < tolerance; }
  // The summed squared component differences below the tolerance.
  bool IsAlmostEqual(const ZQuaternion &q, float tolerance) const {
    const float dx = x - q.x, dy = y - q.y, dz = z - q.z, dw = w - q.w;
    return dx * dx + dy * dy + dz * dz + dw * dw < tolerance;
  }
  // Bit-pattern comparison of the four components.
  bool operator==(const ZQuaternion &q) const { return std::memcmp(this, &q, sizeof(ZQuaternion)) == 0; }
  bool operator!=(const ZQuaternion &q) const { return !(*this == q); }

  ZQuaternion &Normalize();
  ZQuaternion &Conjugate() {
    x = -x;
    y = -y;
    z = -z;
    return *this;
  }

  ZQuaternion operator+(const ZQuaternion &q) const { return ZQuaternion(w + q.w, x + q.x, y + q.y, z + q.z); }
  ZQuaternion operator-(const ZQuaternion &q) const { return ZQuaternion(w - q.w, x - q.x, y - q.y, z - q.z); }
  ZQuaternion operator-() const { return ZQuaternion(-w, -x, -y, -z); }
  ZQuaternion operator*(float s) const { return ZQuaternion(w * s, x * s, y * s, z * s); }
  // The Hamilton product this q.
  ZQuaternion operator*(const ZQuaternion &q) const;

  // The conjugate; the inverse of a unit quaternion.
  static ZQuaternion UnitInverse(const ZQuaternion &q) { return ZQuaternion(q.w, -q.x, -q.y, -q.z); }
  static ZQuaternion Exp(const ZQuaternion &q);
  static ZQuaternion Log(const ZQuaternion &q);
  // Spherical interpolation along the shorter arc; p itself when p and q are
  // within about 0.001 of each other (or opposite).
  static ZQuaternion Slerp(float t, const ZQuaternion &p, const ZQuaternion &q);
  // The Squad control points a and b around q1.
  static void Intermediate(const ZQuaternion &q0, const ZQuaternion &q1, const ZQuaternion &q2, ZQuaternion &a,
                           ZQuaternion &b);
  static ZQuaternion Squad(float t, const ZQuaternion &p, const ZQuaternion &a, const ZQuaternion &b,
                           const ZQuaternion &q);

  // Rotation by angle about (x, y, z), which is normalised.
  ZQuaternion &SetRotation(float ax, float ay, float az, float angle);
  ZQuaternion &SetRotation(const ZVector3 &axis, float angle) { return SetRotation(axis.x, axis.y, axis.z, angle); }
  // Axis (unit length) and angle; angle 0 and axis (1, 0, 0) without rotation.
  void GetRotation(ZVector3 &axis, float &angle) const;
  // The first angle turns about z, the second about y, the third about x.
  ZQuaternion &SetEuler(float first, float second, float third);
  // The rotation as a 4x4 matrix (identity last column and translation row).
  void GetMatrix(ZMatrix4 &m) const;
  // The rotation of the upper 3x3 block of m.
  ZQuaternion &SetMatrix(const ZMatrix4 &m);
};

static_assert(sizeof(ZQuaternion) == 16);

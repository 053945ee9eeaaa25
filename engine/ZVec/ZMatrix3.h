// A 3x3 rotation and scale. Row-major; vectors are rows multiplied on the
// left (v' = v M). "Post" operations multiply on the right (applied after the
// existing transform), "Pre" operations on the left (applied before).
// Operations that build this from other matrices may be given this as an
// operand. The default constructor leaves the elements uninitialised.
#pragma once

#include <cstring>

#include "ZVecApi.h"
#include "ZVector3.h"
#include "win/types.h"

struct ZVEC_API ZMatrix3 {
  float m[3][3];

  static const ZMatrix3 Identity;

  ZMatrix3() = default;
  constexpr ZMatrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                     float m22)
      : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

  ZMatrix3 &Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);
  ZMatrix3 &Set(const ZVector3 &row0, const ZVector3 &row1, const ZVector3 &row2);

  float *operator[](int row) { return m[row]; }
  const float *operator[](int row) const { return m[row]; }
  float &operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  // Bit-pattern comparison of the nine elements.
  bool operator==(const ZMatrix3 &o) const { return std::memcmp(m, o.m, sizeof(m)) == 0; }
  bool operator!=(const ZMatrix3 &o) const { return !(*this == o); }

  ZMatrix3 &SetIdentity();
  ZMatrix3 &SetScale(float x, float y, float z);
  ZMatrix3 &SetScale(const ZVector3 &s) { return SetScale(s.x, s.y, s.z); }
  // Rotation by angle about (x, y, z); the axis is used as given (not normalised).
  ZMatrix3 &SetRotation(float x, float y, float z, float angle);
  ZMatrix3 &SetRotation(const ZVector3 &axis, float angle) { return SetRotation(axis.x, axis.y, axis.z, angle); }

  // this = a b
  ZMatrix3 &Multiply(const ZMatrix3 &a, const ZMatrix3 &b);
  ZMatrix3 &Transpose();
  ZMatrix3 &Transpose(const ZMatrix3 &a);
  ZMatrix3 &operator*=(float s);

  ZMatrix3 &PostRotateX(float angle);
  ZMatrix3 &PostRotateY(float angle);
  ZMatrix3 &PostRotateZ(float angle);
  ZMatrix3 &PreRotateX(float angle);
  ZMatrix3 &PreRotateY(float angle);
  ZMatrix3 &PreRotateZ(float angle);
  // Multiplies the three columns by x, y, z.
  ZMatrix3 &PostScale(float x, float y, float z);
  // Multiplies the three rows by x, y, z.
  ZMatrix3 &PreScale(float x, float y, float z);

  float Determinant() const;
  // this = the inverse of a (adjugate over determinant). A (near-)singular a
  // gives E_FAIL and leaves this unchanged.
  HRESULT Inverse(const ZMatrix3 &a);

  // Axis (unit length) and angle (0 to pi) of a rotation matrix.
  void GetRotation(ZVector3 &axis, float &angle) const;

  bool IsAlmostEqual(const ZMatrix3 &o, float tolerance) const;
  // Rows of unit length and pairwise orthogonal, within 1e-5.
  bool IsOrthoNorm() const;
};

static_assert(sizeof(ZMatrix3) == 36);

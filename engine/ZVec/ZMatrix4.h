// A full 4x4 matrix, for projection and the renderer. Row-major; vectors are
// rows multiplied on the left; an affine matrix has the last column
// (0, 0, 0, 1) and its translation in elements 12 to 14. Operations that build
// this from other matrices may be given this as an operand. The default
// constructor leaves the elements uninitialised.
#pragma once

#include <cstring>

#include "ZMatrix3.h"
#include "ZMatrix43.h"
#include "ZVecApi.h"
#include "ZVector3.h"
#include "win/types.h"

struct ZVEC_API ZMatrix4 {
  float m[4][4];

  static const ZMatrix4 Identity;

  ZMatrix4() = default;
  constexpr ZMatrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                     float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
      : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}
  // Widens an affine 4x3 transform with the last column (0, 0, 0, 1).
  ZMatrix4(const ZMatrix43 &a) { *this = a; }  // NOLINT: implicit on purpose
  ZMatrix4 &operator=(const ZMatrix43 &a);

  ZMatrix4 &Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                float m21, float m22, float m23, float m30, float m31, float m32, float m33);

  float *operator[](int row) { return m[row]; }
  const float *operator[](int row) const { return m[row]; }
  float &operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  // Bit-pattern comparison of the sixteen elements.
  bool operator==(const ZMatrix4 &o) const { return std::memcmp(m, o.m, sizeof(m)) == 0; }
  bool operator!=(const ZMatrix4 &o) const { return !(*this == o); }

  // The upper 3x3 block and elements 12 to 14; the other elements stay.
  void GetRotationPart(ZMatrix3 &r) const;
  void GetTranslationPart(ZVector3 &t) const { t.Set(m[3][0], m[3][1], m[3][2]); }
  ZMatrix4 &SetRotationPart(const ZMatrix3 &r);
  ZMatrix4 &SetTranslationPart(const ZVector3 &t);

  ZMatrix4 &SetIdentity();
  ZMatrix4 &SetTranslation(float x, float y, float z);
  ZMatrix4 &SetScale(float x, float y, float z);
  ZMatrix4 &SetRotation(float x, float y, float z, float angle);
  ZMatrix4 &SetRotation(const ZVector3 &axis, float angle) { return SetRotation(axis.x, axis.y, axis.z, angle); }

  // this = a b
  ZMatrix4 &Multiply(const ZMatrix4 &a, const ZMatrix4 &b);
  // this = a (widened with the last column (0, 0, 0, 1)) times b
  ZMatrix4 &Multiply(const ZMatrix43 &a, const ZMatrix4 &b);
  ZMatrix4 &Transpose(const ZMatrix4 &a);

  ZMatrix4 &PostRotateX(float angle);
  ZMatrix4 &PostRotateY(float angle);
  ZMatrix4 &PostRotateZ(float angle);
  ZMatrix4 &PreRotateX(float angle);
  ZMatrix4 &PreRotateY(float angle);
  ZMatrix4 &PreRotateZ(float angle);
  // Multiplies columns 0 to 2 of all four rows.
  ZMatrix4 &PostScale(float x, float y, float z);
  // Multiplies the first three elements of rows 0 to 2.
  ZMatrix4 &PreScale(float x, float y, float z);
  // Adds row element 3 times (x, y, z) to the first three elements of each row.
  ZMatrix4 &PostTranslate(float x, float y, float z);
  // Adds x row 0 + y row 1 + z row 2 (first three elements) to row 3.
  ZMatrix4 &PreTranslate(float x, float y, float z);

  // Inverse of an affine matrix. A matrix that is not affine within 0.001
  // logs "Non-affine matrix, no inverse!" and gives E_INVALIDARG; a
  // (near-)singular 3x3 block gives E_FAIL. On failure this is unchanged.
  HRESULT InverseAffine(const ZMatrix4 &a);
  // Inverse of any matrix: the adjugate over the determinant. |det| below
  // 0.00001 logs "No unique inverse!" and gives E_FAIL, this unchanged.
  HRESULT InverseFull(const ZMatrix4 &a);
  // this = the adjugate (transposed cofactor matrix) of a.
  ZMatrix4 &Adjoint(const ZMatrix4 &a);
  // The determinant, expanded along the first row.
  float det4x4() const;

  bool IsAlmostEqual(const ZMatrix4 &o, float tolerance) const;
};

static_assert(sizeof(ZMatrix4) == 64);

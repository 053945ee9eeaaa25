// An affine transform: a 3x3 rotation and scale part followed by a
// translation row. Vectors are rows multiplied on the left (v' = v R + t).
// Operations that build this from other matrices may be given this as an
// operand. The default constructor leaves the elements uninitialised.
#pragma once

#include "ZMatrix3.h"
#include "ZVecApi.h"
#include "ZVector3.h"
#include "win/types.h"

class ZTextStream;
struct ZMatrix4;

struct ZVEC_API ZMatrix43 {
  ZMatrix3 rotation;
  ZVector3 translation;

  static const ZMatrix43 Identity;

  ZMatrix43() = default;
  constexpr ZMatrix43(const ZMatrix3 &r, const ZVector3 &t) : rotation(r), translation(t) {}

  ZMatrix43 &Set(const ZMatrix3 &r, const ZVector3 &t) {
    rotation = r;
    translation = t;
    return *this;
  }
  ZMatrix3 &GetRotation() { return rotation; }
  const ZMatrix3 &GetRotation() const { return rotation; }
  ZVector3 &GetTranslation() { return translation; }
  const ZVector3 &GetTranslation() const { return translation; }
  ZMatrix43 &SetRotationPart(const ZMatrix3 &r) {
    rotation = r;
    return *this;
  }
  ZMatrix43 &SetTranslationPart(const ZVector3 &t) {
    translation = t;
    return *this;
  }
  ZMatrix43 &SetTranslationPart(float x, float y, float z) {
    translation.Set(x, y, z);
    return *this;
  }
  // Rows 0 to 2 are the rotation part, row 3 the translation.
  float *operator[](int row) { return row < 3 ? rotation.m[row] : &translation.x; }
  const float *operator[](int row) const { return row < 3 ? rotation.m[row] : &translation.x; }
  bool operator==(const ZMatrix43 &o) const { return rotation == o.rotation && translation == o.translation; }
  bool operator!=(const ZMatrix43 &o) const { return !(*this == o); }

  ZMatrix43 &SetIdentity();
  // The upper 3x3 block and the translation row (elements 12 to 14).
  ZMatrix43 &SetFromMatrix(const ZMatrix4 &a);
  // Each of these sets the 3x3 part as ZMatrix3 does and the translation to
  // zero (SetTranslation: identity part and the given translation).
  ZMatrix43 &SetScale(float x, float y, float z);
  ZMatrix43 &SetRotation(float x, float y, float z, float angle);
  ZMatrix43 &SetRotation(const ZVector3 &axis, float angle) { return SetRotation(axis.x, axis.y, axis.z, angle); }
  ZMatrix43 &SetTranslation(float x, float y, float z);

  // this = a b: rotation a.R b.R, translation a.t b.R + b.t.
  ZMatrix43 &Multiply(const ZMatrix43 &a, const ZMatrix43 &b);
  // Scales the columns of the rotation part and the translation.
  ZMatrix43 &PostScale(float x, float y, float z);
  // Scales the rows of the rotation part; the translation stays.
  ZMatrix43 &PreScale(float x, float y, float z);
  // Adds (x, y, z) to the translation.
  ZMatrix43 &PostTranslate(float x, float y, float z);
  // Adds x row 0 + y row 1 + z row 2 of the rotation part to the translation.
  ZMatrix43 &PreTranslate(float x, float y, float z);

  // Rotation part inverted as ZMatrix3::Inverse, translation -t times it.
  // A (near-)singular rotation part gives E_FAIL and leaves this unchanged.
  HRESULT Inverse(const ZMatrix43 &a);
  // The inverse of a transform whose rotation part is orthonormal.
  ZMatrix43 &InvertOrthoNorm();
  ZMatrix43 &InvertOrthoNorm(const ZMatrix43 &a);

  bool IsAlmostEqual(const ZMatrix43 &o, float tolerance) const;
  bool IsIdentity(float tolerance) const { return IsAlmostEqual(Identity, tolerance); }
};

static_assert(sizeof(ZMatrix43) == 48);

// The twelve elements in storage order, each after one blank and printed as
// the text stream prints floats. In HTML mode a table of four rows (the
// translation last) in the debug pages' instance-list style.
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZMatrix43 &m);

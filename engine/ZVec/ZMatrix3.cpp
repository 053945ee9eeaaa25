/*
 * Implements a row-major 3x3 matrix: setters, products, transposition, scaling and axis rotations,
 * the determinant, the inverse, and recovery of an axis and angle from a rotation. Helpers in
 * namespace zvec fill rotation rows, repair the axis signs of a half turn, and decide whether
 * Inverse may divide by the determinant. In the rotation layout, a row vector times the matrix is
 * rotated, and GetRotation reads the axis back from the antisymmetric part of that layout.
 */
#include "ZMatrix3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MatrixOps.h"

const ZMatrix3 ZMatrix3::Identity(1, 0, 0, 0, 1, 0, 0, 0, 1);

namespace zvec {

// Example: axis (0, 0, 1) and angle pi/2 give row 0 = (0, 1, 0) and row 1 = (-1, 0, 0). The axis
// is used as given, so a non-unit axis gives a matrix that is not a rotation.
void AxisAngleRows(float (&m)[3][3], float x, float y, float z, float angle) {
  const float co = std::cos(angle), si = std::sin(angle);
  const float t = 1.0f - co;
  m[0][0] = co + t * x * x;
  m[0][1] = t * x * y + si * z;
  m[0][2] = t * x * z - si * y;
  m[1][0] = t * x * y - si * z;
  m[1][1] = co + t * y * y;
  m[1][2] = t * y * z + si * x;
  m[2][0] = t * x * z + si * y;
  m[2][1] = t * y * z - si * x;
  m[2][2] = co + t * z * z;
}

namespace {
float ColumnDifferenceSq(const ZMatrix3 &m, const ZVector3 &v) {
  // m v (v as a column vector) minus v.
  const float dx = m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z - v.x;
  const float dy = m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z - v.y;
  const float dz = m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z - v.z;
  return dx * dx + dy * dy + dz * dz;
}
}  // namespace

// The diagonal yields only |x|, |y| and |z|. This tries the sign patterns (+,+,+), (+,-,+) and
// (+,-,-) until m v lies within threshold of v, and otherwise ends on (+,+,-) without testing it.
// x stays positive because v and -v name the same half-turn axis.
void FixHalfTurnSigns(const ZMatrix3 &m, ZVector3 &v, float threshold) {
  if (ColumnDifferenceSq(m, v) < threshold) {
    return;
  }
  v.y = -v.y;
  if (ColumnDifferenceSq(m, v) < threshold) {
    return;
  }
  v.z = -v.z;
  if (ColumnDifferenceSq(m, v) < threshold) {
    return;
  }
  v.y = -v.y;
}

// A relative test: |det| must exceed 1e-6 times the product of the row lengths, so scaling the
// matrix scales both sides alike. Example: the identity scaled by 1e-3 has det 1e-9 and a length
// product of 1e-9, so it passes; NaN or infinite values fail.
bool IsInvertible3(const float (&m)[3][3], float det) {
  constexpr float kRelativeTolerance = 1e-6f;
  float lengths = 1.0f;
  for (int i = 0; i < 3; ++i) {
    lengths *= std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
  }
  return std::isfinite(det) && std::isfinite(lengths) && std::fabs(det) > kRelativeTolerance * lengths;
}

}  // namespace zvec

ZMatrix3 &ZMatrix3::Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                        float m22) {
  *this = ZMatrix3(m00, m01, m02, m10, m11, m12, m20, m21, m22);
  return *this;
}

ZMatrix3 &ZMatrix3::Set(const ZVector3 &row0, const ZVector3 &row1, const ZVector3 &row2) {
  return Set(row0.x, row0.y, row0.z, row1.x, row1.y, row1.z, row2.x, row2.y, row2.z);
}

ZMatrix3 &ZMatrix3::SetIdentity() { return *this = Identity; }

ZMatrix3 &ZMatrix3::SetScale(float x, float y, float z) { return Set(x, 0, 0, 0, y, 0, 0, 0, z); }

ZMatrix3 &ZMatrix3::SetRotation(float x, float y, float z, float angle) {
  zvec::AxisAngleRows(m, x, y, z, angle);
  return *this;
}

ZMatrix3 &ZMatrix3::Multiply(const ZMatrix3 &a, const ZMatrix3 &b) {
  zvec::MultiplySquare(m, a.m, b.m);
  return *this;
}

ZMatrix3 &ZMatrix3::Transpose() {
  std::swap(m[0][1], m[1][0]);
  std::swap(m[0][2], m[2][0]);
  std::swap(m[1][2], m[2][1]);
  return *this;
}

// Copies first unless a is this, then transposes in place, so aliasing is allowed.
ZMatrix3 &ZMatrix3::Transpose(const ZMatrix3 &a) {
  if (&a != this) {
    *this = a;
  }
  return Transpose();
}

ZMatrix3 &ZMatrix3::operator*=(float s) {
  for (auto &row : m) {
    for (float &e : row) {
      e *= s;
    }
  }
  return *this;
}

ZMatrix3 &ZMatrix3::PostRotateX(float angle) {
  zvec::PostRotatePair(m, zvec::kPairX, angle);
  return *this;
}
ZMatrix3 &ZMatrix3::PostRotateY(float angle) {
  zvec::PostRotatePair(m, zvec::kPairY, angle);
  return *this;
}
ZMatrix3 &ZMatrix3::PostRotateZ(float angle) {
  zvec::PostRotatePair(m, zvec::kPairZ, angle);
  return *this;
}
ZMatrix3 &ZMatrix3::PreRotateX(float angle) {
  zvec::PreRotatePair(m, zvec::kPairX, angle);
  return *this;
}
ZMatrix3 &ZMatrix3::PreRotateY(float angle) {
  zvec::PreRotatePair(m, zvec::kPairY, angle);
  return *this;
}
ZMatrix3 &ZMatrix3::PreRotateZ(float angle) {
  zvec::PreRotatePair(m, zvec::kPairZ, angle);
  return *this;
}

ZMatrix3 &ZMatrix3::PostScale(float x, float y, float z) {
  zvec::ScaleColumns(m, x, y, z);
  return *this;
}

ZMatrix3 &ZMatrix3::PreScale(float x, float y, float z) {
  zvec::ScaleRows(m, x, y, z);
  return *this;
}

float ZMatrix3::Determinant() const {
  // Cofactor expansion along row 0; the middle term's minus sign is folded into the order of its
  // products.
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) + m[0][1] * (m[1][2] * m[2][0] - m[1][0] * m[2][2]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

HRESULT ZMatrix3::Inverse(const ZMatrix3 &a) {
  const auto &s = a.m;
  // r is the adjugate, the transposed cofactor matrix, so row 0 of s dotted with column 0 of r is
  // the determinant.
  float r[3][3] = {
      {s[1][1] * s[2][2] - s[1][2] * s[2][1], s[0][2] * s[2][1] - s[0][1] * s[2][2], s[0][1] * s[1][2] - s[0][2] * s[1][1]},
      {s[1][2] * s[2][0] - s[1][0] * s[2][2], s[0][0] * s[2][2] - s[0][2] * s[2][0], s[0][2] * s[1][0] - s[0][0] * s[1][2]},
      {s[1][0] * s[2][1] - s[1][1] * s[2][0], s[0][1] * s[2][0] - s[0][0] * s[2][1], s[0][0] * s[1][1] - s[0][1] * s[1][0]}};
  const float det = s[0][0] * r[0][0] + s[0][1] * r[1][0] + s[0][2] * r[2][0];
  if (!zvec::IsInvertible3(s, det)) {
    // On failure, this matrix is left unchanged.
    return E_FAIL;
  }
  const float inv = 1.0f / det;
  for (auto &row : r) {
    for (float &e : row) {
      e *= inv;
    }
  }
  std::memcpy(m, r, sizeof(r));
  return S_OK;
}

void ZMatrix3::GetRotation(ZVector3 &axis, float &angle) const {
  // The trace of a rotation is 1 + 2 cos(angle); c is clamped before acos because rounding can
  // push it past plus or minus 1.
  const float c = (m[0][0] + m[1][1] + m[2][2] - 1.0f) * 0.5f;
  if (c <= -1.0f) {
    angle = 3.1415927f;
  } else if (c < 1.0f) {
    angle = std::acos(c);
  } else {
    angle = 0.0f;
  }
  // In this layout the antisymmetric part equals 2 sin(angle) times the axis, so it vanishes near
  // zero and near a half turn.
  ZVector3 v(m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0]);
  const float length = v.Magnitude();
  if (length > 1e-6f) {
    axis = v * (1.0f / length);
    return;
  }
  // An angle above 1 radian separates the half turn from the near-identity case; the near-identity
  // case falls through to the X axis, since any axis fits a zero angle.
  if (angle > 1.0f) {
    // A half turn: the axis from the diagonal, its signs from m v = v.
    v.Set(std::sqrt(std::max(0.0f, (m[0][0] + 1.0f) * 0.5f)), std::sqrt(std::max(0.0f, (m[1][1] + 1.0f) * 0.5f)),
          std::sqrt(std::max(0.0f, (m[2][2] + 1.0f) * 0.5f)));
    zvec::FixHalfTurnSigns(*this, v, 1e-6f);
    axis = v;
    return;
  }
  axis = ZVector3::X;
}

bool ZMatrix3::IsAlmostEqual(const ZMatrix3 &o, float tolerance) const {
  return zvec::AllWithin(m, o.m, tolerance);
}

// The rows must have unit length and be pairwise perpendicular, each within 1e-5 on the squared
// length or on the dot product.
bool ZMatrix3::IsOrthoNorm() const {
  constexpr float kTolerance = 1e-5f;
  const ZVector3 r0(m[0][0], m[0][1], m[0][2]), r1(m[1][0], m[1][1], m[1][2]), r2(m[2][0], m[2][1], m[2][2]);
  return std::fabs(r0.MagnitudeSquared() - 1.0f) <= kTolerance && std::fabs(r1.MagnitudeSquared() - 1.0f) <= kTolerance &&
         std::fabs(r2.MagnitudeSquared() - 1.0f) <= kTolerance && std::fabs(r0.Dot(r1)) <= kTolerance &&
         std::fabs(r0.Dot(r2)) <= kTolerance && std::fabs(r1.Dot(r2)) <= kTolerance;
}

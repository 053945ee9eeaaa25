/*
 * Out-of-line ZVector3 members: the unit constants, normalisation, the row-vector transforms and
 * the text form. All three matrix types go through one template, RowTimesBlock, over the
 * upper-left 3x3 of a row array. The ZMatrix43 and ZMatrix4 affine forms then add a translation
 * row.
 */
#include "ZVector3.h"

#include <cmath>

#include "InvSqrtTable.h"
#include "ZMatrix3.h"
#include "ZMatrix4.h"
#include "ZMatrix43.h"
#include "ZTextStream.h"

const ZVector3 ZVector3::Zero(0, 0, 0);
const ZVector3 ZVector3::X(1, 0, 0);
const ZVector3 ZVector3::Y(0, 1, 0);
const ZVector3 ZVector3::Z(0, 0, 1);

float ZVector3::InvMagnitude() const { return ZVecInvSqrtOneStep(MagnitudeSquared()); }

ZVector3 &ZVector3::NormalizeApprox() { return *this *= InvMagnitude(); }

ZVector3 &ZVector3::Normalize() { return *this *= 1.0f / std::sqrt(MagnitudeSquared()); }

ZVector3 &ZVector3::SafeNormalize() {
  // Example: (0.0005,0,0) has squared length 2.5e-7, below 1e-6, so it becomes Zero rather than
  // being divided by a near-zero length.
  if (std::fabs(MagnitudeSquared()) < 1e-6f) {
    return *this = Zero;
  }
  return Normalize();
}

namespace {
// v times the upper 3x3 block of rows of Cols elements.
template <int Cols>
ZVector3 RowTimesBlock(const ZVector3 &v, const float (*m)[Cols]) {
  // Column j of the result is the dot of v with column j of the block. The new vector is built in
  // full before *this is assigned, so v may alias this.
  return ZVector3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                  v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}
}  // namespace

ZVector3 &ZVector3::Transform(const ZVector3 &v, const ZMatrix3 &m) { return *this = RowTimesBlock(v, m.m); }

ZVector3 &ZVector3::Transform(const ZVector3 &v, const ZMatrix43 &m) {
  return *this = RowTimesBlock(v, m.rotation.m) + m.translation;
}

ZVector3 &ZVector3::TransformAffine(const ZVector3 &v, const ZMatrix4 &m) {
  // Row 3 holds the translation, the term that the w of 1 in (v, 1) picks out.
  return *this = RowTimesBlock(v, m.m) + ZVector3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

ZVector3 &ZVector3::TransformRotationOnly(const ZVector3 &v, const ZMatrix4 &m) {
  return *this = RowTimesBlock(v, m.m);
}

ZTextStream &operator<<(ZTextStream &stream, const ZVector3 &v) {
  return stream.PrintF("(%f,%f,%f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

/*
 * Derives the six planes of a view volume from its eight corners, and prints or archives its seven
 * fields. GetPlanes builds the corners in view space, with the near extents at z = near, and
 * passes three corners per plane to SetFromPoints. Any plane pointer may be null to skip that
 * plane.
 */
#include "ZFrustum.h"

#include <cmath>

#include "ZTextStream.h"
#include "ZVecArchive.h"

namespace {
void MakePlane(ZPlane *plane, const ZVector3 &a, const ZVector3 &b, const ZVector3 &c) {
  if (plane != nullptr) {
    plane->SetFromPoints(a, b, c);
  }
}
}  // namespace

void ZFrustum::GetPlanes(ZPlane *leftPlane, ZPlane *rightPlane, ZPlane *bottomPlane, ZPlane *topPlane,
                         ZPlane *nearPlane, ZPlane *farPlane) const {
  const ZVector3 lbn(left, bottom, near), rbn(right, bottom, near), ltn(left, top, near), rtn(right, top, near);
  // The far corners keep x and y for an orthographic volume and widen with
  // the distance for a perspective one.
  const float s = orthographic ? 1.0f : far / near;
  const ZVector3 lbf(left * s, bottom * s, far), rbf(right * s, bottom * s, far), ltf(left * s, top * s, far),
      rtf(right * s, top * s, far);
  // Each triple's order sets the winding that SetFromPoints receives, and so which way that plane
  // faces; reordering a triple flips its plane.
  MakePlane(leftPlane, lbf, lbn, ltn);
  MakePlane(rightPlane, rbn, rbf, rtf);
  MakePlane(bottomPlane, lbf, rbf, rbn);
  MakePlane(topPlane, rtn, rtf, ltf);
  MakePlane(nearPlane, lbn, rbn, rtn);
  MakePlane(farPlane, rtf, rbf, lbf);
}

bool ZFrustum::IsSymmetric() const {
  const float horizontal = left + right;
  const float vertical = bottom + top;
  // Example: left -1.005 and right 1 sum to -0.005, which counts as symmetric.
  return std::fabs(horizontal) < 0.01f && std::fabs(vertical) < 0.01f;
}

ZTextStream &ZFrustum::Write(ZTextStream &stream) const {
  stream << "[Frustum]: ";
  for (float value : {left, right, bottom, top, near, far}) {
    stream << value << " ";
  }
  return stream << orthographic;
}

ZTextStream &operator<<(ZTextStream &stream, const ZFrustum &value) { return value.Write(stream); }

HRESULT ZFrustum::Write(IZObjectOutputStream *stream) const {
  ZVecWriteFloats(stream, {left, right, bottom, top, near, far});
  return ZVecWriteFlag(stream, orthographic);
}

HRESULT ZFrustum::Read(IZObjectInputStream *stream) {
  ZVecReadFloats(stream, {&left, &right, &bottom, &top, &near, &far});
  return ZVecReadFlag(stream, &orthographic);
}

/*
 * Builds bounding spheres from points, from other spheres or from a box, moves them through
 * matrices, and writes them as text or as four archive floats. The point fit is a two-pass
 * approximation, not the minimal sphere: a seed sphere across the widest pair of axis extremes,
 * then growth towards each point left outside. Merging an array folds each sphere into a running
 * result that starts from Empty, using the two-sphere merge. Methods that take a sphere argument
 * copy it first, so the argument may be this.
 */
#include "ZBoundSphere.h"

#include <cfloat>
#include <cmath>

#include "ZBoundBox.h"
#include "ZMatrix4.h"
#include "ZMatrix43.h"
#include "ZTextStream.h"
#include "ZVecArchive.h"

const ZBoundSphere ZBoundSphere::Zero(ZVector3(0, 0, 0), 0.0f);
const ZBoundSphere ZBoundSphere::Empty(ZVector3(0, 0, 0), -1.0f);

ZBoundSphere &ZBoundSphere::MakeFrom(const ZVector3 *points, int count) {
  if (points == nullptr || count <= 0) {
    return *this = Empty;
  }
  // 1. The extreme point of each axis, below and above.
  ZVector3 lo[3], hi[3];
  for (int axis = 0; axis < 3; ++axis) {
    lo[axis].Set(FLT_MAX, FLT_MAX, FLT_MAX);
    hi[axis].Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  }
  for (int i = 0; i < count; ++i) {
    const ZVector3 &p = points[i];
    for (int axis = 0; axis < 3; ++axis) {
      // The whole point is kept per axis, not just the coordinate, so that step 2 measures true
      // distances between the extreme points.
      if (p[axis] < lo[axis][axis]) lo[axis] = p;
      if (p[axis] > hi[axis][axis]) hi[axis] = p;
    }
  }
  // 2. The axis whose pair lies farthest apart.
  const float dx = hi[0].DistanceSq(lo[0]), dy = hi[1].DistanceSq(lo[1]), dz = hi[2].DistanceSq(lo[2]);
  int axis = 0;
  // Ties favour x, then y: z must strictly beat both, and y must strictly beat x.
  if (dz > dx && dz > dy) {
    axis = 2;
  } else if (dy > dx) {
    axis = 1;
  }
  // 3. The first sphere around that pair.
  ZVector3 c = (lo[axis] + hi[axis]) * 0.5f;
  float r = c.Distance(hi[axis]);
  float r2 = r * r;
  // 4. Grow it towards every point outside.
  for (int i = 0; i < count; ++i) {
    const ZVector3 &p = points[i];
    const float d2 = p.DistanceSq(c);
    if (d2 > r2) {
      const float d = std::sqrt(d2);
      const float newR = (r + d) * 0.5f;
      // The centre moves along the line towards p, so the new sphere touches p on one side and the
      // old sphere's far side on the other. Example: c at 0, r 1, p at 3 gives d 3, newR 2 and c =
      // (0 * 2 + 3 * 1) / 3 = 1, covering -1 to 3.
      c = (c * newR + p * (d - newR)) / d;
      r = newR;
      r2 = r * r;
    }
  }
  center = c;
  radius = r;
  return *this;
}

ZBoundSphere &ZBoundSphere::MakeFrom(const ZBoundSphere &a, const ZBoundSphere &b) {
  // Both are copied because a or b may be this, and the result fields are written before both
  // inputs have been read.
  const ZBoundSphere sa = a, sb = b;
  if (sa.IsEmpty()) {
    return *this = sb;
  }
  if (sb.IsEmpty()) {
    return *this = sa;
  }
  const ZVector3 v = sb.center - sa.center;
  const float d2 = v.MagnitudeSquared();
  const float dr = sb.radius - sa.radius;
  // When the radius gap is at least the centre distance, one sphere holds the other and the larger
  // is returned. Example: radii 1 and 3 with centres 1 apart give dr 2 and dr * dr = 4 >= 1, so
  // the result is b.
  if (dr * dr < d2) {
    // Neither contains the other.
    const float d = std::sqrt(d2);
    // The centre lies on the segment from a's centre towards b's, at (d + dr) / 2 from a's centre.
    // Example: radii 1 and 1 with centres 4 apart give the midpoint and radius 3. Centres within
    // 1e-6 keep a's centre instead of dividing by d.
    center = d <= 1e-6f ? sa.center : sa.center + v * ((dr + d) / (2.0f * d));
    radius = (d + sa.radius + sb.radius) * 0.5f;
    return *this;
  }
  return *this = dr >= 0.0f ? sb : sa;
}

ZBoundSphere &ZBoundSphere::MakeFrom(const ZBoundSphere *spheres, int count) {
  ZBoundSphere result = Empty;
  for (int i = 0; spheres != nullptr && i < count; ++i) {
    result.MakeFrom(result, spheres[i]);
  }
  return *this = result;
}

ZBoundSphere &ZBoundSphere::MakeFrom(const ZBoundBox &box) {
  if (box.IsEmpty()) {
    radius = -1.0f;
    return *this;
  }
  center = (box.min + box.max) * 0.5f;
  radius = box.min.Distance(box.max) * 0.5f;
  return *this;
}

namespace {
// The tolerance means that matrices whose rows are only slightly off unit length leave the radius
// unchanged, with no square root.
float ScaledRadius(float radius, float largestRowSq) {
  // A scale whose square is within 0.01 of 1 keeps the radius as it is.
  if (std::fabs(largestRowSq - 1.0f) < 0.01f) {
    return radius;
  }
  return radius * std::sqrt(largestRowSq);
}

// Cols lets the same code read the top-left 3x3 block of either a three-column or a four-column
// array.
template <int Cols>
float LargestRowSq(const float (*m)[Cols]) {
  float largest = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float sq = m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2];
    if (sq > largest) largest = sq;
  }
  return largest;
}
}  // namespace

ZBoundSphere &ZBoundSphere::Transform(const ZMatrix43 &m, const ZBoundSphere &s) {
  const ZBoundSphere source = s;
  center.Transform(source.center, m);
  // Only the rotation block scales the radius; the translation moves the centre alone.
  radius = ScaledRadius(source.radius, LargestRowSq(m.rotation.m));
  return *this;
}

ZBoundSphere &ZBoundSphere::TransformAffine(const ZMatrix4 &m, const ZBoundSphere &s) {
  const ZBoundSphere source = s;
  center.TransformAffine(source.center, m);
  radius = ScaledRadius(source.radius, LargestRowSq(m.m));
  return *this;
}

ZTextStream &ZBoundSphere::Write(ZTextStream &stream) const {
  if (IsEmpty()) {
    return stream << "[Sphere]: <Empty>";
  }
  return stream << "[Sphere]: " << center << " : " << radius;
}

ZTextStream &operator<<(ZTextStream &stream, const ZBoundSphere &value) { return value.Write(stream); }

HRESULT ZBoundSphere::Write(IZObjectOutputStream *stream) const {
  return ZVecWriteFloats(stream, {center.x, center.y, center.z, radius});
}

HRESULT ZBoundSphere::Read(IZObjectInputStream *stream) {
  return ZVecReadFloats(stream, {&center.x, &center.y, &center.z, &radius});
}

/*
 * Builds planes from three points and rescales them. Writes them to a text stream, or reads and
 * writes them through the object archive as four floats.
 */
#include "ZPlane.h"

#include "FastTrig.h"
#include "ZTextStream.h"
#include "ZVecArchive.h"

ZPlane &ZPlane::SetFromPoints(const ZVector3 &p1, const ZVector3 &p2, const ZVector3 &p3) {
  ZVector3 n;
  // The point order sets the normal's direction; swapping p1 and p3 flips both the normal and d.
  n.Cross(p2 - p1, p2 - p3);
  n.Normalize();
  d = -n.Dot(p3);
  normal = n;
  return *this;
}

ZPlane &ZPlane::Normalize() {
  // Scaling normal and d by one factor keeps the same point set.
  const float s = invSqrt(normal.MagnitudeSquared());
  normal *= s;
  d *= s;
  return *this;
}

ZTextStream &ZPlane::Write(ZTextStream &stream) const { return stream << "[Plane]: " << normal << "d = " << d; }

ZTextStream &operator<<(ZTextStream &stream, const ZPlane &value) { return value.Write(stream); }

HRESULT ZPlane::Write(IZObjectOutputStream *stream) const {
  return ZVecWriteFloats(stream, {normal.x, normal.y, normal.z, d});
}

HRESULT ZPlane::Read(IZObjectInputStream *stream) {
  return ZVecReadFloats(stream, {&normal.x, &normal.y, &normal.z, &d});
}

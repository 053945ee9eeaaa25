// A bounding sphere: centre and radius; a negative radius marks the empty
// sphere. The default constructor leaves it uninitialised.
#pragma once

#include "ZVecApi.h"
#include "win/types.h"
#include "ZVector3.h"

struct ZBoundBox;
class ZTextStream;
struct IZObjectInputStream;
struct IZObjectOutputStream;
struct ZMatrix43;
struct ZMatrix4;

struct ZVEC_API ZBoundSphere {
  ZVector3 center;
  float radius;

  static const ZBoundSphere Zero;   // centre 0, radius 0
  static const ZBoundSphere Empty;  // centre 0, radius -1

  ZBoundSphere() = default;
  constexpr ZBoundSphere(const ZVector3 &c, float r) : center(c), radius(r) {}

  bool IsEmpty() const { return radius < 0.0f; }

  // Fit around count points: extreme points per axis, then growth. No points
  // give the empty sphere.
  ZBoundSphere &MakeFrom(const ZVector3 *points, int count);
  // The smallest sphere around both; a or b may be this.
  ZBoundSphere &MakeFrom(const ZBoundSphere &a, const ZBoundSphere &b);
  // The spheres merged in turn; no spheres give the empty sphere.
  ZBoundSphere &MakeFrom(const ZBoundSphere *spheres, int count);
  // Centre and half diagonal of the box; an empty box gives radius -1 and
  // leaves the centre.
  ZBoundSphere &MakeFrom(const ZBoundBox &box);

  // s transformed: the centre as a point, the radius by the largest row
  // length of the 3x3 part (kept when its square is within 0.01 of 1).
  // s may be this.
  ZBoundSphere &Transform(const ZMatrix43 &m, const ZBoundSphere &s);
  ZBoundSphere &TransformAffine(const ZMatrix4 &m, const ZBoundSphere &s);

  // "[Sphere]: <Empty>", or "[Sphere]: ", the centre, " : " and the radius.
  ZTextStream &Write(ZTextStream &stream) const;

  // Archive form: centre x, y, z and radius as 32-bit floats. Each returns the result of its last
  // stream call.
  HRESULT Write(IZObjectOutputStream *stream) const;
  HRESULT Read(IZObjectInputStream *stream);
};

static_assert(sizeof(ZBoundSphere) == 16);

// The sphere's Write.
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZBoundSphere &value);

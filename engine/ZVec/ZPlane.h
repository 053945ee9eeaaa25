// A plane: the points p with normal . p + d = 0.
#pragma once

#include "ZVecApi.h"
#include "win/types.h"
#include "ZVector3.h"

class ZTextStream;
struct IZObjectInputStream;
struct IZObjectOutputStream;

struct ZVEC_API ZPlane {
  ZVector3 normal;
  float d;

  ZPlane() = default;
  constexpr ZPlane(const ZVector3 &n, float d_) : normal(n), d(d_) {}

  // normal = (p2 - p1) x (p2 - p3) made unit length, d = -(normal . p3).
  ZPlane &SetFromPoints(const ZVector3 &p1, const ZVector3 &p2, const ZVector3 &p3);
  // Scales the normal and d by invSqrt of the normal's squared length.
  ZPlane &Normalize();

  // "[Plane]: ", the normal, "d = " and d (no blank before "d").
  ZTextStream &Write(ZTextStream &stream) const;

  // Archive form: normal x, y, z and d as 32-bit floats. Each returns the result of its last
  // stream call.
  HRESULT Write(IZObjectOutputStream *stream) const;
  HRESULT Read(IZObjectInputStream *stream);
};

static_assert(sizeof(ZPlane) == 16);

// The plane's Write.
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZPlane &value);

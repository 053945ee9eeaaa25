// A ray: origin, direction and whether it is infinite (else a segment).
#pragma once

#include "ZVecApi.h"
#include "win/types.h"
#include "ZVector3.h"

class ZTextStream;
struct IZObjectInputStream;
struct IZObjectOutputStream;

struct ZVEC_API ZRay {
  ZVector3 origin;
  ZVector3 direction;
  bool infinite;

  ZRay() = default;
  constexpr ZRay(const ZVector3 &o, const ZVector3 &d, bool inf) : origin(o), direction(d), infinite(inf) {}

  // Archive form: origin x, y, z, direction x, y, z as 32-bit floats, then the
  // flag as one byte. Each returns the result of its last
  // stream call.
  HRESULT Write(IZObjectOutputStream *stream) const;
  HRESULT Read(IZObjectInputStream *stream);
};

static_assert(sizeof(bool) == 1 && sizeof(ZRay) == 28);

// "[Ray:] (ox,oy,oz) (dx,dy,dz) Infinite", or " Finite" at the end.
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZRay &ray);

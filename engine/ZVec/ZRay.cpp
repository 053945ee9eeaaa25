/*
 * Prints a ray and moves it through the archive streams: origin, then direction, then the infinite
 * flag.
 */
#include "ZRay.h"

#include "ZTextStream.h"
#include "ZVecArchive.h"

ZTextStream &operator<<(ZTextStream &stream, const ZRay &ray) {
  return stream << "[Ray:] " << ray.origin << " " << ray.direction << (ray.infinite ? " Infinite" : " Finite");
}

HRESULT ZRay::Write(IZObjectOutputStream *stream) const {
  ZVecWriteFloats(stream, {origin.x, origin.y, origin.z, direction.x, direction.y, direction.z});
  return ZVecWriteFlag(stream, infinite);
}

HRESULT ZRay::Read(IZObjectInputStream *stream) {
  // Read must keep Write's field order, or the components swap places.
  ZVecReadFloats(stream, {&origin.x, &origin.y, &origin.z, &direction.x, &direction.y, &direction.z});
  return ZVecReadFlag(stream, &infinite);
}

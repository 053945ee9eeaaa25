#include "ZRay.h"

#include "ZTextStream.h"

ZTextStream &operator<<(ZTextStream &stream, const ZRay &ray) {
  return stream << "[Ray:] " << ray.origin << " " << ray.direction << (ray.infinite ? " Infinite" : " Finite");
}

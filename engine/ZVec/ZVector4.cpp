/*
 * Out-of-line ZVector4 members: approximate normalisation through FastTrig's invSqrt, and the text
 * form.
 */
#include "ZVector4.h"

#include "FastTrig.h"
#include "ZTextStream.h"

ZVector4 &ZVector4::NormalizeApprox() { return *this *= invSqrt(MagnitudeSquared()); }

ZTextStream &operator<<(ZTextStream &stream, const ZVector4 &v) {
  return stream.PrintF("(%f,%f,%f,%f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z),
                       static_cast<double>(v.w));
}

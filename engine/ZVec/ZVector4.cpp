#include "ZVector4.h"

#include "FastTrig.h"

ZVector4 &ZVector4::NormalizeApprox() { return *this *= invSqrt(MagnitudeSquared()); }

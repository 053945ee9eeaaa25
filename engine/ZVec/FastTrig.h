// Fast approximations of the trigonometric functions and a table-driven fast
// inverse square root, for per-vertex and per-frame code that must avoid the
// runtime's square root, division and trigonometric calls.
#pragma once

#include <cstdint>

#include "ZVecApi.h"

namespace FastTrig {

// Abramowitz and Stegun polynomials. None of them checks its range.
ZVEC_API float Sin1(float x);     // |x| <= pi/2
ZVEC_API float Cos1(float x);     // |x| <= pi/2
ZVEC_API float Tan0(float x);     // |x| <= pi/4
ZVEC_API float Tan1(float x);     // |x| <= pi/4
ZVEC_API float InvTan0(float x);  // |x| <= 1
ZVEC_API float InvTan1(float x);  // |x| <= 1
ZVEC_API float InvTan2(float x);  // |x| <= 1
ZVEC_API float InvSin0(float x);  // 0 <= x <= 1
ZVEC_API float InvCos0(float x);  // 0 <= x <= 1, result 0 to pi/2

// Sine and cosine of any angle at once, the angle reduced to 65536 steps of
// the full turn.
ZVEC_API void SinCos0(float angle, float &sine, float &cosine);

}  // namespace FastTrig

// The 128-entry table behind the inverse square root estimate: the top eight
// mantissa bits (rounded) of 1/sqrt(f) for f in [0.5, 2), indexed by the
// lowest exponent bit and the top six mantissa bits of f. Null until the
// library's "InvSqrt" module has run. Other libraries read it directly with
// the estimate below, so its layout is part of the interface.
ZVEC_API extern uint8_t *g_iSqrt;

// 1/sqrt(x) for a positive, normal x: the table estimate and two Newton steps.
// Before the table exists it falls back to the exact computation.
ZVEC_API float invSqrt(float x);

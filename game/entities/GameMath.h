// Small numeric helpers of the game's entities: the runtime's random numbers
// as the game draws them, and float-to-int conversions that cannot
// overflow.
#pragma once

#include <cmath>
#include <cstdint>

#include "win/kernel.h"

// A fresh uniform value 0 ... 1 from the runtime's 15-bit generator
// (zwin_rand / 32767); every draw of the game's entities goes through it or
// through RandomBetween, so a seeded run repeats exactly.
inline float RandomUnit() { return static_cast<float>(zwin_rand()) / 32767.0f; }
// A uniform value in [a, b]: a + (b - a) x rand / 32767.
inline float RandomBetween(float a, float b) { return a + (b - a) * RandomUnit(); }

// The integer part (towards zero) of a float, held within the range of an
// int32 (NaN gives 0), so that a wild coordinate cannot make the conversion
// undefined.
inline int32_t TruncToInt(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

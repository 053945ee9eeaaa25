// Small numeric helpers of the game's entities: the runtime's random numbers
// as the game draws them, float-to-int conversions that cannot overflow, and
// the normalised aim direction of the weapons.
#pragma once

#include <cmath>
#include <cstdint>

#include "ZVector3.h"
#include "win/kernel.h"

// A fresh uniform value 0 ... 1 from the runtime's 15-bit generator
// (zwin_rand / 32767); every draw of the game's entities goes through it or
// through RandomBetween, so a seeded run repeats exactly.
inline float RandomUnit() { return static_cast<float>(zwin_rand()) / 32767.0f; }
// A uniform value in [a, b]: a + (b - a) x rand / 32767.
inline float RandomBetween(float a, float b) { return a + (b - a) * RandomUnit(); }
// A fresh value of about -1 ... +1, (rand - 16383) x 0.00006103888: the unit
// of the random spreads of particles, wobbles and drifts (a spread s gives
// v + s x RandomSpreadUnit()).
inline float RandomSpreadUnit() {
  return static_cast<float>(zwin_rand() - 16383) * 0.00006103888f;
}

// The integer part (towards zero) of a float, held within the range of an
// int32 (NaN gives 0), so that a wild coordinate cannot make the conversion
// undefined.
inline int32_t TruncToInt(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// An aim direction scaled to unit length in x and y, z 0, as the weapons and
// the power bar use it. A direction without length (no aiming markers, or
// both at one point) is taken as straight up, (0, 1, 0), so that no NaN
// reaches a missile or a bar.
inline ZVector3 NormalisedAim(const ZVector3& direction) {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (!(length > 0.0f) || !std::isfinite(length)) return ZVector3(0.0f, 1.0f, 0.0f);
  return ZVector3(direction.x / length, direction.y / length, 0.0f);
}

// Library-internal: the inverse square root table's life cycle and the
// one-step estimate that the vector operations share.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "FastTrig.h"

// Allocates and fills g_iSqrt (the "InvSqrt" module's init); returns 0.
int32_t ZVecInitInvSqrtTable();
// Frees the table and sets g_iSqrt back to null; returns 0.
int32_t ZVecCleanupInvSqrtTable();

// The table estimate of 1/sqrt(x): the halved, negated exponent from the bits
// of x and the mantissa from the table.
inline float ZVecInvSqrtEstimate(float x, const uint8_t *table) {
  const uint32_t b = std::bit_cast<uint32_t>(x);
  const uint32_t exponent = (0x5F000000u - (((b >> 23) & 0xFFu) << 22)) & 0xFF800000u;
  const uint32_t mantissa = static_cast<uint32_t>(table[(b >> 17) & 0x7Fu]) << 15;
  return std::bit_cast<float>(exponent | mantissa);
}

// Approximate 1/sqrt(m) with one Newton step, as the vector normalisations use
// it; exact when the table does not exist yet.
inline float ZVecInvSqrtOneStep(float m) {
  const uint8_t *table = g_iSqrt;
  if (table == nullptr) {
    return 1.0f / std::sqrt(m);
  }
  float y = ZVecInvSqrtEstimate(m, table);
  y = y * (3.0f - y * (y * m)) * 0.5f;
  return y;
}

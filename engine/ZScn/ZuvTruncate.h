// Float to integer conversion with the processor's truncating semantics,
// without undefined behaviour: toward zero, and NaN or a value outside the
// 32-bit range gives the "integer indefinite" value INT32_MIN. Callers that
// keep only the low 8 or 16 bits of the result get what the original
// conversion instruction gave.
#pragma once

#include <cstdint>

inline int32_t ZuvTruncateToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

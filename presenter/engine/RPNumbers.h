// Arithmetic on numbers that scripts give (positions, sizes, counts, times,
// volumes). Such a number may be anything a 32-bit field holds, so a sum or
// a difference of two of them is kept inside the 32-bit range: it stops at
// the largest or smallest value instead of wrapping round to the other end.
// Where the result fits, it is the plain result.
#pragma once

#include <cstdint>
#include <limits>

inline int32_t ClampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

inline int32_t SaturatingAdd(int32_t a, int32_t b) { return ClampToInt32(int64_t{a} + b); }
inline int32_t SaturatingSub(int32_t a, int32_t b) { return ClampToInt32(int64_t{a} - b); }
inline int32_t SaturatingMul(int32_t a, int32_t b) { return ClampToInt32(int64_t{a} * b); }

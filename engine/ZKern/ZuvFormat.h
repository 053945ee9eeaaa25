// Library-internal: bounded printf-style formatting.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Formats into the buffer (size > 0) and returns the length written, cut
// to the buffer; 0 on a formatting error.
inline size_t ZuvVFormat(char* buffer, size_t size, const char* format, va_list args) {
  int n = std::vsnprintf(buffer, size, format, args);
  if (n < 0) {
    buffer[0] = 0;
    return 0;
  }
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

// Writing the game's own file formats in tests: little-endian 32-bit fields
// appended to a string of bytes.
#pragma once

#include <cstdint>
#include <string>

#include "ZuvLittleEndian.h"

inline void AppendInt32LE(std::string& bytes, int32_t value) {
  uint8_t le[4];
  ZuvStoreLE(le, value);
  bytes.append(reinterpret_cast<char*>(le), 4);
}

// Small conversions the sound library shares: float to integer without
// undefined behaviour, the clamp of linear volumes and the text forms handed
// to and taken from the platform's 16-bit interfaces.
#pragma once

#include <cstdint>
#include <string>

#include "ZString.h"

// Truncates toward zero like a cast, but saturates at the 32-bit limits and
// gives 0 for NaN, so that a wild value from a file or a caller can never be
// undefined behaviour.
int32_t ZuvAudioTrunc(double value);

// The value clamped to 0.0..1.0; NaN gives 0.0.
float ZuvAudioClampUnit(float value);

// 8-bit text widened for the platform: UTF-8 when the bytes are valid UTF-8,
// otherwise each byte as one character (ISO 8859-1).
std::u16string ZuvAudioWiden(const char* text);

// 16-bit text from the platform as UTF-8.
ZString ZuvAudioNarrow(const char16_t* text, size_t maxUnits);

// Reads a 32-bit little-endian value.
inline uint32_t ZuvAudioLoad32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

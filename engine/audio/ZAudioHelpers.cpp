/*
 * Numeric guards and text conversions for the sound library: truncation that saturates, clamping
 * to the unit range, UTF-8 to UTF-16 widening with a byte-per-character fallback, and UTF-16 to
 * UTF-8 narrowing. Widening relies on a local decoder that rejects malformed sequences.
 */
#include "ZAudioHelpers.h"

#include <cmath>

int32_t ZuvAudioTrunc(double value) {
  if (std::isnan(value)) return 0;
  // The limits are checked before the cast, which is undefined out of range: 3e9 gives INT32_MAX,
  // -1e12 gives INT32_MIN, -2.7 gives -2.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float ZuvAudioClampUnit(float value) {
  if (!(value > 0.0f)) return 0.0f;  // also NaN
  return value > 1.0f ? 1.0f : value;
}

namespace {

// The code point of the UTF-8 sequence at `p`, advancing `p`; -1 when the
// bytes there are not a valid sequence.
int32_t DecodeUtf8(const unsigned char*& p) {
  const unsigned char lead = *p;
  int length = 0;
  int32_t code = 0;
  if (lead < 0x80) {
    ++p;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    // A zero terminator fails this test, so a sequence cut off at the string's end is rejected
    // without reading past it.
    if ((p[i] & 0xC0) != 0x80) return -1;
    code = (code << 6) | (p[i] & 0x3F);
  }
  // Each length has a smallest code point, so overlong forms fail; C0 80 decodes to 0, below the
  // two-byte minimum 0x80.
  static const int32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return -1;
  p += length;
  return code;
}

}  // namespace

std::u16string ZuvAudioWiden(const char* text) {
  std::u16string out;
  if (!text) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  bool valid = true;
  while (*p) {
    int32_t code = DecodeUtf8(p);
    if (code < 0) {
      valid = false;
      break;
    }
    // U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D and 0xDC00 + 0x200.
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  if (valid) return out;
  // One bad sequence discards the partial result, and the whole text is widened byte by byte.
  out.clear();
  for (p = reinterpret_cast<const unsigned char*>(text); *p; ++p) out += static_cast<char16_t>(*p);
  return out;
}

ZString ZuvAudioNarrow(const char16_t* text, size_t maxUnits) {
  std::string out;
  for (size_t i = 0; text && i < maxUnits && text[i]; ++i) {
    uint32_t code = text[i];
    // A high surrogate pairs only with a following low surrogate inside maxUnits; a lone surrogate
    // becomes '?'.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < maxUnits && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = '?';
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return ZString(out.c_str());
}

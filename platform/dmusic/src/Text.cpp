/*
 * Converts text between UTF-16 WCHAR strings and UTF-8 std::string, and copies UTF-16 into
 * fixed-size terminated arrays. Malformed input in either direction becomes U+FFFD instead of
 * failing. Utf8FromUtf16 joins surrogate pairs into code points and hands each one to AppendUtf8.
 * Utf16FromUtf8 decodes and checks each UTF-8 sequence, then splits code points above U+FFFF back
 * into surrogate pairs.
 */
#include "Text.h"

#include <algorithm>

namespace zwin::dmusic {
namespace {

// Chooses 1 to 4 bytes by range. For example, U+00E9 is below 0x800, so it becomes 0xC3 0xA9.
// Callers pass values no greater than 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string Utf8FromUtf16(const WCHAR* text, size_t limit) {
  std::string out;
  if (!text) return out;
  // Stops at the first zero unit or after `limit` units, whichever comes first.
  for (size_t i = 0; i < limit && text[i]; ++i) {
    char32_t c = text[i];
    // A pair is joined only when its low half lies inside the limit. For example, 0xD83D 0xDE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < limit && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf16FromUtf8(const std::string& text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Counts the continuation bytes from the lead byte's high bits. A stray continuation byte, or
    // a byte of 0xF8 or above, gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // For multi-byte forms, the last continuation byte must lie inside the string. A single-byte
    // form always passes.
    bool ok = extra >= 0 && i + extra < text.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid too.
    static const char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // Indexing kMinimum is reached only when ok, so `extra` is 0 to 3 here. For example, C0 80
    // decodes to 0, which is below 0x80, so it is rejected as overlong.
    if (ok && (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out += static_cast<char16_t>(kReplacement);
      // Only the lead byte is consumed, so a following byte is tried again as a new lead. For
      // example, E2 41 gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    // For example, U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += extra + 1;
  }
  return out;
}

void CopyName(const std::u16string& from, WCHAR* to, size_t capacity) {
  if (!to || capacity == 0) return;
  // One unit is always left for the terminator.
  size_t n = std::min(from.size(), capacity - 1);
  // Do not cut a surrogate pair in half.
  if (n > 0 && n < from.size() && from[n - 1] >= 0xD800 && from[n - 1] <= 0xDBFF) --n;
  from.copy(to, n);
  to[n] = 0;
}

}  // namespace zwin::dmusic

/*
 * Provides heap wrappers that never request zero bytes, null-tolerant C string helpers, ASCII-only
 * case folding and ordering, a saturating decimal reader, and Windows-1252 to UTF-8 conversion.
 * The null-tolerant comparisons share one template that takes the folding step as a parameter.
 * CompareNoCase orders texts of unequal length by their shared prefix first and then by length.
 */
#include "RPStrings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "RPNumbers.h"

// A zero-byte request becomes one byte, so a successful call for zero bytes still returns a
// distinct block that MemFree can release.
void* MemAlloc(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

int32_t MemFree(void* block) {
  if (block == nullptr) return 0;
  std::free(block);
  return 1;
}

void* MemRealloc(void* block, size_t bytes) {
  if (block == nullptr) return nullptr;
  return std::realloc(block, bytes == 0 ? 1 : bytes);
}

int32_t StrLength(const char* text) {
  return text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text));
}

char* StrDup(const char* text) {
  if (text == nullptr) return nullptr;
  // The count includes the terminating zero, so the copy is terminated as well.
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(MemAlloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

namespace {
int32_t Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

template <class Fold>
int32_t CompareNullable(const char* a, const char* b, Fold fold) {
  if (a == nullptr && b == nullptr) return 0;
  // If exactly one side is null the result is 1, whichever side that is.
  if (a == nullptr || b == nullptr) return 1;
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(fold(*a));
    unsigned char cb = static_cast<unsigned char>(fold(*b));
    if (ca != cb) return Sign(static_cast<int>(ca) - static_cast<int>(cb));
    // The bytes matched, so a zero here means both texts ended together.
    if (ca == 0) return 0;
  }
}
}  // namespace

int32_t StrCompare(const char* a, const char* b) {
  return CompareNullable(a, b, [](char c) { return c; });
}

int32_t StrCompareNoCase(const char* a, const char* b) {
  return CompareNullable(a, b, AsciiToLower);
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiToLower(c);
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiToUpper(c);
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(AsciiToLower(a[i]));
    unsigned char cb = static_cast<unsigned char>(AsciiToLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one text is a prefix of the other, the shorter one sorts first: "ab" against "ABC" gives
  // -1.
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The size check comes first, so texts of different lengths are never scanned.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

namespace {
// Code points of the bytes 0x80 to 0x9F; 0 marks the five undefined bytes.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // For example, byte 0xE9 stays code point 0xE9, which becomes 0xC0|(0xE9>>6)=0xC3 followed by
    // 0x80|(0xE9&0x3F)=0xA9. The largest code point produced here is 0xFFFD, so no four-byte form
    // is needed.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto b = static_cast<unsigned char>(ch);
    uint32_t cp = b;
    // Only bytes 0x80 to 0x9F go through the table; every other byte already has the same value as
    // its code point.
    if (b >= 0x80 && b < 0xA0) cp = kCp1252High[b - 0x80] != 0 ? kCp1252High[b - 0x80] : 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

int32_t ReadDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // The sign is read at the first non-blank character; a sign after the blanks but before any
  // digits is the only one honoured.
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Past the 32-bit range the number stops at the largest (or smallest)
  // value; more digits do not make it wrap.
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
  return ClampToInt32(negative ? -value : value);
}

// Class ids and interface ids written as text in the source, turned into
// GUIDs at compile time: ZuvGuid("4AE091C0-E06B-4A65-80DD-E052ED014842"),
// with or without the braces. A malformed id does not compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace zuv_guid_detail {

consteval uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
  throw "bad hex digit in a GUID";  // not a constant expression: a compile error
}

consteval uint32_t Hex(const char* s, size_t pos, size_t digits) {
  uint32_t v = 0;
  for (size_t i = 0; i < digits; ++i) v = (v << 4) | HexDigit(s[pos + i]);
  return v;
}

}  // namespace zuv_guid_detail

template <size_t N>
consteval GUID ZuvGuid(const char (&text)[N]) {
  using namespace zuv_guid_detail;
  // 36 characters, or 38 with braces, plus the terminator.
  static_assert(N == 37 || N == 39, "a GUID is written as 8-4-4-4-12 hex digits");
  const char* s = text + (N == 39 ? 1 : 0);
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "bad GUID layout";
  GUID g{};
  g.Data1 = Hex(s, 0, 8);
  g.Data2 = static_cast<uint16_t>(Hex(s, 9, 4));
  g.Data3 = static_cast<uint16_t>(Hex(s, 14, 4));
  g.Data4[0] = static_cast<uint8_t>(Hex(s, 19, 2));
  g.Data4[1] = static_cast<uint8_t>(Hex(s, 21, 2));
  for (size_t i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<uint8_t>(Hex(s, 24 + 2 * i, 2));
  return g;
}

// Orders class ids by their 16 bytes in memory order, as unsigned bytes.
struct ZuvGuidLess {
  bool operator()(const GUID& a, const GUID& b) const {
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
  }
};

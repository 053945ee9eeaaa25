// Fixed-width integers, floats and class ids as little-endian bytes, for
// file formats that are written and read field by field.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "win/types.h"

template <class T>
inline void ZuvStoreLE(uint8_t* out, T value) {
  static_assert(std::is_arithmetic_v<T>);
  using U = std::conditional_t<sizeof(T) == 1, uint8_t,
            std::conditional_t<sizeof(T) == 2, uint16_t,
            std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
  U bits = std::bit_cast<U>(value);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &bits, sizeof bits);  // one store, not one per byte
  } else {
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
  }
}

template <class T>
inline T ZuvLoadLE(const uint8_t* in) {
  static_assert(std::is_arithmetic_v<T>);
  using U = std::conditional_t<sizeof(T) == 1, uint8_t,
            std::conditional_t<sizeof(T) == 2, uint16_t,
            std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
  U bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, in, sizeof bits);  // one load, not one per byte
  } else {
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
  }
  return std::bit_cast<T>(bits);
}

// A class id in its in-memory byte order: 32-bit, 16-bit, 16-bit, 8 bytes.
inline void ZuvStoreGuidLE(uint8_t* out, const GUID& id) {
  ZuvStoreLE(out, id.Data1);
  ZuvStoreLE(out + 4, id.Data2);
  ZuvStoreLE(out + 6, id.Data3);
  std::memcpy(out + 8, id.Data4, 8);
}

inline GUID ZuvLoadGuidLE(const uint8_t* in) {
  GUID id{};
  id.Data1 = ZuvLoadLE<uint32_t>(in);
  id.Data2 = ZuvLoadLE<uint16_t>(in + 4);
  id.Data3 = ZuvLoadLE<uint16_t>(in + 6);
  std::memcpy(id.Data4, in + 8, 8);
  return id;
}

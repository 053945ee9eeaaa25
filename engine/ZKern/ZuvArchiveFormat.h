// The layout of an object archive (".zuv"), shared by its writer and reader.
//
//   header, 64 bytes:  "MOIK", version 0x01000000, 16 reserved bytes,
//                      type count T (24), object count N (28), root index (32),
//                      28 reserved bytes
//   T type entries, 64 bytes each: "TYPE", class version, instance count,
//                      0, class id (16), class name (32, zero-terminated)
//   schema block:      "SCHM", 0, payload length L, 0, then L bytes
//   string table:      "STRS", count S, data size D, S offsets, D bytes of
//                      zero-terminated texts
//   objects 1 to N, back to back.
#pragma once

#include <cstdint>

namespace zuv_archive {

inline constexpr uint8_t kMagic[4] = {'M', 'O', 'I', 'K'};
inline constexpr uint32_t kVersion = 0x01000000;
inline constexpr uint8_t kTypeTag[4] = {'T', 'Y', 'P', 'E'};
inline constexpr uint8_t kSchemaTag[4] = {'S', 'C', 'H', 'M'};
inline constexpr uint8_t kStringsTag[4] = {'S', 'T', 'R', 'S'};

inline constexpr uint32_t kHeaderSize = 64;
inline constexpr uint32_t kHeaderTypeCount = 24;
inline constexpr uint32_t kHeaderObjectCount = 28;
inline constexpr uint32_t kHeaderRoot = 32;

inline constexpr uint32_t kTypeEntrySize = 64;
inline constexpr uint32_t kTypeVersion = 4;
inline constexpr uint32_t kTypeCount = 8;
inline constexpr uint32_t kTypeClsid = 16;
inline constexpr uint32_t kTypeName = 32;
inline constexpr uint32_t kTypeNameSize = 32;

inline constexpr uint32_t kSchemaSize = 16;
inline constexpr uint32_t kSchemaLength = 8;
inline constexpr uint32_t kStringsHeadSize = 12;

// A count takes at most five bytes (32 bits, 7 a byte).
inline constexpr uint32_t kMaxCountBytes = 5;

}  // namespace zuv_archive

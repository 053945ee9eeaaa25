// Object archives written byte by byte on the format's own terms, for tests
// that check what the writer produces or feed the reader files of their
// own making (damaged ones included).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "win/types.h"

using Bytes = std::vector<uint8_t>;

inline void PutU8(Bytes& out, uint8_t value) { out.push_back(value); }
inline void PutU16(Bytes& out, uint16_t value) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
inline void PutPadded(Bytes& out, const std::string& text, size_t size) {
  Bytes field(text.begin(), text.end());
  field.resize(size, 0);
  out.insert(out.end(), field.begin(), field.end());
}
inline void PutGuid(Bytes& out, const GUID& id) {
  PutU32(out, id.Data1);
  PutU16(out, id.Data2);
  PutU16(out, id.Data3);
  out.insert(out.end(), id.Data4, id.Data4 + 8);
}
// A variable-length count: 7 bits a byte, low group first.
inline void PutCount(Bytes& out, uint32_t value) {
  do {
    uint8_t low = value & 0x7F;
    value >>= 7;
    out.push_back(value ? (low | 0x80) : low);
  } while (value);
}
inline uint32_t U32At(const Bytes& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
inline void SetU32At(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

struct ArchiveType {
  GUID clsid;
  std::string name;
  uint32_t count;
};

// An archive image: header, type table, schema block, string table (texts
// stored in the order given, back to back), payload.
struct ArchiveImage {
  std::vector<ArchiveType> types;
  uint32_t objectCount = 0;  // 0: the sum of the instance counts
  uint32_t root = 1;
  Bytes schema;
  std::vector<std::string> strings = {""};
  Bytes payload;

  // Offsets of the parts in the built image.
  static constexpr size_t kTypeCountAt = 24;
  static constexpr size_t kObjectCountAt = 28;
  static constexpr size_t kRootAt = 32;
  size_t SchemaAt() const { return 64 + 64 * types.size(); }
  size_t StringsAt() const { return SchemaAt() + 16 + schema.size(); }
  size_t PayloadAt() const {
    size_t data = 0;
    for (const std::string& text : strings) data += text.size() + 1;
    return StringsAt() + 12 + 4 * strings.size() + data;
  }

  Bytes Build() const {
    Bytes out;
    PutText(out, "MOIK");
    PutU32(out, 0x01000000);
    out.resize(out.size() + 16, 0);
    uint32_t count = objectCount;
    if (count == 0)
      for (const ArchiveType& type : types) count += type.count;
    PutU32(out, static_cast<uint32_t>(types.size()));
    PutU32(out, count);
    PutU32(out, root);
    out.resize(64, 0);
    for (const ArchiveType& type : types) {
      PutText(out, "TYPE");
      PutU32(out, 1);
      PutU32(out, type.count);
      PutU32(out, 0);
      PutGuid(out, type.clsid);
      PutPadded(out, type.name, 32);
    }
    PutText(out, "SCHM");
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(schema.size()));
    PutU32(out, 0);
    out.insert(out.end(), schema.begin(), schema.end());
    Bytes data;
    std::vector<uint32_t> offsets;
    for (const std::string& text : strings) {
      offsets.push_back(static_cast<uint32_t>(data.size()));
      PutText(data, text);
      data.push_back(0);
    }
    PutText(out, "STRS");
    PutU32(out, static_cast<uint32_t>(strings.size()));
    PutU32(out, static_cast<uint32_t>(data.size()));
    for (uint32_t offset : offsets) PutU32(out, offset);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
  }
};

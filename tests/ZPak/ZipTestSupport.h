// Zip files made by the tests: entries deflated with zlib (or stored) and
// headers written by hand, with fields that a test may override to make a
// damaged file.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "IZStream.h"
#include "ZMemoryStream.h"
#include "ZuvPtr.h"

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& out, uint32_t value) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Raw deflate data (no zlib header), as zip entries hold it.
inline std::string Deflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

struct ZipEntry {
  ZipEntry(std::string n, std::string d, uint16_t m = 8)
      : name(std::move(n)), data(std::move(d)), method(m) {}

  std::string name;
  std::string data;
  uint16_t method = 8;  // 0 stored, 8 deflated
  uint16_t flags = 0;
  // Overrides of the header fields and of the bytes stored.
  std::optional<uint32_t> crc;
  std::optional<uint32_t> compressedSize;
  std::optional<uint32_t> uncompressedSize;
  std::optional<std::string> stored;
};

// Local headers and data, the central directory, the end record.
inline Bytes BuildZip(const std::vector<ZipEntry>& entries, const std::string& comment = "") {
  Bytes out;
  Bytes central;
  for (const ZipEntry& e : entries) {
    std::string stored = e.stored ? *e.stored : (e.method == 8 ? Deflate(e.data) : e.data);
    uint32_t crc = e.crc ? *e.crc : Crc32(e.data);
    uint32_t csize = e.compressedSize ? *e.compressedSize : static_cast<uint32_t>(stored.size());
    uint32_t usize = e.uncompressedSize ? *e.uncompressedSize : static_cast<uint32_t>(e.data.size());
    uint32_t offset = static_cast<uint32_t>(out.size());
    PutU32(out, 0x04034b50);
    PutU16(out, 20);
    PutU16(out, e.flags);
    PutU16(out, e.method);
    PutU16(out, 0x6000);  // time
    PutU16(out, 0x5A21);  // date
    PutU32(out, crc);
    PutU32(out, csize);
    PutU32(out, usize);
    PutU16(out, static_cast<uint32_t>(e.name.size()));
    PutU16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), stored.begin(), stored.end());

    PutU32(central, 0x02014b50);
    PutU16(central, 20);
    PutU16(central, 20);
    PutU16(central, e.flags);
    PutU16(central, e.method);
    PutU16(central, 0x6000);
    PutU16(central, 0x5A21);
    PutU32(central, crc);
    PutU32(central, csize);
    PutU32(central, usize);
    PutU16(central, static_cast<uint32_t>(e.name.size()));
    PutU16(central, 0);
    PutU16(central, 0);
    PutU16(central, 0);
    PutU16(central, 0);
    PutU32(central, 0);
    PutU32(central, offset);
    central.insert(central.end(), e.name.begin(), e.name.end());
  }
  uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  PutU32(out, 0x06054b50);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, static_cast<uint32_t>(entries.size()));
  PutU16(out, static_cast<uint32_t>(entries.size()));
  PutU32(out, static_cast<uint32_t>(central.size()));
  PutU32(out, centralOffset);
  PutU16(out, static_cast<uint32_t>(comment.size()));
  out.insert(out.end(), comment.begin(), comment.end());
  return out;
}

// A memory stream holding the bytes (one reference).
inline ZuvPtr<IZStream> StreamOf(const Bytes& bytes) {
  return ZuvPtr<IZStream>(ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

// Reads the stream to its end in pieces of `chunk` bytes; the last result
// in *last.
inline std::string ReadToEnd(IZStream* stream, uint32_t chunk, HRESULT* last) {
  std::string text;
  std::vector<char> buffer(chunk);
  for (;;) {
    uint32_t done = 0xFFFFFFFF;
    *last = stream->Read(buffer.data(), chunk, &done);
    if (FAILED(*last)) {
      if (done != 0) *last = E_UNEXPECTED;  // a failed read delivers nothing
      break;
    }
    text.append(buffer.data(), done);
    if (done == 0) break;
  }
  return text;
}

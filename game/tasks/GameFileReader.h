// Reading the game's own files: a whole file into memory, refused when it is
// larger than its format allows, and little-endian fields out of the bytes
// (GameBytesReader), every read checked against the bytes that are left, so
// a count or length read from a file is never trusted further than the file
// goes.
//
// Changes from the plain design:
// - A text that the "ZString" arena cannot hold fails its read (Text
//   answers false) instead of ending the process, so a file whose texts do
//   not fit is refused as a damaged one is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZString.h"
#include "ZuvLittleEndian.h"

class ZFile;

enum class GameFileRead { kRead, kMissing, kUnreadable, kDamaged };

// The whole file: kMissing only when no file of the name exists (ENOENT),
// kUnreadable when one is there but cannot be opened (no permission, a
// folder in its place; `why`, when given, then says why in the system's
// words), kDamaged when it is larger than maxSize or a read fails.
GameFileRead ReadGameFile(const char* path, uint32_t maxSize, std::vector<uint8_t>& bytes,
                          std::string* why = nullptr);
// The rest of an open file, as ReadGameFile: false for kDamaged.
bool ReadRestOfFile(ZFile& file, uint32_t maxSize, std::vector<uint8_t>& bytes);

class GameBytesReader {
 public:
  GameBytesReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  size_t Remaining() const { return m_size - m_at; }

  // A 32-bit field (int32_t, uint32_t or float); false, reading nothing,
  // past the end.
  template <class T>
  bool Get(T* out) {
    static_assert(sizeof(T) == 4, "the game's files hold 32-bit fields");
    if (Remaining() < 4) return false;
    *out = ZuvLoadLE<T>(m_data + m_at);
    m_at += 4;
    return true;
  }
  bool Int(int32_t* out) { return Get(out); }
  // A text: its int32 length (0 to maxLength), then that many bytes; false,
  // with `out` as it was, when the text arena cannot hold it.
  bool Text(ZString* out, uint32_t maxLength);
  // The next n bytes in place; false past the end.
  bool Bytes(const uint8_t** out, size_t n);

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

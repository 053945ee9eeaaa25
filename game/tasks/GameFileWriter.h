// Writes a whole game file so that it is replaced only once the new bytes
// are written: they go to "<name>.tmp" beside the target through the
// default storage, and that file is then renamed over the target. A failed
// or interrupted write leaves the previous file as it was (and removes the
// unfinished one). Save files and the high-score table are written this way.
//
// The rename acts on the names as the path translator resolves them, as the
// directory storage of the default storage does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZString.h"
#include "ZuvLittleEndian.h"

class GameFileWriter {
 public:
  // False when the new file cannot be created, a write or the close fails,
  // or the rename fails.
  static bool Replace(const char* path, const uint8_t* bytes, size_t size);
  static bool Replace(const char* path, const std::vector<uint8_t>& bytes) {
    return Replace(path, bytes.data(), bytes.size());
  }
  // Renames the file `path` to `newPath` (both game names, resolved by the
  // path translator), replacing a file of that name. False when a name
  // cannot be translated or the rename fails; then `why` (when given) says
  // why.
  static bool Rename(const char* path, const char* newPath, std::string* why = nullptr);
};

// The bytes of a game file in the making: little-endian 32-bit fields and
// texts (int32 length, then the bytes).
class GameBytesWriter {
 public:
  template <class T>
  void Put(T value) {
    static_assert(sizeof(T) == 4, "the game's files hold 32-bit fields");
    uint8_t bytes[4];
    ZuvStoreLE(bytes, value);
    m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
  }
  void Int(int32_t value) { Put(value); }
  void Text(const ZString& text) {
    Put(static_cast<int32_t>(text.GetLength()));
    m_bytes.insert(m_bytes.end(), text.GetText(), text.GetText() + text.GetLength());
  }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

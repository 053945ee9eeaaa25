// Writes a whole game file so that it is replaced only once the new bytes
// are written: they go to a temporary file beside the target through the
// default storage, and that file is then renamed over the target. A failed
// or interrupted write leaves the previous file as it was (and removes the
// unfinished one). Save files and the high-score table are written this way.
//
// The rename acts on the names as the path translator resolves them, as the
// directory storage of the default storage does.
//
// Changes from the plain design:
// - Replace flushes the new file to the disk before the rename and the
//   folder after it, so a crash or power loss leaves the old file or the
//   new one, never an empty one (the rename alone could reach the disk
//   before the bytes).
// - The temporary file is "<name>.<process id>.<n>.tmp", a name of the
//   write's own created exclusively, not "<name>.tmp": two runs of the game
//   saving one file at once truncated and renamed each other's.
// - KeepAside keeps a damaged file under numbered copies, the three newest,
//   and moves nothing over a name that holds no file.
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
  // Moves the file `path` to `copy`, after moving the copies kept before one
  // place on: "<copy>" to "<copy>.1", and so on up to "<copy>.<copies - 1>",
  // whose file it replaces (the oldest goes). False, with `why`, when a name
  // cannot be translated, one of the copies' names holds something other
  // than a file (a folder), or a move fails; the copies moved until then
  // keep their bytes under their new names, and `path` stays as it is.
  static bool KeepAside(const char* path, const char* copy, int copies, std::string* why = nullptr);
  // The name of copy n of KeepAside: `copy` itself for 0, else "<copy>.<n>".
  static std::string CopyName(const char* copy, int n);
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

// Writes PCM sound to a WAV file: what the manual wave output plays, and
// the sound a program captures of its own mix. The header's sizes are
// brought up to date after every block, so the file is complete whenever a
// test or a crash stops the program. A file holds at most 2 GiB of data.
#pragma once

#include <cstdint>
#include <string>

#include "win/winmm.h"

namespace zwin {

class WavWriter {
 public:
  ~WavWriter() { Close(); }
  // Creates (or empties) the file and writes a header without data.
  bool Open(const std::string& path, const WAVEFORMATEX& format);
  // Appends the bytes; false when nothing is open, the write fails or the
  // file would grow past its limit (nothing of the block is then counted).
  bool Append(const void* data, size_t n);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool WriteHeader();
  int fd_ = -1;
  WAVEFORMATEX format_{};
  uint32_t dataBytes_ = 0;
};

}  // namespace zwin

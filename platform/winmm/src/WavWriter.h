// Writes what the manual wave output plays to a WAV file. The header's sizes
// are brought up to date after every block, so the file is complete whenever
// a test or a crash stops the program.
#pragma once

#include <cstdint>
#include <string>

#include "win/winmm.h"

namespace zwin {

class WavWriter {
 public:
  ~WavWriter() { Close(); }
  bool Open(const std::string& path, const WAVEFORMATEX& format);
  void Append(const void* data, size_t n);
  void Close();

 private:
  void WriteHeader();
  int fd_ = -1;
  WAVEFORMATEX format_{};
  uint32_t dataBytes_ = 0;
};

}  // namespace zwin

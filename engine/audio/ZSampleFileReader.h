// The two transient readers that give a sample its bytes: RIFF WAVE files
// through the platform's multimedia file functions (mmio), and VAG files
// through the engine's default storage. Each fills a ZSampleFile with the
// frequency, the channel count and the bytes to play, or answers false.
// Nothing is logged here: the bank builder logs its own messages.
#pragma once

#include <cstdint>
#include <memory>

// The most bytes a sample may hold: it plays from one sound buffer, which
// holds at most DSBSIZE_MAX bytes. Both readers refuse larger files before
// allocating anything for them.
inline constexpr uint32_t kZuvMaxSampleBytes = 0x0FFFFFFF;

struct ZSampleFile {
  int32_t frequency = 0;
  uint16_t channels = 0;
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes;
};

class ZWavReader {
 public:
  // Descends into the RIFF chunk of form "WAVE", reads its whole "fmt "
  // chunk (at least the 8 bytes that hold the channel count and the
  // frequency) and its "data" chunk, which must not be empty and must be
  // there in full. The format tag and the bits per sample are not tested.
  static bool Read(const char* fileName, ZSampleFile& out);
};

class ZVagReader {
 public:
  // Reads the whole file; it must begin with "VAG" and hold at least the
  // 20 bytes up to its frequency, the 32-bit little-endian value at offset
  // 16 (taken as stored). One channel; the bytes are the whole file.
  static bool Read(const char* fileName, ZSampleFile& out);
};

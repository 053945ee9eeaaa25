// The segment format of the music stand-in: a RIFF WAVE file (16- or 8-bit
// PCM, mono or stereo) with an optional "zseg" chunk of ours that names the
// segment and gives its tempo, beats per measure and loop flag. Every count
// and length read from the file is checked against what is really there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/dsound.h"

namespace zwin::dmusic {

// What a segment's own chunk says (defaults when it has none).
struct SegmentInfo {
  std::string name;                   // empty: the file's stem is used
  uint32_t tempoMilliBpm = 120000;    // beats per minute, in thousandths
  uint16_t beatsPerMeasure = 4;
  bool loop = false;
};

struct WaveLayout {
  WAVEFORMATEX format{};
  uint64_t dataOffset = 0;  // of the sample bytes, from the start of the file
  uint32_t dataBytes = 0;   // whole frames only
  SegmentInfo info;
};

// The four bytes of our chunk id, in file order.
inline constexpr char kSegmentChunkId[4] = {'z', 's', 'e', 'g'};

// Reads `size` bytes at `offset` of the file; false when they are not there.
using WaveReader = std::function<bool(uint64_t offset, void* to, size_t size)>;

// Walks the chunks of a file of `fileSize` bytes. False with a message for a
// file that is not a WAVE file of ours or is cut short.
bool ParseWave(uint64_t fileSize, const WaveReader& read, WaveLayout& out, std::string& error);

// A parsed segment with its sample bytes.
struct SegmentData {
  std::string name;  // the chunk's name, else the file's stem
  WAVEFORMATEX format{};
  SegmentInfo info;
  std::vector<uint8_t> samples;
};

// Reads a segment file (`path` is a translated path of this system). With
// `headerOnly` the sample bytes are not read.
bool ReadSegmentFile(const std::string& path, bool headerOnly, SegmentData& out,
                     std::string& error);

// Serialises our chunk (for tests and tools that write segments).
std::vector<uint8_t> SegmentChunk(const SegmentInfo& info);

}  // namespace zwin::dmusic

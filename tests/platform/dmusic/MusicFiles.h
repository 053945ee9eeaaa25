// Music fixtures written by the tests: segment files (RIFF WAVE with our
// optional chunk) and style files in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WaveFile.h"

namespace music {

// Writes the low 16 bits of x little-endian, low byte first, so 0x1234 becomes 34 12; the casts
// drop any higher bits.
inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
// Four little-endian bytes, made from two Put16 calls on the low half and then the high half.
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
// Appends one RIFF chunk: the four id bytes, the body size as 32 bits, the body, then one zero pad
// byte when the size is odd. The size field never counts the pad, and id must have at least four
// readable characters.
inline void PutChunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body) {
  v.insert(v.end(), id, id + 4);
  Put32(v, static_cast<uint32_t>(body.size()));
  v.insert(v.end(), body.begin(), body.end());
  if (body.size() & 1) v.push_back(0);
}

// A 16-bit PCM WAVE file; sample(frame, channel) gives each value.
inline std::vector<uint8_t> Wave(uint16_t channels, uint32_t frames,
                                 const std::function<int16_t(uint32_t, int)>& sample,
                                 const std::optional<zwin::dmusic::SegmentInfo>& info = {},
                                 uint32_t rate = 22050) {
  // The fmt body is 16 bytes: format tag 1 for PCM, channel count, rate, bytes per second, bytes
  // per frame, and 16 bits per sample.
  std::vector<uint8_t> fmt, data, body;
  Put16(fmt, 1);
  Put16(fmt, channels);
  Put32(fmt, rate);
  // Bytes per second are rate × channels × 2, e.g. 22050 × 2 × 2 = 88200 for stereo.
  Put32(fmt, rate * channels * 2);
  Put16(fmt, channels * 2);
  Put16(fmt, 16);
  // Frames are interleaved channel by channel at two bytes each, so 10 stereo frames make a
  // 40-byte data chunk.
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) Put16(data, static_cast<uint16_t>(sample(i, c)));
  body.insert(body.end(), {'W', 'A', 'V', 'E'});
  PutChunk(body, "fmt ", fmt);
  // The optional chunk sits between fmt and data, which fixes the offsets that the damage cases in
  // MusicFormatTest write to.
  if (info) PutChunk(body, zwin::dmusic::kSegmentChunkId, zwin::dmusic::SegmentChunk(*info));
  PutChunk(body, "data", data);
  std::vector<uint8_t> file;
  PutChunk(file, "RIFF", body);
  return file;
}

// The defaults give 120 beats per minute, four beats a measure and a single pass, the same values
// the parser reports when the chunk is absent.
inline zwin::dmusic::SegmentInfo Info(const std::string& name, uint32_t milliBpm = 120000,
                                      uint16_t beats = 4, bool loop = false) {
  zwin::dmusic::SegmentInfo info;
  info.name = name;
  info.tempoMilliBpm = milliBpm;
  info.beatsPerMeasure = beats;
  info.loop = loop;
  return info;
}

// A constant level on each channel: 16384 renders as 0.5.
inline std::function<int16_t(uint32_t, int)> Level(int16_t left, int16_t right) {
  // The frame index is ignored; channel 0 takes left and every other channel takes right.
  return [=](uint32_t, int c) { return c == 0 ? left : right; };
}

// A temporary folder removed at the end of the test.
class Folder {
 public:
  Folder() {
    // mkdtemp rewrites the trailing XXXXXX inside the string's buffer, so afterwards pattern holds
    // the name of the folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "zwin-music-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Each byte of the narrow path becomes one char16_t; there is no UTF-8 decoding.
  std::u16string Wide() const {
    const std::string s = path_.string();
    return std::u16string(s.begin(), s.end());
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // Binary mode; an existing file of that name is overwritten.
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << text;
  }

 private:
  std::filesystem::path path_;
};

// Widens byte by byte, like Folder::Wide, for the file names given to the loader.
inline std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace music

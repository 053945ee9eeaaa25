/*
 * Parses RIFF WAVE segment files through a caller-supplied reader and builds the body of the
 * custom segment chunk. ParseWave walks the chunks inside the RIFF length. It hands the format
 * chunk to ParseFormat and the segment chunk to ParseSegmentChunk, and records where the sample
 * bytes lie without reading them. ReadSegmentFile wraps a stdio file in a WaveReader, runs
 * ParseWave, falls back to the file's stem for the name, and reads the samples unless only the
 * header is wanted. SegmentChunk writes the same field layout that ParseSegmentChunk reads.
 */
#include "WaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zwin::dmusic {
namespace {

// These read little-endian fields from raw bytes; Put16 and Put32 write them the same way.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

bool Is(const uint8_t* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

constexpr uint32_t kMaxDataBytes = DSBSIZE_MAX;
// 14 bytes: 2 for the version, 2 for beats, 4 for tempo, 4 for flags and 2 for the name length.
constexpr size_t kChunkHeader = 14;  // version, beats, tempo, flags, name length
// Tempo is in thousandths of a beat per minute, so the range is 1 to 1000 bpm.
constexpr uint32_t kMinTempo = 1000, kMaxTempo = 1000000;
constexpr uint16_t kMaxBeats = 64;

// Reads the first 16 bytes of a format chunk. cbSize is zeroed because no extension bytes are
// read.
bool ParseFormat(const uint8_t* p, WAVEFORMATEX& f, std::string& error) {
  f.wFormatTag = U16(p);
  f.nChannels = U16(p + 2);
  f.nSamplesPerSec = U32(p + 4);
  f.nAvgBytesPerSec = U32(p + 8);
  f.nBlockAlign = U16(p + 12);
  f.wBitsPerSample = U16(p + 14);
  f.cbSize = 0;
  if (f.wFormatTag != WAVE_FORMAT_PCM) return error = "not PCM", false;
  if (f.nChannels != 1 && f.nChannels != 2) return error = "not mono or stereo", false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return error = "not 8 or 16 bits", false;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX)
    return error = "sample rate out of range", false;
  // Example: stereo 16-bit data needs a block alignment of 2 * 16 / 8 = 4.
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
    return error = "block alignment does not match the format", false;
  // This is recomputed rather than taken from the file, for example 44100 * 4 = 176400.
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return true;
}

bool ParseSegmentChunk(const std::vector<uint8_t>& c, SegmentInfo& info, std::string& error) {
  if (c.size() < kChunkHeader) return error = "segment chunk too short", false;
  if (U16(c.data()) != 1) return error = "unknown segment chunk version", false;
  info.beatsPerMeasure = U16(c.data() + 2);
  info.tempoMilliBpm = U32(c.data() + 4);
  // Only bit 0 of the flags word is used.
  info.loop = (U32(c.data() + 8) & 1) != 0;
  const size_t nameBytes = U16(c.data() + 12);
  if (info.beatsPerMeasure < 1 || info.beatsPerMeasure > kMaxBeats)
    return error = "beats per measure out of range", false;
  if (info.tempoMilliBpm < kMinTempo || info.tempoMilliBpm > kMaxTempo)
    return error = "tempo out of range", false;
  // The subtraction cannot wrap because the size was checked against kChunkHeader above.
  if (nameBytes > c.size() - kChunkHeader) return error = "segment name overruns its chunk", false;
  info.name.assign(reinterpret_cast<const char*>(c.data() + kChunkHeader), nameBytes);
  return true;
}

}  // namespace

bool ParseWave(uint64_t fileSize, const WaveReader& read, WaveLayout& out, std::string& error) {
  out = WaveLayout{};
  uint8_t header[12];
  if (fileSize < sizeof(header) || !read(0, header, sizeof(header)))
    return error = "too short for a RIFF file", false;
  if (!Is(header, "RIFF") || !Is(header + 8, "WAVE")) return error = "not a RIFF WAVE file", false;
  // The RIFF size counts the bytes after its own 8-byte header, so `end` is an absolute offset.
  // Bytes past it are ignored even when the file is longer.
  const uint64_t end = 8 + static_cast<uint64_t>(U32(header + 4));
  if (end > fileSize) return error = "RIFF chunk runs past the end of the file", false;
  bool haveFormat = false, haveData = false, haveInfo = false;
  uint64_t dataOffset = 0, dataBytes = 0;
  // The walk needs room for an 8-byte chunk header; fewer trailing bytes end it.
  for (uint64_t pos = sizeof(header); pos + 8 <= end;) {
    uint8_t chunk[8];
    if (!read(pos, chunk, sizeof(chunk))) return error = "cannot read a chunk header", false;
    const uint64_t size = U32(chunk + 4);
    const uint64_t body = pos + 8;
    // Comparing against end - body avoids overflow, because the loop condition keeps body at or
    // below end.
    if (size > end - body) return error = "chunk runs past the end of the RIFF chunk", false;
    if (Is(chunk, "fmt ")) {
      if (haveFormat) return error = "two format chunks", false;
      // Bytes after the first 16, such as a format extension, are skipped.
      if (size < 16) return error = "format chunk too short", false;
      uint8_t f[16];
      if (!read(body, f, sizeof(f))) return error = "cannot read the format chunk", false;
      if (!ParseFormat(f, out.format, error)) return false;
      haveFormat = true;
    } else if (Is(chunk, "data")) {
      if (haveData) return error = "two data chunks", false;
      dataOffset = body;
      dataBytes = size;
      haveData = true;
    } else if (Is(chunk, kSegmentChunkId)) {
      if (haveInfo) return error = "two segment chunks", false;
      // The buffer is capped at 64 KiB, so a longer chunk is rejected before anything is allocated
      // or read.
      std::vector<uint8_t> c(static_cast<size_t>(std::min<uint64_t>(size, 0x10000)));
      if (size > c.size()) return error = "segment chunk too long", false;
      if (!read(body, c.data(), c.size())) return error = "cannot read the segment chunk", false;
      if (!ParseSegmentChunk(c, out.info, error)) return false;
      haveInfo = true;
    }
    // Chunks other than the three known ones are skipped. Odd-sized bodies carry one pad byte; for
    // example, a 5-byte body at offset 20 puts the next chunk at 26.
    pos = body + size + (size & 1);
  }
  if (!haveFormat) return error = "no format chunk", false;
  if (!haveData) return error = "no data chunk", false;
  // ParseFormat guarantees nBlockAlign is at least 1. A partial trailing frame is dropped; for
  // example, 1003 bytes of 4-byte frames keeps 1000.
  dataBytes -= dataBytes % out.format.nBlockAlign;
  if (dataBytes == 0) return error = "no samples", false;
  // This cap also makes the narrowing to uint32_t below lossless.
  if (dataBytes > kMaxDataBytes) return error = "too many samples", false;
  out.dataOffset = dataOffset;
  out.dataBytes = static_cast<uint32_t>(dataBytes);
  return true;
}

bool ReadSegmentFile(const std::string& path, bool headerOnly, SegmentData& out,
                     std::string& error) {
  // The deleter closes the file on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return error = "cannot open " + path, false;
  if (fseeko(file.get(), 0, SEEK_END) != 0) return error = "cannot seek " + path, false;
  const off_t end = ftello(file.get());
  if (end < 0) return error = "cannot size " + path, false;
  const auto size = static_cast<uint64_t>(end);
  // The reader checks the range without overflow. It captures `file` and `size` by reference, so
  // it is only used inside this call.
  WaveReader read = [&](uint64_t offset, void* to, size_t n) {
    if (offset > size || n > size - offset) return false;
    return fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fread(to, 1, n, file.get()) == n;
  };
  WaveLayout layout;
  if (!ParseWave(size, read, layout, error)) {
    error = path + ": " + error;
    return false;
  }
  out.format = layout.format;
  out.info = layout.info;
  out.name = layout.info.name;
  // Example: "music/b.c.wav" gives "b.c". A name like ".hidden" is kept whole because dot must be
  // past position 0.
  if (out.name.empty()) {
    const size_t slash = path.find_last_of('/');
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    out.name = stem;
  }
  // Cleared so a header-only read leaves no stale samples from an earlier use of `out`.
  out.samples.clear();
  if (headerOnly) return true;
  try {
    // The allocation can be up to kMaxDataBytes, so a failure is reported as an error instead of
    // escaping as an exception.
    out.samples.resize(layout.dataBytes);
  } catch (const std::bad_alloc&) {
    return error = path + ": out of memory", false;
  }
  if (!read(layout.dataOffset, out.samples.data(), out.samples.size()))
    return error = path + ": cannot read the samples", false;
  return true;
}

// Returns only the chunk body, without the id and size header, in the field order
// ParseSegmentChunk expects. The name is cut to 0xFFFF bytes because its length field is 16 bits.
std::vector<uint8_t> SegmentChunk(const SegmentInfo& info) {
  std::vector<uint8_t> c;
  const size_t nameBytes = std::min<size_t>(info.name.size(), 0xFFFF);
  Put16(c, 1);
  Put16(c, info.beatsPerMeasure);
  Put32(c, info.tempoMilliBpm);
  Put32(c, info.loop ? 1 : 0);
  Put16(c, static_cast<uint32_t>(nameBytes));
  c.insert(c.end(), info.name.begin(), info.name.begin() + static_cast<long>(nameBytes));
  return c;
}

}  // namespace zwin::dmusic

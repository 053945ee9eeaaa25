// Fixtures of the sound tests: WAVE files written by the tests, reference
// decoders of the two codings written from their formulas (independently of
// the program's), and a test base that puts the wave output on its manual
// back end with a capture file, so that every test runs deterministically.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CPlayWave.h"
#include "CWaveCache.h"
#include "CWaveOutDevice.h"
#include "ISoundFile.h"
#include "MediaTestSupport.h"
#include "win/winmm.h"

namespace wave_test {

using media_test::Chunk;
using media_test::Le16;
using media_test::Le32;

// The fields of a "fmt " chunk.
struct FormatFields {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint32_t average = 44100;
  uint16_t align = 2;
  uint16_t bits = 16;
};

inline FormatFields Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  return {1, channels, rate, rate * channels * bits / 8, static_cast<uint16_t>(channels * bits / 8), bits};
}
// A coded file: the average-bytes field selects the coding (1 delta, 2 IMA).
inline FormatFields Coded(uint16_t channels, uint32_t average) {
  return {1, channels, 22050, average, static_cast<uint16_t>(channels * 2), 16};
}

inline std::string FmtChunk(const FormatFields& s) {
  return Chunk("fmt ", Le16(s.tag) + Le16(s.channels) + Le32(s.rate) + Le32(s.average) + Le16(s.align) +
                           Le16(s.bits));
}

// RIFF WAVE with the format, the chunks given, then the data.
inline std::string WaveFile(const FormatFields& fields, const std::string& data, const std::string& between = "") {
  return Chunk("RIFF", "WAVE" + FmtChunk(fields) + between + Chunk("data", data));
}

inline std::string Bytes16(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) out += Le16(static_cast<uint16_t>(s));
  return out;
}

inline std::vector<int16_t> Samples16(const uint8_t* p, size_t bytes) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < bytes; i += 2) out.push_back(static_cast<int16_t>(p[i] | (p[i + 1] << 8)));
  return out;
}
inline std::vector<int16_t> Samples16(const std::string& bytes) {
  return Samples16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
inline std::vector<int16_t> Samples16(const std::vector<uint8_t>& bytes) { return Samples16(bytes.data(), bytes.size()); }

// n samples from start, step by step (wrapping like 16-bit samples do).
inline std::vector<int16_t> Ramp(size_t n, int32_t start, int32_t step) {
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(static_cast<uint16_t>(start + step * static_cast<int32_t>(i)));
  return out;
}

// Repeatable noise for coded data.
inline std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  for (auto& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}
inline std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// ---- Reference decoders ---------------------------------------------------------

// IMA ADPCM as its published algorithm reads: the 89 steps, the index moves
// -1 -1 -1 -1 2 4 6 8, the difference built from the step's eighths.
struct RefIma {
  int predictor = 0;
  int index = 0;
  int Decode(int nibble) {
    static const int steps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
        31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
        130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
        544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
        2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
        9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int moves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    const int step = steps[index];
    int magnitude = step >> 3;
    if (nibble & 1) magnitude += step >> 2;
    if (nibble & 2) magnitude += step >> 1;
    if (nibble & 4) magnitude += step;
    predictor += (nibble & 8) ? -magnitude : magnitude;
    predictor = predictor > 32767 ? 32767 : predictor < -32768 ? -32768 : predictor;
    index += moves[nibble & 7];
    index = index < 0 ? 0 : index > 88 ? 88 : index;
    return predictor;
  }
};

inline std::vector<int16_t> DecodeImaReference(const std::vector<uint8_t>& data, int channels) {
  std::vector<int16_t> out;
  RefIma state[2];
  if (channels == 1) {
    for (uint8_t b : data) {
      out.push_back(static_cast<int16_t>(state[0].Decode(b >> 4)));
      out.push_back(static_cast<int16_t>(state[0].Decode(b & 15)));
    }
  } else {
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
      out.push_back(static_cast<int16_t>(state[0].Decode(data[i] >> 4)));
      out.push_back(static_cast<int16_t>(state[1].Decode(data[i + 1] >> 4)));
      out.push_back(static_cast<int16_t>(state[0].Decode(data[i] & 15)));
      out.push_back(static_cast<int16_t>(state[1].Decode(data[i + 1] & 15)));
    }
  }
  return out;
}

// The 8-bit delta tables straight from their formulas.
struct RefDelta8Tables {
  std::vector<int> step;
  std::vector<int> move;
  RefDelta8Tables() : step(24961), move(256) {
    for (int i = 0; i <= 24960; ++i)
      step[i] = 127 + static_cast<int>(std::trunc((std::pow(4733.181818181818, i * 0.000040064102564102564) - 1.0) *
                                                      6.89745264532985 +
                                                  0.5));
    for (int k = 0; k < 128; ++k) {
      const double x = (step[195 * (k + 1)] - 7) * 64 * 0.00003051850947599719;
      move[k] = move[k + 128] = x < 0.5 ? -1 : 2 * static_cast<int>(std::trunc(x)) + 2;
    }
  }
};

inline const RefDelta8Tables& Delta8Reference() {
  static const RefDelta8Tables tables;
  return tables;
}

struct RefDelta8 {
  int predictor = 0;
  int index = 0;
  int Decode(uint8_t code) {
    const RefDelta8Tables& t = Delta8Reference();
    const int s = t.step[index];
    int magnitude = s >> 7;
    for (int bit = 6; bit >= 0; --bit)
      if (code & (1 << bit)) magnitude += s >> (6 - bit);
    predictor += (code & 0x80) ? -magnitude : magnitude;
    predictor = predictor > 32767 ? 32767 : predictor < -32768 ? -32768 : predictor;
    index += t.move[code];
    index = index < 0 ? 0 : index > 24960 ? 24960 : index;
    return predictor;
  }
};

inline std::vector<int16_t> DecodeDelta8Reference(const std::vector<uint8_t>& data, int channels) {
  std::vector<int16_t> out;
  RefDelta8 state[2];
  for (size_t i = 0; i < data.size(); ++i) out.push_back(static_cast<int16_t>(state[i % channels].Decode(data[i])));
  return out;
}

// ---- Captured output ---------------------------------------------------------------

// The data chunk of a WAV file written by the manual back end.
inline std::string CapturedData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + pos + 4);
    const uint32_t size = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    if (bytes.compare(pos, 4, "data") == 0) return bytes.substr(pos + 8, std::min<size_t>(size, bytes.size() - pos - 8));
    pos += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace wave_test

// A media fixture with the wave output on its manual back end, writing what
// it plays to a capture file, and an empty memory cache.
class CSoundTest : public CMediaTest {
 public:
  CSoundTest() {
    zwin::SetWaveOutBackend(zwin::WaveOutBackend::Manual);
    zwin::SetWaveOutRefusedFormats({});
    m_capture = m_base + "/capture.wav";
    zwin::SetWaveOutCapture(m_capture);
    CWaveCache::Get().Clear();
    SetSoundFileOpener({});
  }
  ~CSoundTest() override {
    zwin::SetWaveOutCapture("");
    zwin::SetWaveOutRefusedFormats({});
    CWaveCache::Get().Clear();
    SetSoundFileOpener({});
  }

  static WAVEFORMATEX Format(uint32_t rate, uint16_t bits, uint16_t channels) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
  }

  static std::shared_ptr<CWaveOutDevice> OpenDevice(uint32_t rate = 22050, uint16_t bits = 16, uint16_t channels = 1) {
    return CWaveOutDevice::Create(Format(rate, bits, channels), 10);
  }

  // Plays a started sound to its end as the program does: an update, then
  // one block consumed by the device, round after round. Returns the rounds
  // taken (maxRounds when it never ended).
  static int PlayToEnd(CPlayWave& sound, CWaveOutDevice& device, int maxRounds = 400) {
    int rounds = 0;
    while (rounds < maxRounds && sound.IsPlaying()) {
      if (sound.HasEnded()) {
        sound.Release();
        break;
      }
      sound.Update();
      zwin::WaveOutAdvance(device.GetHandle(), 1);
      ++rounds;
    }
    return rounds;
  }

  std::string Captured() const { return wave_test::CapturedData(m_capture); }
  std::vector<int16_t> CapturedSamples() const { return wave_test::Samples16(Captured()); }

  std::string m_capture;
};

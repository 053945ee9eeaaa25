// Test helpers for sound rendered through the loopback output: a DirectSound
// object on the loopback device, buffers filled with known samples, and
// measurements of the rendered mix.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <cstdint>
#include <string>
#include <functional>
#include <vector>

#include "win/dsound.h"
#include "win/dsound_output.h"
#include "win/objbase.h"

namespace probe {

// A window handle for SetCooperativeLevel; DirectSound only checks it is set.
inline HWND TestWindow() {
  static int window;
  return reinterpret_cast<HWND>(&window);
}

// The rendered mix: interleaved stereo floats.
struct Mix {
  std::vector<float> samples;
  size_t Frames() const { return samples.size() / 2; }
  float At(size_t frame, int channel) const { return samples[2 * frame + channel]; }
  // Mean absolute level of one channel over [from, to).
  double Level(int channel, size_t from, size_t to) const {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += std::fabs(At(i, channel));
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
  }
  // One past the last frame where either channel is not silent; 0 if none.
  size_t End() const {
    for (size_t i = Frames(); i > 0; --i)
      if (At(i - 1, 0) != 0.0f || At(i - 1, 1) != 0.0f) return i;
    return 0;
  }
  bool Silent(size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i)
      if (At(i, 0) != 0.0f || At(i, 1) != 0.0f) return false;
    return true;
  }
};

inline Mix Render(IDirectSound* ds, uint32_t frames) {
  Mix mix;
  mix.samples.assign(2 * static_cast<size_t>(frames), 0.0f);
  EXPECT_EQ(ZwinRenderAudio(ds, mix.samples.data(), frames), DS_OK);
  return mix;
}

// A loopback DirectSound object set up as the system's sound code does it:
// priority level, primary buffer at 22050 Hz 16-bit stereo.
class LoopbackSound {
 public:
  explicit LoopbackSound(DWORD primaryFlags = DSBCAPS_PRIMARYBUFFER) {
    ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
    CoInitialize(nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDirectSound, reinterpret_cast<void**>(&ds)),
              S_OK);
    EXPECT_EQ(ds->Initialize(nullptr), DS_OK);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), primaryFlags, 0, 0, nullptr, GUID_NULL};
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  }
  ~LoopbackSound() {
    if (primary) primary->Release();
    if (ds) ds->Release();
    CoUninitialize();
    ZwinSetAudioOutput(ZwinAudioOutput::System);
  }
  LoopbackSound(const LoopbackSound&) = delete;
  LoopbackSound& operator=(const LoopbackSound&) = delete;

  // A secondary buffer of `frames` 16-bit frames; sample(frame, channel)
  // gives each value.
  IDirectSoundBuffer* Buffer(DWORD flags, WORD channels, DWORD frames,
                             const std::function<int16_t(DWORD, int)>& sample,
                             DWORD rate = 22050) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * channels * 2u,
                        static_cast<WORD>(channels * 2), 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, frames * channels * 2u, 0, &format, GUID_NULL};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (!buffer) return nullptr;
    void* p1 = nullptr;
    DWORD n1 = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    auto* out = static_cast<int16_t*>(p1);
    for (DWORD i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) out[i * channels + c] = sample(i, c);
    EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
    return buffer;
  }

  Mix Render(uint32_t frames) { return probe::Render(ds, frames); }

  IDirectSound* ds = nullptr;
  IDirectSoundBuffer* primary = nullptr;
};

// A test name from a case's description: letters and digits only.
inline std::string NameOf(const char* what) {
  std::string name;
  for (const char* p = what; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

// Half of full scale: 16384 renders as 0.5.
inline int16_t Half(DWORD, int) { return 16384; }

// OpenAL ramps to new gains (and fades in a start at an offset) over the
// first block it mixes afterwards; tests render this many frames first.
constexpr size_t kSettle = 256;

}  // namespace probe

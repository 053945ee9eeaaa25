// Reelplay's wave files: the input is Q:\SOUNDS\INPUT.WAV, played as a
// sound object plays it, held in memory (an even-sized input) or streamed
// (an odd-sized one), on a sound device of the program's format over the
// platform's manual wave output (plain PCM, and the program's own delta and
// IMA codings chosen by the average-bytes field), round after round to its
// end or for at most 16 rounds. The device's blocks are a tenth of the
// program's (100 a second, not 10): a seed's tenth of a second of sound
// spans a few of them, and a round mixes 10 ms of output instead of 100 ms
// of mostly silence.
#include "../presenter/WaveTestSupport.h"
#include "CPlayWave.h"
#include "CWaveCache.h"
#include "FuzzReelplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartReelplay();
  static const std::shared_ptr<CWaveOutDevice> c_device = [] {
    zwin::SetWaveOutBackend(zwin::WaveOutBackend::Manual);
    return CWaveOutDevice::Create(CSoundTest::Format(22050, 16, 2), 100);
  }();
  if (!c_device) return 0;
  const std::string name = zuvfuzz::PutOnQ("SOUNDS/INPUT.WAV", data, size);
  {
    CPlayWave sound(name, c_device, 1.0f, (size & 1) == 0);
    if (sound.Start(0)) CSoundTest::PlayToEnd(sound, *c_device, 16);
  }
  CWaveCache::Get().Clear();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  using namespace wave_test;
  const std::string ramp = Bytes16(Ramp(400, -12000, 60));
  const std::string noise = AsString(Noise(300, 7));
  const zuvfuzz::Seeds files = {{"pcm16", WaveFile(Pcm(1, 22050, 16), ramp)},
                                 {"pcm8-stereo", WaveFile(Pcm(2, 22050, 8), noise)},
                                 {"delta", WaveFile(Coded(1, 1), noise)},
                                 {"ima-stereo", WaveFile(Coded(2, 2), noise, Chunk("LIST", "INFOnote"))}};
  // Each file held in memory and, with a byte more after its chunks,
  // streamed.
  zuvfuzz::Seeds seeds;
  for (const zuvfuzz::Seed& file : files) {
    std::string even = file.bytes;
    if (even.size() & 1) even += '\0';
    seeds.push_back({file.name + "-memory.wav", even});
    seeds.push_back({file.name + "-streamed.wav", even + '\0'});
  }
  return seeds;
}

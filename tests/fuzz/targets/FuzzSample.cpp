// Sample files: the input is a sample that a bank definition names, once as
// a WAV file (read as RIFF through the platform's multimedia file
// functions) and once as a VAG file (read through the default storage), as
// the bank builder reads them.
#include "FuzzAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  zuvfuzz::WriteFile("input.wav", data, size);
  zuvfuzz::WriteFile("input.vag", data, size);
  // A sample that fails ends a definition: one definition each.
  for (const char* name : {"input.wav", "input.vag"}) {
    zuvfuzz::BuildBank(std::string(zuvfuzz::kNewerHeader) + "SAMPLE\tInput\t" + name +
                           "\t0\t1\t0\t0\t1\t0\t0\t1\t100\r\n",
                       true);
  }
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  using namespace audiotest;
  return {{"mono.wav", WavFile(1, 22050, Level(100))},
          {"stereo.wav", WavFile(2, 11025, Level(50, -300))},
          {"extra-chunk.wav", Riff("WAVE", Chunk("LIST", "INFOtext") + Chunk("fmt ", PcmFormat(1, 8000, 8)) +
                                               Chunk("data", std::string(16, '\x80')))},
          {"sample.vag", VagFile(Le32(11025))},
          {"short.vag", VagFile(Le32(44100), std::string(16, '\0'))}};
}

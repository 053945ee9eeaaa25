// The sound library's files as the bank builder and the audio manager read
// them, in the work folder: two small samples that definitions may name
// ("boom.wav", "hit.vag"), a streamed sample ("waves.mic") and two folders
// ("sounds", "sounds.vag").
#pragma once

#include <string>

#include "../ZAudio/AudioTestSupport.h"
#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "ZSoundBankBuilder.h"

namespace zuvfuzz {

inline void WriteSampleFiles() {
  using namespace audiotest;
  static const bool c_written = [] {
    WriteFile("boom.wav", WavFile(1, 22050, Level(100)));
    WriteFile("hit.vag", VagFile(Le32(11025)));
    WriteFile("waves.mic", "MIC!" + Le32(0) + Le32(2) + Le32(32000) + Le32(8192) +
                               std::string(44, '\0'));
    WriteFile("sounds/quiet.wav", WavFile(2, 11025, Level(10, 0)));
    WriteFile("sounds.vag/note.txt", "a folder, not a sample");
    return true;
  }();
  (void)c_written;
}

// A definition in the older form (WAV samples only).
inline std::string OlderDefinition() {
  return "SAMPLE:\nBoom boom.wav 5 LOOP\n0.5 0.1 300 2 0\nDMUSIC ignored\n"
         "STREAM\tWaves\twaves.mic\t1\t1\t0.5\t1.5\t2.5\n"
         "SAMPLE Quiet sounds\\quiet.wav 3 ONCE 1 0 200 1 0\n";
}

// The header line of the newer, tab-separated form.
inline constexpr char kNewerHeader[] =
    "Name\tSource\tFreq\tPriority\tLoop\tFreqRand\tVol\tFar\tVolRand\tMin\tMax\r\n";

// A definition in the newer form naming every sample file.
inline std::string NewerDefinition() {
  return std::string(kNewerHeader) +
         "SAMPLE\tBoom\tboom.wav\t0\t5\t1\t0.1\t0.8\t0.2\t0.3\t2\t500\r\n"
         "SAMPLE\tBoomHigh\tBoom\t44100\t6\t0\t0\t1\t0\t0\t1\t600\r\n"
         "SAMPLE\tHit\thit.vag\t0\t1\t0\t0\t1\t0\t0\t1\t100\r\n"
         "DMUSIC\tMusic\tdemo\\music\r\n"
         "STREAM\tWaves\twaves.mic\t2\t1\t0.5\t1\t2\r\n";
}

// Builds the definition (older or newer form) into "out.aud"; the
// builder's result.
inline HRESULT BuildBank(const std::string& definition, bool newer) {
  WriteSampleFiles();
  WriteFile("bank.txt", definition);
  IZSoundBankBuilder* builder = nullptr;
  if (FAILED(ZuvGetZuvmo()->CreateInstance(CLSID_ZSoundBankBuilder, IID_IZSoundBankBuilder,
                                           reinterpret_cast<void**>(&builder))))
    return E_FAIL;
  HRESULT hr = newer ? builder->BuildBank2("out.aud", "bank.txt")
                     : builder->BuildBank("out.aud", "bank.txt");
  builder->Release();
  return hr;
}

}  // namespace zuvfuzz

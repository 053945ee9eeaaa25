// Reelplay's wave files: the input is Q:\SOUNDS\INPUT.WAV, which a script
// plays as two sound objects, one held in memory and one streamed, after
// opening the sound device (plain PCM, and the program's own delta and IMA
// codings chosen by the average-bytes field).
#include "../presenter/WaveTestSupport.h"
#include "FuzzReelplay.h"

namespace {

constexpr char kScript[] =
    "[Startup]\r\nOPENDEVICE 16381 N { 22050 16 1 }\r\n"
    "[Object held]\r\ntype= Wave\r\nname= 3\r\nfilename= \"Q:\\SOUNDS\\INPUT.WAV\"\r\nmemory= TRUE\r\n"
    "[Object streamed]\r\ntype= Wave\r\nname= 4\r\nfilename= \"Q:\\SOUNDS\\INPUT.WAV\"\r\n"
    "memory= FALSE\r\n"
    "[Action 0]\r\nname= 0\r\nmessage= START 3 N { FALSE }\r\nmessage= START 4 N { TRUE }\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartReelplay();
  static const std::string c_script = zuvfuzz::PutOnQ("WAVE.RPS", kScript);
  zuvfuzz::PutOnQ("SOUNDS/INPUT.WAV", data, size);
  zuvfuzz::RunReelplay(c_script);
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  using namespace wave_test;
  const std::string ramp = Bytes16(Ramp(400, -12000, 60));
  const std::string noise = AsString(Noise(300, 7));
  return {{"pcm16.wav", WaveFile(Pcm(1, 22050, 16), ramp)},
          {"pcm8-stereo.wav", WaveFile(Pcm(2, 22050, 8), noise)},
          {"delta.wav", WaveFile(Coded(1, 1), noise)},
          {"ima-stereo.wav", WaveFile(Coded(2, 2), noise, Chunk("LIST", "INFOnote"))}};
}

// Bank definitions: the input is a definition text read by the bank
// builder in both its forms (older, then newer), with the samples it names
// read from the work folder and the bank written to "out.aud".
#include "FuzzAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  const std::string text = zuvfuzz::AsText(data, size);
  zuvfuzz::BuildBank(text, false);
  zuvfuzz::BuildBank(text, true);
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {{"older.txt", zuvfuzz::OlderDefinition()},
          {"newer.txt", zuvfuzz::NewerDefinition()},
          {"folder.txt", std::string(zuvfuzz::kNewerHeader) +
                             "SAMPLE\tFolder\tsounds\t0\t1\t0\t0\t1\t0\t0\t1\t100\r\n"}};
}

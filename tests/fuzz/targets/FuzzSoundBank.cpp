// Sound bank archives: the input is a bank file ("input.aud") loaded through
// the default storage as the audio manager loads a bank, and every entry it
// holds is asked what a player asks of it.
#include "FuzzAudio.h"
#include "ZSoundBank.h"
#include "ZSoundDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  zuvfuzz::WriteFile("input.aud", data, size);
  ZSoundBank* bank = nullptr;
  if (FAILED(ZSoundBank::Load("input.aud", &bank, nullptr)) || !bank) return 0;
  for (int32_t i = 0; i < bank->GetEntryCount(); ++i) {
    if (ZSoundDescriptor* entry = bank->GetEntry(i)) {
      (void)entry->GetName();
      (void)entry->GetKind();
    }
    (void)bank->Contains("Boom");
  }
  bank->Release();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  zuvfuzz::StartEngine();
  zuvfuzz::Seeds seeds;
  for (bool newer : {false, true}) {
    zuvfuzz::BuildBank(newer ? zuvfuzz::NewerDefinition() : zuvfuzz::OlderDefinition(), newer);
    std::ifstream in(zuvfuzz::WorkFolder() + "/out.aud", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    seeds.push_back({newer ? "newer.aud" : "older.aud", bytes});
  }
  return seeds;
}

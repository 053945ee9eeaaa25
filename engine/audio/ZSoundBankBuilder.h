// ZSoundBankBuilder: turns a bank-definition text into a sound-bank archive.
// It creates a bank, reads one definition after another (samples, streamed
// samples, music folders), loads the sample files they name and writes the
// bank under the bank's name into the default storage. Two text forms are
// understood: the older whitespace-separated one (BuildBank) and the newer
// tab-separated one (BuildBank2). A definition that fails ends the build
// with E_FAIL and writes no archive.
#pragma once

#include "IZSoundBankBuilder.h"
#include "ZAudioApi.h"
#include "ZuvObject.h"

class ZBankDefinitionReader;
class ZSoundBank;

class ZAUDIO_API ZSoundBankBuilder final : public ZuvObjectRootBase, public IZSoundBankBuilder {
  ZUV_DECLARE_CLASS(ZSoundBankBuilder)

  HRESULT BuildBank(const char* bankName, const char* definitionPath) override;
  HRESULT BuildBank2(const char* bankName, const char* definitionPath) override;
  ZuvClass* GetClass() override { return &c_class; }

  // The definitions of a text read into a bank (no file involved): true
  // when every definition was made.
  static bool ReadOlderForm(ZBankDefinitionReader& text, ZSoundBank* bank);
  static bool ReadNewerForm(ZBankDefinitionReader& text, ZSoundBank* bank);

 private:
  ZSoundBankBuilder() = default;
  ~ZSoundBankBuilder() = default;

  HRESULT Build(const char* bankName, const char* definitionPath, bool newerForm);
};

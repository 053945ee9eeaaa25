// ZSoundBankBuilder: turns a bank-definition text into a sound-bank archive.
// It creates a bank, reads one definition after another (samples, streamed
// samples, music folders), loads the sample files they name and writes the
// bank under the bank's name into the default storage. Two text forms are
// understood: the older whitespace-separated one (BuildBank) and the newer
// tab-separated one (BuildBank2). A definition that fails ends the build
// with E_FAIL and writes no archive.
#pragma once

#include "ZAudioApi.h"
#include "ZuvObject.h"

class ZBankDefinitionReader;
class ZSoundBank;

inline constexpr CLSID CLSID_ZSoundBankBuilder = ZuvGuid("0A2EFE56-FAD5-43AF-967E-2DF4F875F72E");
inline constexpr IID IID_IZSoundBankBuilder = ZuvGuid("10F7995C-9ED5-4AED-800F-A2FCDAD3578F");

struct IZSoundBankBuilder : public IUnknown {
  // kZuvCannotOpenFile when the definition file cannot be opened, E_FAIL
  // when a definition fails, else the result of writing the archive.
  virtual HRESULT BuildBank(const char* bankName, const char* definitionPath) = 0;
  virtual HRESULT BuildBank2(const char* bankName, const char* definitionPath) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZSoundBankBuilder() = default;
};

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

// IZSoundBankBuilder: the sound-bank builder as a program that makes banks
// calls it, by class id (which loads ZAudioDLL through the class database):
//
//   IZSoundBankBuilder* builder = nullptr;
//   ZuvGetZuvmo()->CreateInstance(CLSID_ZSoundBankBuilder, IID_IZSoundBankBuilder,
//                                 reinterpret_cast<void**>(&builder));
//   builder->BuildBank2("audio\\sfx.aud", "audio\\sfx.txt");
//
// This header only declares the interface: code that includes it does not
// link against ZAudioDLL (ZSoundBankBuilder.h is the class).
#pragma once

#include "ZuvGuid.h"
#include "win/types.h"

class ZuvClass;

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

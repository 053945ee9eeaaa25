// ZSoundDevice: the interface of every sound device of the audio manager.
// A device reports a kind (ZSoundKindEnum) and plays the bank entries of
// that kind. Results are result codes: 0 success, negative failure, 1 when
// nothing was done.
#pragma once

#include <cstdint>

#include "ZAudioApi.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZuvClass;
class ZSoundInstance;
struct ZSoundDescriptor;

inline constexpr IID IID_ZSoundDevice = ZuvGuid("956089E8-DF18-4BA0-998A-409EF696E8A4");

struct ZSoundDevice : public IUnknown {
  virtual HRESULT Initialize() = 0;
  virtual HRESULT Shutdown() = 0;
  virtual int32_t GetKind() = 0;
  // Starts the entry and returns a new instance (reference count 0), or null.
  virtual ZSoundInstance* Play(ZSoundDescriptor* entry) = 0;
  // Offered every entry of a bank that is being loaded.
  virtual HRESULT Prepare(ZSoundDescriptor* entry) = 0;
  // Offered every entry of a bank that is being unloaded.
  virtual HRESULT Unload(ZSoundDescriptor* entry) = 0;
  virtual HRESULT Update(int32_t elapsed) = 0;
  virtual HRESULT SetVolume(float volume) = 0;
  virtual float GetVolume() = 0;
  virtual HRESULT StopDevice() = 0;
  virtual HRESULT PauseDevice() = 0;
  virtual HRESULT ResumeDevice() = 0;
  virtual HRESULT SetSetting(int32_t* value) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~ZSoundDevice() = default;
};

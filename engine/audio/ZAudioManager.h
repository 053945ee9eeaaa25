// ZAudioManager: the implementation of IZAudioManager. It owns the sound
// devices (one sample player and one DirectMusic device, in creation order)
// and the loaded sound banks (in load order), and plays bank entries on the
// first device whose kind equals the entry's kind.
#pragma once

#include "IZAudioManager.h"
#include "ZAudioApi.h"
#include "ZSoundBank.h"
#include "ZSoundDevice.h"
#include "ZuvObject.h"
#include "ZuvRefArray.h"

class ZAUDIO_API ZAudioManager final : public ZuvObjectRootBase, public IZAudioManager {
  ZUV_DECLARE_CLASS(ZAudioManager)

  HRESULT Initialize() override;
  HRESULT Shutdown() override;
  HRESULT Update(int32_t elapsed) override;
  HRESULT PauseSamples() override;
  HRESULT PauseAll() override;
  HRESULT ResumeAll() override;
  HRESULT LoadSoundBank(const char* name, IZStorage* storage) override;
  HRESULT UnloadSoundBank(const char* name) override;
  HRESULT UnloadAllSoundBanks() override;
  HRESULT PlaySound(const char* name, const ZVector3* position) override;
  ZSoundInstance* PlaySoundByName(const char* name) override;
  ZListener* GetListener() override { return m_currentListener; }
  HRESULT SetMasterVolume(float volume) override;
  HRESULT SetProperty(int32_t id, int32_t* value) override;
  HRESULT SetVolume(int32_t kind, float* volume) override;
  float GetMasterVolume() override { return m_masterVolume; }
  HRESULT StopMusic(bool immediate) override;
  ZuvClass* GetClass() override { return &c_class; }

  bool IsInitialized() const { return m_initialized; }
  bool IsCdAudioEnabled() const { return m_cdAudioEnabled; }
  int32_t GetBankCount() const { return m_banks.GetCount(); }
  ZSoundBank* GetBank(int32_t index) const;
  int32_t GetDeviceCount() const { return m_devices.GetCount(); }
  ZSoundDevice* GetDevice(int32_t index) const;
  // The first device of the kind, or null.
  ZSoundDevice* FindDevice(int32_t kind) const;

 private:
  ZAudioManager();
  ~ZAudioManager();

  ZuvRefArrayT<ZSoundBank> m_banks;
  ZuvRefArrayT<ZSoundDevice> m_devices;
  float m_masterVolume = 1.0f;
  bool m_cdAudioEnabled = false;
  bool m_samplesEnabled = true;
  bool m_3DEnabled = false;
  bool m_musicEnabled = true;
  int32_t m_sampleDeviceSetting = 0;
  ZListener m_builtInListener;
  ZListener* m_currentListener;
  bool m_initialized = false;
};

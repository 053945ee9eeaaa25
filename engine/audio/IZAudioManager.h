// IZAudioManager: the single entry point of the sound and music library. The
// game creates ZAudioManager by its class id (which loads ZAudioDLL through
// the class database), initialises it, loads sound banks by name and plays
// their entries by name:
//
//   IZAudioManager* audio = nullptr;
//   ZuvGetZuvmo()->CreateInstance(CLSID_ZAudioManager, IID_IZAudioManager,
//                                 reinterpret_cast<void**>(&audio));
//   audio->Initialize();
//   audio->LoadSoundBank("demo\\sound\\sfx.aud", nullptr);
//   ZSoundInstance* sound = audio->PlaySoundByName("BazookaFire");  // count 0
//   if (sound) { sound->AddRef(); ...; sound->Release(); }
//   ... audio->Update(frameMs) every frame ...
//   audio->Shutdown(); audio->Release();
//
// This header only declares interfaces: code that includes it does not link
// against ZAudioDLL.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZListener.h"
#include "ZSoundInstance.h"
#include "ZVector3.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZuvClass;

inline constexpr CLSID CLSID_ZAudioManager = ZuvGuid("4D84B9A9-5D99-468C-A5CF-CE0344A0128F");
inline constexpr IID IID_IZAudioManager = ZuvGuid("274DAB6B-8CCD-47EF-A10D-DC9370C90951");

// Property ids of SetProperty (read by Initialize).
enum ZAudioPropertyEnum : int32_t {
  kAudioPropertySampleDevice = 20,  // int >= 0, handed to the sample player
  kAudioPropertyMusic = 21,         // 1 or 0: create the DirectMusic device
  kAudioPropertySamples = 22,       // 1 or 0: create the sample player
  kAudioProperty3D = 23,            // 1 or 0: the 3D sample player instead of the 2D one
};

// Volume kinds of SetVolume.
enum ZAudioVolumeEnum : int32_t {
  kAudioVolumeStreams = 17,  // device kind 2 (none in this system)
  kAudioVolumeMusic = 18,    // device kind 4
  kAudioVolumeSamples = 19,  // device kind 1, the sound effects
};

struct IZAudioManager : public IUnknown {
  // Reads "sound.mastervolume" and "sound.cda_enable" (writing the defaults
  // back when absent) and creates the sample player and the music device as
  // the properties say. E_FAIL when already initialised; a device's failure
  // is logged and returned.
  virtual HRESULT Initialize() = 0;
  // Pauses the samples, stops the music at once, unloads every bank and
  // shuts every device down and drops it. A second Initialize is refused.
  virtual HRESULT Shutdown() = 0;
  // Each device's Update with the elapsed milliseconds; E_FAIL before
  // Initialize.
  virtual HRESULT Update(int32_t elapsed) = 0;
  // Pauses the looping samples (StopDevice of the sample player).
  virtual HRESULT PauseSamples() = 0;
  virtual HRESULT PauseAll() = 0;
  virtual HRESULT ResumeAll() = 0;
  // Loads the bank archive of that name (the storage is not used) and
  // offers its entries to the devices. A bank loaded under the same name
  // (case-sensitive) is not loaded again.
  virtual HRESULT LoadSoundBank(const char* name, IZStorage* storage) = 0;
  // Unloads the first bank of that name, compared ignoring case; E_FAIL
  // when none.
  virtual HRESULT UnloadSoundBank(const char* name) = 0;
  virtual HRESULT UnloadAllSoundBanks() = 0;
  // Plays the entry of that name (at the position when given) and lets go of
  // the instance: nothing can stop the sound afterwards. Play's result, or
  // E_FAIL when nothing plays.
  virtual HRESULT PlaySound(const char* name, const ZVector3* position) = 0;
  // Starts one of the consecutive entries of that name (chosen at random
  // with equal weight) in the first bank that holds the name; the instance
  // comes with a reference count of 0, or null.
  virtual ZSoundInstance* PlaySoundByName(const char* name) = 0;
  // The current listener (no reference added).
  virtual ZListener* GetListener() = 0;
  virtual HRESULT SetMasterVolume(float volume) = 0;
  virtual HRESULT SetProperty(int32_t id, int32_t* value) = 0;
  // Clamps *volume to 0.0..1.0 in place and sets it on the first device of
  // the kind the volume kind names; 1 when there is no such device.
  virtual HRESULT SetVolume(int32_t kind, float* volume) = 0;
  virtual float GetMasterVolume() = 0;
  // Stops the current music segment at once, or at the next measure; E_FAIL
  // without a music device.
  virtual HRESULT StopMusic(bool immediate) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZAudioManager() = default;
};

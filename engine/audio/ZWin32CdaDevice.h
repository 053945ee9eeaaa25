// ZWin32CdaDevice: plays sections of audio CD tracks through the platform's
// media control interface (device type "cdaudio"), the device of kind 5 for
// ZCdaData entries. The audio manager never creates it; it is made only by
// whoever asks for its class id. On this platform there is no CD device, so
// Initialize fails after logging the attempt.
//
// The device hands out its eight ZCdaSoundInstance objects; Play of an
// instance starts its track section, and Update counts the section down
// (a looping section starts again when it ends).
#pragma once

#include <cstdint>

#include "ZAudioApi.h"
#include "ZCdaData.h"
#include "ZSoundDevice.h"
#include "ZSoundInstance.h"
#include "ZString.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"
#include "win/winmm.h"

inline constexpr CLSID CLSID_ZWin32CdaDevice = ZuvGuid("2A679A6D-9E7C-4201-A765-05BA2C0C7660");

class ZWin32CdaDevice;

class ZAUDIO_API ZCdaSoundInstance final : public ZSoundInstance {
 public:
  // Starts its section on the device.
  HRESULT Play() override;
  // Stops the CD when this instance's section is the one playing (1 when
  // it is not).
  HRESULT Stop() override;
  HRESULT Pause() override { return E_NOTIMPL; }
  HRESULT Resume() override { return E_NOTIMPL; }
  // This instance's section is the one the device plays.
  bool IsPlaying() override;
  HRESULT SetVectorProperty(int32_t, const ZVector3*) override { return E_NOTIMPL; }
  HRESULT SetFloatProperty(int32_t, float) override { return E_NOTIMPL; }
  HRESULT SetIntProperty(int32_t, int32_t) override { return E_NOTIMPL; }
  HRESULT GetVectorProperty(int32_t, ZVector3*) override { return E_NOTIMPL; }
  HRESULT GetFloatProperty(int32_t, float*) override { return E_NOTIMPL; }
  HRESULT GetIntProperty(int32_t, int32_t*) override { return E_NOTIMPL; }

  ZCdaData* GetEntry() const { return m_entry; }

 private:
  friend class ZWin32CdaDevice;
  ZCdaSoundInstance() = default;
  ~ZCdaSoundInstance() override = default;
  // The last Release drops the entry, which frees the object for reuse.
  void Destroy() override;

  ZWin32CdaDevice* m_device = nullptr;
  ZuvPtr<ZCdaData> m_entry;
};

class ZAUDIO_API ZWin32CdaDevice final : public ZuvObjectRootBase, public ZSoundDevice {
  ZUV_DECLARE_CLASS(ZWin32CdaDevice)

  static constexpr int32_t kInstanceCount = 8;

  // The way MCI commands are sent; tests put their own in front of the
  // platform's mciSendCommandA (null restores it).
  using MciSender = MCIERROR (*)(MCIDEVICEID device, UINT message, DWORD_PTR flags,
                                 DWORD_PTR params);
  static void SetMciSender(MciSender sender);

  // The most recently constructed device that still exists, or null.
  static ZWin32CdaDevice* GetCurrent();

  HRESULT Initialize() override;
  HRESULT Shutdown() override;
  int32_t GetKind() override { return kSoundKindCdaTrack; }
  // A free instance for the entry (the CD is not started), or null.
  ZSoundInstance* Play(ZSoundDescriptor* entry) override;
  HRESULT Prepare(ZSoundDescriptor*) override { return 0; }
  HRESULT Unload(ZSoundDescriptor*) override { return 0; }
  HRESULT Update(int32_t elapsed) override;
  HRESULT SetVolume(float volume) override;
  float GetVolume() override { return m_volume; }
  HRESULT StopDevice() override { return E_NOTIMPL; }
  HRESULT PauseDevice() override { return CountPause(); }
  HRESULT ResumeDevice() override { return CountPause(); }
  HRESULT SetSetting(int32_t*) override { return E_NOTIMPL; }
  ZuvClass* GetClass() override { return &c_class; }

  // Starts the instance's section: 1 when a section of at least its
  // priority plays already, E_FAIL when the CD refuses, else 0.
  HRESULT PlayTrack(ZCdaSoundInstance* instance);
  // Stops the CD when the instance's section plays: 1 when it does not.
  HRESULT StopTrack(ZCdaSoundInstance* instance);

  // TMSF position: track | minutes << 8 | seconds << 16 (frame 0).
  static DWORD Tmsf(int32_t track, int32_t seconds);

  bool IsPlaying() const { return m_playing; }
  int32_t GetCountdown() const { return m_countdown; }
  ZCdaData* GetCurrentEntry() const { return m_currentEntry; }
  ZCdaSoundInstance* GetCurrentInstance() const { return m_currentInstance; }
  MCIDEVICEID GetDeviceId() const { return m_deviceId; }
  int32_t GetPauseCount() const { return m_pauseCount; }
  void SetDriveElement(const char* element) { m_element = element; }
  // The current section's instance was released.
  void ForgetInstance() { m_currentInstance = nullptr; }

 private:
  ZWin32CdaDevice();
  ~ZWin32CdaDevice();

  MCIERROR Send(UINT message, DWORD_PTR flags, void* params);
  HRESULT StartTrack(ZCdaData* entry, ZCdaSoundInstance* instance);
  HRESULT SetTimeFormat();
  HRESULT CountPause();

  float m_volume = 1.0f;
  bool m_playing = false;
  int32_t m_pauseCount = 0;
  bool m_looping = false;
  int32_t m_countdown = 0;
  ZuvPtr<ZCdaData> m_currentEntry;
  ZCdaSoundInstance* m_currentInstance = nullptr;
  ZCdaSoundInstance m_instances[kInstanceCount];
  MCIDEVICEID m_deviceId = kNoDevice;
  ZString m_element;

  static constexpr MCIDEVICEID kNoDevice = static_cast<MCIDEVICEID>(-1);
};

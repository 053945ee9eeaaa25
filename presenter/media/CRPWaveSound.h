// The sound-device object (id 16381): opens and closes the output device,
// falling back to simpler formats when one is refused, sets and fades the
// device volume, and lets the device go while the application is inactive.
#pragma once

#include <cstdint>
#include <memory>

#include "CRPObject.h"
#include "CWaveOutDevice.h"

class CRPWaveSound : public CRPObject {
 public:
  // Kind 36, id 16381, locked and active; no device.
  CRPWaveSound();
  ~CRPWaveSound() override;

  // OPENDEVICE, CLOSEDEVICE, the volume messages, FADESOUND, PAUSE and
  // RESUME; every other message is ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;
  void SaveAndIce() override {}
  void Restore() override {}
  // The fade, once per tick while one runs.
  void Update() override;
  // A fade moves the volume on every kFadeStepMs.
  static constexpr uint32_t kFadeStepMs = 10;
  uint32_t MsUntilDue(uint32_t /*now*/) const override { return m_fadeActive ? kFadeStepMs : kNeverDue; }
  // Pause: the first one lets the device go (its voices are kept).
  void OnAppDeactivate() override;
  // Resume: the last one opens the device again.
  void OnAppActivate() override;

  // Opens the device for the format or, when no device accepts it, for a
  // simpler one: stereo becomes mono, mono becomes stereo with 8 bits fewer,
  // down to 8-bit mono. Returns whether a device is open.
  bool OpenDevice(uint32_t rate, int32_t bits, int32_t channels);
  // Closes the device and forgets it (sounds that still hold it find it
  // closed).
  void CloseDevice();
  bool IsOpen() const { return m_open; }
  const std::shared_ptr<CWaveOutDevice>& GetDevice() const { return m_device; }

  // The sound-device object of the current registry, or null.
  static CRPWaveSound* Find();

  int32_t GetPauseCount() const { return m_pauseCount; }
  uint32_t GetNormalVolume() const { return m_normalVolume; }
  bool IsFading() const { return m_fadeActive; }

 private:
  void SetBothHalves(uint32_t half);
  void StartFade(int32_t leftPercent, int32_t rightPercent, int32_t duration);

  std::shared_ptr<CWaveOutDevice> m_device;
  bool m_open = false;
  int32_t m_pauseCount = 0;
  bool m_resuming = false;
  uint32_t m_normalVolume = 0xFFFFFFFFu;
  bool m_fadeActive = false;
  uint32_t m_fadeStart = 0;
  int32_t m_fadeDuration = 0;
  uint32_t m_fadeFrom = 0;
  uint32_t m_fadeTo = 0;
  uint32_t m_fadeCurrent = 0;
};

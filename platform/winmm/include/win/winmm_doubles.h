// Test doubles of the multimedia services' seams, for tests of the layer
// and of its callers.
#pragma once

#include <string>

#include "win/winmm.h"

namespace zwin {

// A sound system whose driver, device list and outputs a test scripts, to
// stand in for a machine without a sound device or with a busy one. It
// keeps the real one's rules: Open answers 0 with a reason when it cannot,
// and the counts show that every started driver is stopped again. It opens
// no output: the working case is the real system's.
class ScriptedSoundSystem final : public SoundSystem {
 public:
  // driverStarts false: no driver (why "no driver"); devices: what the
  // driver lists (-1: it cannot tell). Outputs never open (why "Device or
  // resource busy").
  ScriptedSoundSystem(bool driverStarts, int devices) : m_driverStarts(driverStarts), m_devices(devices) {}

  bool StartDriver(std::string* why) override {
    if (!m_driverStarts) {
      if (why) *why = "no driver";
      return false;
    }
    ++running;
    return true;
  }
  void StopDriver() override { --running; }
  int DeviceCount() override { return m_devices; }
  uint32_t Open(const WAVEFORMATEX&, Fill, void*, std::string* why) override {
    ++opens;
    if (why) *why = "Device or resource busy";
    return 0;
  }
  void Close(uint32_t) override { ++closes; }
  void Lock(uint32_t) override {}
  void Unlock(uint32_t) override {}

  int running = 0;  // drivers started and not stopped
  int opens = 0;    // outputs asked for
  int closes = 0;   // outputs closed (none was opened)

 private:
  bool m_driverStarts;
  int m_devices;
};

// The sound system for a scope: the Sdl back end over `system` (null: SDL's
// own), the silent-output notice not yet given; SDL's own again after.
class SoundSystemScope {
 public:
  explicit SoundSystemScope(SoundSystem* system) {
    SetWaveOutBackend(WaveOutBackend::Sdl);
    SetSoundSystem(system);
    ForgetSilentOutputNotice();
  }
  ~SoundSystemScope() { SetSoundSystem(nullptr); }
  SoundSystemScope(const SoundSystemScope&) = delete;
  SoundSystemScope& operator=(const SoundSystemScope&) = delete;
};

}  // namespace zwin

// One OpenAL output (device and context) behind a DirectSound object, its
// buffers and the music stand-in. Every OpenAL call is made with the device's
// context current on the calling thread and under the device mutex (Guard).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "win/dsound.h"
#include "win/dsound_output.h"

namespace zwin::dsound {

class SoundBuffer;
class PrimaryBuffer;

// Listener state in DirectSound's terms (left-handed coordinates).
struct ListenerState {
  D3DVECTOR position{0, 0, 0};
  D3DVECTOR velocity{0, 0, 0};
  D3DVECTOR front{0, 0, 1};
  D3DVECTOR top{0, 1, 0};
  float distanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
  float rolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
  float dopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
};

class AudioDevice final : public ZwinAudioDevice,
                          public std::enable_shared_from_this<AudioDevice> {
 public:
  // Opens the output selected by ZwinSetAudioOutput at `frequency`; null when
  // there is no device.
  static std::shared_ptr<AudioDevice> Open(uint32_t frequency);
  ~AudioDevice() override;

  // Locks the device and makes its context current on this thread.
  class Guard {
   public:
    explicit Guard(AudioDevice& device);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    std::lock_guard<std::recursive_mutex> lock_;
  };

  bool IsLoopback() const { return loopback_; }
  // Changes the output frequency (the primary buffer's format).
  bool Reset(uint32_t frequency);
  HRESULT Render(float* interleaved, uint32_t frames);

  // Buffers with 3D control register here so that listener-wide settings
  // (rolloff, deferred commits) reach them.
  void Register3D(SoundBuffer* buffer);
  void Unregister3D(SoundBuffer* buffer);
  const std::vector<SoundBuffer*>& Buffers3D() const { return buffers3D_; }
  ListenerState listener;
  // The DirectSound object's cooperative level (0 until set) and its one
  // primary buffer while it exists.
  DWORD cooperativeLevel = 0;
  PrimaryBuffer* primary = nullptr;
  // Pushes the listener state to OpenAL.
  void ApplyListener();
  void SetMasterGain(float gain);

  // ZwinAudioDevice
  uint32_t Frequency() override;
  uint64_t Now() override;
  uint64_t AddTimer(uint64_t at, std::function<void()> fn) override;
  void CancelTimer(uint64_t id) override;
  std::recursive_mutex& Mutex() override { return mutex_; }

 private:
  AudioDevice(ALCdevice* device, ALCcontext* context, bool loopback, uint32_t frequency);
  bool NextTimer(uint64_t* at);
  void FireDueTimers();
  void WorkerLoop();

  struct Timer {
    uint64_t at;
    uint64_t id;
    std::function<void()> fn;
  };

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  uint32_t frequency_;
  std::recursive_mutex mutex_;
  std::vector<SoundBuffer*> buffers3D_;
  std::vector<Timer> timers_;
  uint64_t nextTimerId_ = 1;
  // Loopback: frames rendered. System: frames counted from the clock, kept
  // continuous across frequency changes.
  uint64_t rendered_ = 0;
  uint64_t clockBase_ = 0;
  std::chrono::steady_clock::time_point clockStart_;
  std::thread worker_;
  std::condition_variable_any wake_;
  bool stopping_ = false;
};

}  // namespace zwin::dsound

// A secondary DirectSound buffer over OpenAL. The bytes live in memory (Lock
// and Unlock work on them); Unlock uploads them to OpenAL.
//
// A buffer without 3D control plays on two sources placed hard left and hard
// right beside the listener, started together: one gain per output channel
// gives DirectSound's exact volume and pan (the pan attenuates one side by
// its absolute value in millibels). A stereo buffer feeds its left samples to
// the left source and its right samples to the right one. A buffer with 3D
// control is mono and plays on one positioned source.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AudioDevice.h"

namespace zwin::dsound {

// The OpenAL buffers made from one upload of a buffer's bytes (left and
// right are the same buffer for mono data). Deleted when no source uses them.
struct AlData {
  std::shared_ptr<AudioDevice> device;
  ALuint left = 0;
  ALuint right = 0;
  ~AlData();
};

// The bytes of a buffer and of its duplicates.
struct BufferStore {
  std::vector<uint8_t> bytes;
  std::shared_ptr<AlData> current;  // the latest upload; null before the first
};

class SoundBuffer final : public IDirectSoundBuffer, public IDirectSound3DBuffer {
 public:
  // Checks the description (secondary buffers only) and makes the buffer.
  static HRESULT Create(const std::shared_ptr<AudioDevice>& device, const DSBUFFERDESC& desc,
                        SoundBuffer** out);
  HRESULT Duplicate(SoundBuffer** out);
  AudioDevice* Device() const { return device_.get(); }

  // Listener-wide settings reach the 3D source through these.
  void ApplyRolloff();
  void CommitDeferred();

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IDirectSoundBuffer
  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
  HRESULT GetVolume(LPLONG volume) override;
  HRESULT GetPan(LPLONG pan) override;
  HRESULT GetFrequency(LPDWORD frequency) override;
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1,
               LPVOID* audioPtr2, LPDWORD audioBytes2, DWORD flags) override;
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD newPosition) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                 DWORD audioBytes2) override;

  // IDirectSound3DBuffer
  HRESULT GetAllParameters(LPDS3DBUFFER params) override;
  HRESULT GetConeAngles(LPDWORD inside, LPDWORD outside) override;
  HRESULT GetConeOrientation(D3DVECTOR* orientation) override;
  HRESULT GetConeOutsideVolume(LPLONG volume) override;
  HRESULT GetMaxDistance(float* distance) override;
  HRESULT GetMinDistance(float* distance) override;
  HRESULT GetMode(LPDWORD mode) override;
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT GetVelocity(D3DVECTOR* velocity) override;
  HRESULT SetAllParameters(LPCDS3DBUFFER params, DWORD apply) override;
  HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
  HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) override;
  HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
  HRESULT SetMaxDistance(float distance, DWORD apply) override;
  HRESULT SetMinDistance(float distance, DWORD apply) override;
  HRESULT SetMode(DWORD mode, DWORD apply) override;
  HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
  HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;

 private:
  SoundBuffer(std::shared_ptr<AudioDevice> device, DWORD flags, const WAVEFORMATEX& format,
              std::shared_ptr<BufferStore> store);
  ~SoundBuffer();
  bool Is3D() const { return (flags_ & DSBCAPS_CTRL3D) != 0; }
  int SourceCount() const { return Is3D() ? 1 : 2; }
  bool MakeSources();
  ALint SourceState() const;
  DWORD OffsetFrames() const;
  HRESULT Upload();
  void Bind();
  void ApplyGains();
  void ApplyPitch();
  void Apply3D();
  HRESULT Edit3D(DWORD apply, const std::function<void(DS3DBUFFER&)>& edit);

  std::atomic<ULONG> refs_{1};
  std::shared_ptr<AudioDevice> device_;
  DWORD flags_;
  WAVEFORMATEX format_;
  std::shared_ptr<BufferStore> store_;
  std::shared_ptr<AlData> bound_;
  ALuint sources_[2] = {0, 0};
  LONG volume_ = DSBVOLUME_MAX;
  LONG pan_ = DSBPAN_CENTER;
  DWORD frequency_;
  bool looping_ = false;
  // Where a stopped buffer resumes when its sources had to be rebound.
  std::optional<DWORD> pendingOffset_;
  DS3DBUFFER params_;
};

}  // namespace zwin::dsound

// The DirectSound object: opens the output on Initialize and makes buffers.
#pragma once

#include <atomic>
#include <memory>

#include "AudioDevice.h"

namespace zwin::dsound {

// Reference-counted COM object that starts with one reference and deletes itself when Release
// reaches zero.
class DirectSound final : public IDirectSound {
 public:
  DirectSound() = default;
  const std::shared_ptr<AudioDevice>& Device() const { return device_; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer,
                            LPUNKNOWN outer) override;
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                               IDirectSoundBuffer** duplicate) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT Initialize(const GUID* device) override;

 private:
  // Private so that only Release can destroy the object.
  ~DirectSound() = default;

  std::atomic<ULONG> refs_{1};
  // Null until Initialize succeeds. Every buffer created here holds its own shared reference, so
  // the device outlives this object while buffers remain.
  std::shared_ptr<AudioDevice> device_;
};

}  // namespace zwin::dsound

/*
 * Implements the DirectSound object that applications create through COM, plus the exported
 * helpers that reach its audio device. Initialize opens the single AudioDevice at 22050 Hz and
 * records in a flag whether no output was found; every later call needs that device and takes its
 * mutex. CreateSoundBuffer hands out one shared primary buffer or builds a secondary SoundBuffer.
 * DuplicateSoundBuffer copies a SoundBuffer that belongs to the same device. ZwinRenderAudio and
 * ZwinAudioDeviceOf accept only objects made here, which they check with dynamic_cast.
 */
#include "DirectSound.h"

#include <atomic>

#include "PrimaryBuffer.h"
#include "SoundBuffer.h"
#include "win/objbase.h"

namespace zwin::dsound {
namespace {

// Output rate the device opens with; PrimaryBuffer::SetFormat can change it later through
// AudioDevice::Reset.
constexpr uint32_t kDefaultFrequency = 22050;

// Whether the last Initialize found no output device (ZwinAudioOutputMissing).
std::atomic<bool> c_outputMissing{false};

// The 32-bit layouts of the description (with and without the 3D algorithm).
bool ValidDescSize(DWORD size) { return size == sizeof(DSBUFFERDESC) || size == 36 || size == 20; }

}  // namespace

HRESULT DirectSound::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // IDirectSound8 is answered with the same IDirectSound pointer as the other two ids.
  if (riid != IID_IUnknown && riid != IID_IDirectSound && riid != IID_IDirectSound8)
    return E_NOINTERFACE;
  *ppv = static_cast<IDirectSound*>(this);
  AddRef();
  return S_OK;
}

ULONG DirectSound::AddRef() { return ++refs_; }

ULONG DirectSound::Release() {
  const ULONG left = --refs_;
  // Deleting at zero is the only way the object ends, because the destructor is private.
  if (left == 0) delete this;
  return left;
}

HRESULT DirectSound::Initialize(const GUID* device) {
  // Only the first Initialize can open a device; later calls fail without touching the flag below.
  if (device_) return DSERR_ALREADYINITIALIZED;
  // Another device than the default one does not exist here.
  if (!device || *device == GUID_NULL || *device == DSDEVID_DefaultPlayback)
    device_ = AudioDevice::Open(kDefaultFrequency);
  // Updated on every Initialize that gets this far, whether a non-default device id was refused or
  // opening failed, so ZwinAudioOutputMissing reflects the latest attempt.
  c_outputMissing = !device_;
  return device_ ? DS_OK : DSERR_NODRIVER;
}

HRESULT DirectSound::SetCooperativeLevel(HWND window, DWORD level) {
  if (!device_) return DSERR_UNINITIALIZED;
  // A null window is rejected, and so is any level outside DSSCL_NORMAL..DSSCL_WRITEPRIMARY. The
  // stored level is what PrimaryBuffer::SetFormat compares against DSSCL_PRIORITY.
  if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  device_->cooperativeLevel = level;
  return DS_OK;
}

HRESULT DirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer,
                                       LPUNKNOWN outer) {
  if (!desc || !buffer || !ValidDescSize(desc->dwSize)) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!device_) return DSERR_UNINITIALIZED;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer takes no size or format of its own; its format is chosen later with
    // SetFormat.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    // There is one primary buffer; asking again hands out the same one.
    if (device_->primary) {
      // The existing primary gains a reference, so each caller owns exactly one Release.
      device_->primary->AddRef();
      *buffer = device_->primary;
    } else {
      *buffer = new PrimaryBuffer(device_, desc->dwFlags);
    }
    return DS_OK;
  }
  SoundBuffer* made = nullptr;
  // Create writes made only on success, so *buffer stays null when it fails.
  const HRESULT hr = SoundBuffer::Create(device_, *desc, &made);
  if (SUCCEEDED(hr)) *buffer = made;
  return hr;
}

HRESULT DirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                          IDirectSoundBuffer** duplicate) {
  if (!original || !duplicate) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  if (!device_) return DSERR_UNINITIALIZED;
  auto* source = dynamic_cast<SoundBuffer*>(original);
  // Only a SoundBuffer of this same device can be duplicated. A primary buffer fails the
  // dynamic_cast, and a buffer of another DirectSound object fails the device check.
  if (!source || source->Device() != device_.get()) return DSERR_INVALIDCALL;
  SoundBuffer* made = nullptr;
  const HRESULT hr = source->Duplicate(&made);
  if (SUCCEEDED(hr)) *duplicate = made;
  return hr;
}

namespace {

// DirectSound registers its class with COM when the library loads.
const bool kRegistered = [] {
  // Runs during this library's static initialization, before any CoCreateInstance can ask for the
  // class.
  ZwinRegisterComClass(CLSID_DirectSound8, [](REFIID riid, void** ppv) {
    auto* ds = new DirectSound();
    const HRESULT hr = ds->QueryInterface(riid, ppv);
    // QueryInterface adds the caller's reference, and this Release drops the construction
    // reference. On success the count goes 1 to 2 to 1; on failure it goes 1 to 0 and the object
    // is deleted.
    ds->Release();
    return hr;
  });
  return true;
}();

}  // namespace
}  // namespace zwin::dsound

HRESULT ZwinRenderAudio(IDirectSound* directSound, float* interleaved, uint32_t frames) {
  auto* ds = dynamic_cast<zwin::dsound::DirectSound*>(directSound);
  // Objects not made by this library fail with E_INVALIDARG.
  if (!ds) return E_INVALIDARG;
  if (!ds->Device()) return DSERR_UNINITIALIZED;
  return ds->Device()->Render(interleaved, frames);
}

std::shared_ptr<ZwinAudioDevice> ZwinAudioDeviceOf(IDirectSound* directSound) {
  auto* ds = dynamic_cast<zwin::dsound::DirectSound*>(directSound);
  if (!ds) return nullptr;
  return ds->Device();
}

bool ZwinAudioOutputMissing() { return zwin::dsound::c_outputMissing; }

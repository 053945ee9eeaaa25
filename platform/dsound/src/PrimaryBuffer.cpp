/*
 * Implements the primary buffer, which holds no samples. Its format chooses the device's output
 * rate, its volume sets the master gain, and when created with 3D control it also serves as the
 * listener. The constructor records itself as the device's primary and the destructor clears that
 * record under the device mutex, which lets DirectSound hand out the same object again. Listener
 * changes pass through EditListener into a pending copy. Immediate changes are copied into the
 * device's listener and pushed to OpenAL at once; deferred changes wait for
 * CommitDeferredSettings, which also makes every registered 3D buffer reapply its own parameters.
 */
#include "PrimaryBuffer.h"

#include <algorithm>
#include <cstring>

#include "Levels.h"
#include "SoundBuffer.h"

namespace zwin::dsound {

PrimaryBuffer::PrimaryBuffer(std::shared_ptr<AudioDevice> device, DWORD flags)
    : device_(std::move(device)), flags_(flags), pending_(device_->listener) {
  // DirectSound's primary format until SetFormat: 22050 Hz, 8-bit stereo.
  format_ = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
  // Only the rate follows the device. For example, a device at 44100 Hz with the 2-byte frames
  // above gives nAvgBytesPerSec 88200.
  format_.nSamplesPerSec = device_->Frequency();
  format_.nAvgBytesPerSec = format_.nSamplesPerSec * format_.nBlockAlign;
  // Set here without a lock of its own; CreateSoundBuffer already holds the device mutex when it
  // constructs this object.
  device_->primary = this;
}

PrimaryBuffer::~PrimaryBuffer() {
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // Compares identity, so destroying a primary that has already been replaced leaves the device's
  // current one in place.
  if (device_->primary == this) device_->primary = nullptr;
}

HRESULT PrimaryBuffer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The listener interface is offered only to primaries created with DSBCAPS_CTRL3D.
  if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer) {
    *ppv = static_cast<IDirectSoundBuffer*>(this);
  } else if (riid == IID_IDirectSound3DListener && (flags_ & DSBCAPS_CTRL3D)) {
    *ppv = static_cast<IDirectSound3DListener*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG PrimaryBuffer::AddRef() { return ++refs_; }

ULONG PrimaryBuffer::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT PrimaryBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  // The mix has no readable cursor, so both cursors report 0.
  if (playCursor) *playCursor = 0;
  if (writeCursor) *writeCursor = 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) {
  return CopyFormat(format_, format, sizeAllocated, sizeWritten);
}

HRESULT PrimaryBuffer::GetVolume(LPLONG volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = volume_;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetPan(LPLONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::GetFrequency(LPDWORD) { return DSERR_CONTROLUNAVAIL; }

// Reports playing and looping together, because Play accepts only looping.
HRESULT PrimaryBuffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  *status = playing_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
  return DS_OK;
}

// The mix is never written directly.
HRESULT PrimaryBuffer::Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) {
  return DSERR_PRIOLEVELNEEDED;
}
HRESULT PrimaryBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) { return DSERR_INVALIDCALL; }

HRESULT PrimaryBuffer::Play(DWORD, DWORD, DWORD flags) {
  // Only looping play is accepted. The flag affects nothing but GetStatus; sound output does not
  // depend on it.
  if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  playing_ = true;
  return DS_OK;
}

HRESULT PrimaryBuffer::Stop() {
  playing_ = false;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetCurrentPosition(DWORD) { return DSERR_INVALIDCALL; }

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format) {
  if (!format) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // Changing the output format requires DSSCL_PRIORITY or higher, as set by SetCooperativeLevel.
  if (device_->cooperativeLevel < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  const WAVEFORMATEX& f = *format;
  // Accepts 8- or 16-bit PCM, mono or stereo, with a consistent block align; for example, 16-bit
  // stereo needs nBlockAlign 2 * 16 / 8 = 4.
  if (f.wFormatTag != WAVE_FORMAT_PCM || (f.nChannels != 1 && f.nChannels != 2) ||
      (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) ||
      f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX ||
      f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
    return DSERR_BADFORMAT;
  // The device is reset before format_ is stored, so a failed reset leaves the reported format
  // unchanged.
  if (!device_->Reset(f.nSamplesPerSec)) return DSERR_GENERIC;
  format_ = f;
  // cbSize is zeroed and nAvgBytesPerSec is recomputed instead of copied from the caller; for
  // example, 44100 Hz with block align 4 stores 176400.
  format_.cbSize = 0;
  format_.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = volume;
  // For example, -2000 mB gives a gain of 10^-1 = 0.1, and DSBVOLUME_MIN gives silence.
  device_->SetMasterGain(GainOfMillibels(volume));
  return DS_OK;
}

HRESULT PrimaryBuffer::SetPan(LONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::SetFrequency(DWORD) { return DSERR_CONTROLUNAVAIL; }

// ---------------------------------------------------------------- listener

HRESULT PrimaryBuffer::EditListener(DWORD apply,
                                    const std::function<void(ListenerState&)>& edit) {
  // apply must be DS3D_IMMEDIATE or DS3D_DEFERRED; any larger value is rejected before locking.
  if (apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // Edits a copy, so an out-of-range factor leaves pending_ and the device unchanged.
  ListenerState s = pending_;
  edit(s);
  // Written as "not in range" so that a NaN factor also fails, since every comparison with NaN is
  // false.
  if (!(s.distanceFactor >= DS3D_MINDISTANCEFACTOR && s.distanceFactor <= DS3D_MAXDISTANCEFACTOR) ||
      !(s.rolloffFactor >= DS3D_MINROLLOFFFACTOR && s.rolloffFactor <= DS3D_MAXROLLOFFFACTOR) ||
      !(s.dopplerFactor >= DS3D_MINDOPPLERFACTOR && s.dopplerFactor <= DS3D_MAXDOPPLERFACTOR))
    return DSERR_INVALIDPARAM;
  pending_ = s;
  // Deferred edits pile up in pending_ on top of earlier ones until the commit.
  if (apply == DS3D_DEFERRED) {
    deferred_ = true;
    return DS_OK;
  }
  // An immediate edit also pushes any earlier deferred edits, because they are already folded into
  // pending_.
  device_->listener = pending_;
  device_->ApplyListener();
  return DS_OK;
}

HRESULT PrimaryBuffer::CommitDeferredSettings() {
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  if (deferred_) {
    device_->listener = pending_;
    device_->ApplyListener();
    deferred_ = false;
  }
  // Buffers are committed even when the listener had nothing deferred; each one reapplies all of
  // its 3D parameters.
  for (SoundBuffer* b : device_->Buffers3D()) b->CommitDeferred();
  return DS_OK;
}

HRESULT PrimaryBuffer::GetAllParameters(LPDS3DLISTENER params) {
  // dwSize must match DS3DLISTENER exactly.
  if (!params || params->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // The getters read pending_, so values set with DS3D_DEFERRED are reported before they are
  // committed.
  params->vPosition = pending_.position;
  params->vVelocity = pending_.velocity;
  params->vOrientFront = pending_.front;
  params->vOrientTop = pending_.top;
  params->flDistanceFactor = pending_.distanceFactor;
  params->flRolloffFactor = pending_.rolloffFactor;
  params->flDopplerFactor = pending_.dopplerFactor;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetAllParameters(LPCDS3DLISTENER params, DWORD apply) {
  if (!params || params->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
  // All fields are replaced together and validated as one set, so a single bad factor rejects the
  // whole call.
  return EditListener(apply, [&](ListenerState& s) {
    s.position = params->vPosition;
    s.velocity = params->vVelocity;
    s.front = params->vOrientFront;
    s.top = params->vOrientTop;
    s.distanceFactor = params->flDistanceFactor;
    s.rolloffFactor = params->flRolloffFactor;
    s.dopplerFactor = params->flDopplerFactor;
  });
}

HRESULT PrimaryBuffer::GetDistanceFactor(float* factor) {
  if (!factor) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  *factor = pending_.distanceFactor;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetDopplerFactor(float* factor) {
  if (!factor) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  *factor = pending_.dopplerFactor;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetRolloffFactor(float* factor) {
  if (!factor) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  *factor = pending_.rolloffFactor;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
  if (!front || !top) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  *front = pending_.front;
  *top = pending_.top;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetPosition(D3DVECTOR* position) {
  if (!position) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  *position = pending_.position;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetVelocity(D3DVECTOR* velocity) {
  if (!velocity) return DSERR_INVALIDPARAM;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  *velocity = pending_.velocity;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetDistanceFactor(float factor, DWORD apply) {
  return EditListener(apply, [&](ListenerState& s) { s.distanceFactor = factor; });
}

HRESULT PrimaryBuffer::SetDopplerFactor(float factor, DWORD apply) {
  return EditListener(apply, [&](ListenerState& s) { s.dopplerFactor = factor; });
}

HRESULT PrimaryBuffer::SetRolloffFactor(float factor, DWORD apply) {
  return EditListener(apply, [&](ListenerState& s) { s.rolloffFactor = factor; });
}

HRESULT PrimaryBuffer::SetOrientation(float frontX, float frontY, float frontZ, float topX,
                                      float topY, float topZ, DWORD apply) {
  return EditListener(apply, [&](ListenerState& s) {
    s.front = {frontX, frontY, frontZ};
    s.top = {topX, topY, topZ};
  });
}

HRESULT PrimaryBuffer::SetPosition(float x, float y, float z, DWORD apply) {
  return EditListener(apply, [&](ListenerState& s) { s.position = {x, y, z}; });
}

HRESULT PrimaryBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
  return EditListener(apply, [&](ListenerState& s) { s.velocity = {x, y, z}; });
}

}  // namespace zwin::dsound

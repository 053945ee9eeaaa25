/*
 * Implements secondary buffers. The caller's PCM bytes live in a BufferStore shared with any
 * duplicates, and they become OpenAL buffers (AlData) only on Unlock or on the first Play. A 3D
 * buffer's controls act on its first source, which is fed mono data. Any other buffer uses two
 * head-relative sources placed left and right, with stereo split into one mono buffer per channel,
 * so pan is done with per-source gains. Volume, pan, frequency and 3D parameters are kept in
 * fields and pushed to the sources by the Apply methods. Public entry points take an
 * AudioDevice::Guard, and helpers such as Upload and Bind expect it to be held.
 */
#include "SoundBuffer.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <new>

#include "Levels.h"

namespace zwin::dsound {
namespace {

// Starting 3D parameters for every new buffer: at the origin, not moving, default cone angles
// pointing along +z, normal mode.
constexpr DS3DBUFFER kDefault3D = {
    sizeof(DS3DBUFFER),   {0, 0, 0}, {0, 0, 0}, DS3D_DEFAULTCONEANGLE,
    DS3D_DEFAULTCONEANGLE, {0, 0, 1}, DS3D_DEFAULTCONEOUTSIDEVOLUME,
    DS3D_DEFAULTMINDISTANCE, DS3D_DEFAULTMAXDISTANCE, DS3DMODE_NORMAL};

bool ValidFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Besides the ranges, the inside cone angle may not exceed the outside one, and both distances
// must be positive. Edit3D refuses an invalid set as a whole.
bool Valid3D(const DS3DBUFFER& p) {
  return p.dwInsideConeAngle <= DS3D_MAXCONEANGLE && p.dwOutsideConeAngle <= DS3D_MAXCONEANGLE &&
         p.dwInsideConeAngle <= p.dwOutsideConeAngle && p.lConeOutsideVolume >= DSBVOLUME_MIN &&
         p.lConeOutsideVolume <= DSBVOLUME_MAX && p.flMinDistance > 0.0f &&
         p.flMaxDistance > 0.0f && p.dwMode <= DS3DMODE_DISABLE;
}

// Used for both channels, because stereo data is split into mono buffers before upload.
ALenum MonoFormat(const WAVEFORMATEX& f) {
  return f.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
}

}  // namespace

// Takes the guard because the last reference can be dropped from a buffer's destructor, from
// Upload or from Bind. The right buffer is deleted separately only when it is a distinct name;
// mono and 3D data use one name for both sides.
AlData::~AlData() {
  AudioDevice::Guard guard(*device);
  if (right && right != left) alDeleteBuffers(1, &right);
  if (left) alDeleteBuffers(1, &left);
}

HRESULT SoundBuffer::Create(const std::shared_ptr<AudioDevice>& device, const DSBUFFERDESC& desc,
                            SoundBuffer** out) {
  const DWORD flags = desc.dwFlags;
  // The format is checked before the size, so a missing or bad format reports DSERR_BADFORMAT.
  if (!desc.lpwfxFormat || !ValidFormat(*desc.lpwfxFormat)) return DSERR_BADFORMAT;
  if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX)
    return DSERR_INVALIDPARAM;
  // 3D buffers must be mono and cannot pan.
  if ((flags & DSBCAPS_CTRL3D) && ((flags & DSBCAPS_CTRLPAN) || desc.lpwfxFormat->nChannels != 1))
    return DSERR_INVALIDPARAM;
  auto store = std::make_shared<BufferStore>();
  try {
    // Fills the store with silence: 0x80 is the midpoint of unsigned 8-bit PCM and 0 is the
    // midpoint of signed 16-bit PCM.
    store->bytes.assign(desc.dwBufferBytes, desc.lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  // No OpenAL data exists yet; it is uploaded on the first Unlock or Play.
  auto* buffer = new SoundBuffer(device, flags, *desc.lpwfxFormat, std::move(store));
  if (!buffer->MakeSources()) {
    // Release drops the only reference and deletes the half-made buffer. Its destructor skips
    // source cleanup because MakeSources left sources_[0] at 0.
    buffer->Release();
    return DSERR_OUTOFMEMORY;
  }
  *out = buffer;
  return DS_OK;
}

SoundBuffer::SoundBuffer(std::shared_ptr<AudioDevice> device, DWORD flags,
                         const WAVEFORMATEX& format, std::shared_ptr<BufferStore> store)
    : device_(std::move(device)),
      flags_(flags),
      format_(format),
      store_(std::move(store)),
      frequency_(format.nSamplesPerSec),
      params_(kDefault3D) {
  format_.cbSize = 0;
}

SoundBuffer::~SoundBuffer() {
  {
    AudioDevice::Guard guard(*device_);
    // Sources are stopped and detached before they are deleted, and bound_ is dropped only
    // afterwards, so any AlData freed here is no longer attached to a source.
    if (sources_[0]) {
      alSourceStopv(SourceCount(), sources_);
      for (int i = 0; i < SourceCount(); ++i) alSourcei(sources_[i], AL_BUFFER, 0);
      alDeleteSources(SourceCount(), sources_);
    }
    bound_.reset();
    store_.reset();
    // Removed from the device's 3D list so that CommitDeferredSettings never reaches a destroyed
    // buffer.
    if (Is3D()) device_->Unregister3D(this);
  }
}

bool SoundBuffer::MakeSources() {
  AudioDevice::Guard guard(*device_);
  // Clears any earlier error so the check below sees only the result of alGenSources.
  alGetError();
  alGenSources(SourceCount(), sources_);
  if (alGetError() != AL_NO_ERROR) {
    // Zeroed so the destructor knows there are no sources to delete.
    sources_[0] = sources_[1] = 0;
    return false;
  }
  if (Is3D()) {
    device_->Register3D(this);
    Apply3D();
  } else {
    // Non-3D sources sit head-relative, one unit to the left and one to the right, with rolloff 0.
    // Distance therefore never changes their gain, and each source carries one side.
    for (int i = 0; i < 2; ++i) {
      alSourcei(sources_[i], AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(sources_[i], AL_POSITION, i == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
      alSourcef(sources_[i], AL_ROLLOFF_FACTOR, 0.0f);
    }
  }
  ApplyGains();
  ApplyPitch();
  return true;
}

HRESULT SoundBuffer::Duplicate(SoundBuffer** out) {
  AudioDevice::Guard guard(*device_);
  // The copy shares store_, and with it any uploaded AlData, but gets its own sources. It is bound
  // to the data only when it first plays.
  auto* copy = new SoundBuffer(device_, flags_, format_, store_);
  // Copies the controls only; position, pause state and looping are not carried over.
  copy->volume_ = volume_;
  copy->pan_ = pan_;
  copy->frequency_ = frequency_;
  copy->params_ = params_;
  if (!copy->MakeSources()) {
    copy->Release();
    return DSERR_OUTOFMEMORY;
  }
  *out = copy;
  return DS_OK;
}

HRESULT SoundBuffer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer) {
    *ppv = static_cast<IDirectSoundBuffer*>(this);
  } else if (riid == IID_IDirectSound3DBuffer && Is3D()) {
    *ppv = static_cast<IDirectSound3DBuffer*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG SoundBuffer::AddRef() { return ++refs_; }

ULONG SoundBuffer::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Reads the first source only; any second source is started, paused and stopped together with it
// by the ...v calls.
ALint SoundBuffer::SourceState() const {
  ALint state = AL_INITIAL;
  alGetSourcei(sources_[0], AL_SOURCE_STATE, &state);
  return state;
}

DWORD SoundBuffer::OffsetFrames() const {
  // A saved offset takes precedence over OpenAL's, because it is the position the next Play will
  // seek to.
  if (pendingOffset_) return *pendingOffset_;
  ALint offset = 0;
  alGetSourcei(sources_[0], AL_SAMPLE_OFFSET, &offset);
  // Offsets are in frames, and negative values are clamped to 0.
  return static_cast<DWORD>(std::max(offset, 0));
}

// Makes new OpenAL buffers from the bytes; the sources of this buffer move to
// them at once, those of its duplicates when they next start.
HRESULT SoundBuffer::Upload() {
  // A partial trailing frame is dropped; for example, 10 bytes at block align 4 upload 2 frames (8
  // bytes).
  const size_t frames = store_->bytes.size() / format_.nBlockAlign;
  auto data = std::make_shared<AlData>();
  data->device = device_;
  alGetError();
  // Create guarantees that 3D buffers are mono. Mono data is uploaded as one buffer that serves
  // both sides.
  if (format_.nChannels == 1 || Is3D()) {
    alGenBuffers(1, &data->left);
    data->right = data->left;
    alBufferData(data->left, MonoFormat(format_), store_->bytes.data(),
                 static_cast<ALsizei>(frames * format_.nBlockAlign),
                 static_cast<ALsizei>(format_.nSamplesPerSec));
  } else {
    // De-interleaves the channels. For 16-bit stereo (block align 4, width 2), frame i's left
    // bytes are 4i..4i+1 and its right bytes are 4i+2..4i+3.
    const size_t width = format_.wBitsPerSample / 8;
    std::vector<uint8_t> side[2];
    for (int c = 0; c < 2; ++c) {
      side[c].resize(frames * width);
      for (size_t i = 0; i < frames; ++i)
        std::copy_n(&store_->bytes[i * format_.nBlockAlign + c * width], width,
                    &side[c][i * width]);
    }
    alGenBuffers(1, &data->left);
    alGenBuffers(1, &data->right);
    for (int c = 0; c < 2; ++c)
      alBufferData(c == 0 ? data->left : data->right, MonoFormat(format_), side[c].data(),
                   static_cast<ALsizei>(side[c].size()),
                   static_cast<ALsizei>(format_.nSamplesPerSec));
  }
  // On failure the store keeps its previous data, and the new AlData is released together with any
  // buffers it did generate.
  if (alGetError() != AL_NO_ERROR) return DSERR_OUTOFMEMORY;
  // Publishing into the shared store is what lets duplicates pick up the new data, because each
  // one compares bound_ with current in Bind.
  store_->current = std::move(data);
  Bind();
  return DS_OK;
}

void SoundBuffer::Bind() {
  if (bound_ == store_->current) return;
  // The state and offset are captured before the stop below, so a playing or paused buffer resumes
  // at the same frame on the new data.
  const ALint state = bound_ ? SourceState() : AL_INITIAL;
  const DWORD offset = bound_ ? OffsetFrames() : 0;
  alSourceStopv(SourceCount(), sources_);
  for (int i = 0; i < SourceCount(); ++i) alSourcei(sources_[i], AL_BUFFER, 0);
  bound_ = store_->current;
  // Reached only when the store has no data; the sources then stay empty.
  if (!bound_) return;
  alSourcei(sources_[0], AL_BUFFER, static_cast<ALint>(bound_->left));
  if (!Is3D()) alSourcei(sources_[1], AL_BUFFER, static_cast<ALint>(bound_->right));
  pendingOffset_.reset();
  if (state == AL_PLAYING) {
    for (int i = 0; i < SourceCount(); ++i)
      alSourcei(sources_[i], AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
    alSourcePlayv(SourceCount(), sources_);
  } else if (state == AL_PAUSED) {
    // The sources are now stopped rather than paused, so the paused position is kept in
    // pendingOffset_ for the next Play.
    pendingOffset_ = offset;
  }
}

void SoundBuffer::ApplyGains() {
  if (Is3D()) {
    alSourcef(sources_[0], AL_GAIN, GainOfMillibels(volume_));
    return;
  }
  // One side is attenuated by the pan, both by the volume.
  const double left = volume_ - std::max<LONG>(pan_, 0);
  const double right = volume_ + std::min<LONG>(pan_, 0);
  alSourcef(sources_[0], AL_GAIN, GainOfMillibels(left));
  alSourcef(sources_[1], AL_GAIN, GainOfMillibels(right));
}

void SoundBuffer::ApplyPitch() {
  // Pitch is the requested rate divided by the data's own rate; for example, 44100 set on 22050 Hz
  // data gives 2.0.
  const float pitch = static_cast<float>(frequency_) / static_cast<float>(format_.nSamplesPerSec);
  for (int i = 0; i < SourceCount(); ++i) alSourcef(sources_[i], AL_PITCH, pitch);
}

void SoundBuffer::Apply3D() {
  const ALuint s = sources_[0];
  const DS3DBUFFER& p = params_;
  const bool disabled = p.dwMode == DS3DMODE_DISABLE;
  // Head-relative mode and disabled mode both place the source relative to the listener; disabled
  // mode also pins it at the listener.
  alSourcei(s, AL_SOURCE_RELATIVE, p.dwMode == DS3DMODE_NORMAL ? AL_FALSE : AL_TRUE);
  if (disabled) {
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSource3f(s, AL_VELOCITY, 0, 0, 0);
  } else {
    // z is negated to turn DirectSound's left-handed coordinates into OpenAL's right-handed ones;
    // for example, (1, 2, 3) becomes (1, 2, -3).
    alSource3f(s, AL_POSITION, p.vPosition.x, p.vPosition.y, -p.vPosition.z);
    alSource3f(s, AL_VELOCITY, p.vVelocity.x, p.vVelocity.y, -p.vVelocity.z);
  }
  alSourcef(s, AL_CONE_INNER_ANGLE, static_cast<float>(p.dwInsideConeAngle));
  alSourcef(s, AL_CONE_OUTER_ANGLE, static_cast<float>(p.dwOutsideConeAngle));
  alSource3f(s, AL_DIRECTION, p.vConeOrientation.x, p.vConeOrientation.y, -p.vConeOrientation.z);
  alSourcef(s, AL_CONE_OUTER_GAIN, GainOfMillibels(p.lConeOutsideVolume));
  // DirectSound's minimum distance becomes OpenAL's reference distance, the distance at which no
  // attenuation applies.
  alSourcef(s, AL_REFERENCE_DISTANCE, p.flMinDistance);
  alSourcef(s, AL_MAX_DISTANCE, p.flMaxDistance);
  ApplyRolloff();
}

void SoundBuffer::ApplyRolloff() {
  if (!Is3D()) return;
  AudioDevice::Guard guard(*device_);
  // The listener rolloff is copied onto each 3D source, because OpenAL sets rolloff per source.
  // Disabled mode uses 0 so that distance is ignored.
  const float rolloff = params_.dwMode == DS3DMODE_DISABLE ? 0.0f : device_->listener.rolloffFactor;
  alSourcef(sources_[0], AL_ROLLOFF_FACTOR, rolloff);
}

void SoundBuffer::CommitDeferred() {
  AudioDevice::Guard guard(*device_);
  // Reapplies all of params_, which already contains any deferred edits.
  Apply3D();
}

// ---------------------------------------------------------------- playback

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  AudioDevice::Guard guard(*device_);
  // Both cursors report the play position in bytes; for example, frame 100 at block align 4 is
  // byte 400. Before any data is bound, both are 0.
  const DWORD position = bound_ ? OffsetFrames() * format_.nBlockAlign : 0;
  if (playCursor) *playCursor = position;
  if (writeCursor) *writeCursor = position;
  return DS_OK;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) {
  return CopyFormat(format_, format, sizeAllocated, sizeWritten);
}

HRESULT SoundBuffer::GetVolume(LPLONG volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = volume_;
  return DS_OK;
}

HRESULT SoundBuffer::GetPan(LPLONG pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = pan_;
  return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(LPDWORD frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  *frequency = frequency_;
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *status = 0;
  // A paused or stopped buffer reports 0, and so does one with no data bound yet.
  if (bound_ && SourceState() == AL_PLAYING)
    *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1,
                          LPVOID* audioPtr2, LPDWORD audioBytes2, DWORD flags) {
  if (!audioPtr1 || !audioBytes1) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  const DWORD size = static_cast<DWORD>(store_->bytes.size());
  // DSBLOCK_ENTIREBUFFER ignores offset and bytes and locks the whole store.
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    // The offset is replaced by the write cursor. The recursive device mutex lets this nested call
    // take the guard again.
    GetCurrentPosition(nullptr, &offset);
  }
  if (bytes == 0 || bytes > size || offset >= size) return DSERR_INVALIDPARAM;
  // A lock that runs past the end wraps to the start; for example, size 1000, offset 800 and bytes
  // 300 give 200 bytes at 800 and 100 bytes at 0.
  const DWORD first = std::min(bytes, size - offset);
  const DWORD second = bytes - first;
  // A wrapping lock needs both outputs for the second part.
  if (second && (!audioPtr2 || !audioBytes2)) return DSERR_INVALIDPARAM;
  *audioPtr1 = store_->bytes.data() + offset;
  *audioBytes1 = first;
  if (audioPtr2) *audioPtr2 = second ? store_->bytes.data() : nullptr;
  if (audioBytes2) *audioBytes2 = second;
  return DS_OK;
}

HRESULT SoundBuffer::Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                            DWORD audioBytes2) {
  AudioDevice::Guard guard(*device_);
  uint8_t* base = store_->bytes.data();
  const size_t size = store_->bytes.size();
  auto inside = [&](LPVOID p, DWORD n) {
    const auto* b = static_cast<uint8_t*>(p);
    // Accepts any range inside the store, not only the one Lock returned; n is checked against the
    // bytes left after p.
    return b >= base && b <= base + size && n <= static_cast<size_t>(base + size - b);
  };
  if (!audioPtr1 || !inside(audioPtr1, audioBytes1)) return DSERR_INVALIDPARAM;
  if (audioPtr2 && !inside(audioPtr2, audioBytes2)) return DSERR_INVALIDPARAM;
  // Every successful Unlock uploads the whole store again, whatever range was written.
  return Upload();
}

HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags) {
  AudioDevice::Guard guard(*device_);
  // Uploads only when the shared store has no data yet, so a duplicate whose original already
  // uploaded skips this step.
  if (!store_->current) {
    const HRESULT hr = Upload();
    if (FAILED(hr)) return hr;
  }
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  // Set before the early return, so calling Play on a playing buffer can still switch looping on
  // or off.
  for (int i = 0; i < SourceCount(); ++i) alSourcei(sources_[i], AL_LOOPING, looping_);
  if (SourceState() == AL_PLAYING) return DS_OK;  // only the looping flag changes
  // Picks up any data uploaded through a duplicate since this buffer last played.
  Bind();
  // Resumes from an offset saved by a rebind or by SetCurrentPosition.
  if (pendingOffset_) {
    for (int i = 0; i < SourceCount(); ++i)
      alSourcei(sources_[i], AL_SAMPLE_OFFSET, static_cast<ALint>(*pendingOffset_));
    pendingOffset_.reset();
  }
  alSourcePlayv(SourceCount(), sources_);
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD newPosition) {
  AudioDevice::Guard guard(*device_);
  // newPosition is in bytes and is rounded down to a whole frame; for example, byte 401 at block
  // align 4 is frame 100.
  if (newPosition >= store_->bytes.size()) return DSERR_INVALIDPARAM;
  const DWORD frame = newPosition / format_.nBlockAlign;
  const ALint state = bound_ ? SourceState() : AL_INITIAL;
  // A playing source is seeked directly, and so is a paused one unless an offset is already
  // pending. A pending offset while paused means Bind stopped the sources, so the frame is stored
  // for the next Play, as it is for stopped buffers.
  if (state == AL_PLAYING || (state == AL_PAUSED && !pendingOffset_)) {
    for (int i = 0; i < SourceCount(); ++i)
      alSourcei(sources_[i], AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
  } else {
    pendingOffset_ = frame;
  }
  return DS_OK;
}

// A secondary buffer's format is fixed at creation.
HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

HRESULT SoundBuffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  volume_ = volume;
  ApplyGains();
  return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  pan_ = pan;
  ApplyGains();
  return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  // DSBFREQUENCY_ORIGINAL restores the data's own rate, which gives pitch 1.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  frequency_ = frequency;
  ApplyPitch();
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  AudioDevice::Guard guard(*device_);
  // Pauses rather than stops, so the position survives and the next Play resumes from it.
  if (bound_ && SourceState() == AL_PLAYING) alSourcePausev(SourceCount(), sources_);
  return DS_OK;
}

// ---------------------------------------------------------------- 3D

HRESULT SoundBuffer::GetAllParameters(LPDS3DBUFFER params) {
  // Returns the stored values, including deferred ones that have not been applied yet.
  if (!params || params->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *params = params_;
  return DS_OK;
}

HRESULT SoundBuffer::GetConeAngles(LPDWORD inside, LPDWORD outside) {
  AudioDevice::Guard guard(*device_);
  // Either output may be null; only the outputs given are written.
  if (inside) *inside = params_.dwInsideConeAngle;
  if (outside) *outside = params_.dwOutsideConeAngle;
  return DS_OK;
}

HRESULT SoundBuffer::GetConeOrientation(D3DVECTOR* orientation) {
  if (!orientation) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *orientation = params_.vConeOrientation;
  return DS_OK;
}

HRESULT SoundBuffer::GetConeOutsideVolume(LPLONG volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *volume = params_.lConeOutsideVolume;
  return DS_OK;
}

HRESULT SoundBuffer::GetMaxDistance(float* distance) {
  if (!distance) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *distance = params_.flMaxDistance;
  return DS_OK;
}

HRESULT SoundBuffer::GetMinDistance(float* distance) {
  if (!distance) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *distance = params_.flMinDistance;
  return DS_OK;
}

HRESULT SoundBuffer::GetMode(LPDWORD mode) {
  if (!mode) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *mode = params_.dwMode;
  return DS_OK;
}

HRESULT SoundBuffer::GetPosition(D3DVECTOR* position) {
  if (!position) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *position = params_.vPosition;
  return DS_OK;
}

HRESULT SoundBuffer::GetVelocity(D3DVECTOR* velocity) {
  if (!velocity) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  *velocity = params_.vVelocity;
  return DS_OK;
}

HRESULT SoundBuffer::SetAllParameters(LPCDS3DBUFFER params, DWORD apply) {
  if (!params || params->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
  // Only the caller's dwSize is checked; the whole struct then replaces params_, provided Valid3D
  // accepts it.
  return Edit3D(apply, [&](DS3DBUFFER& p) { p = *params; });
}

HRESULT SoundBuffer::Edit3D(DWORD apply, const std::function<void(DS3DBUFFER&)>& edit) {
  // apply must be DS3D_IMMEDIATE or DS3D_DEFERRED; any larger value is rejected.
  if (apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  AudioDevice::Guard guard(*device_);
  DS3DBUFFER p = params_;
  edit(p);
  // The edit is validated as a whole, so a rejected edit changes nothing.
  if (!Valid3D(p)) return DSERR_INVALIDPARAM;
  params_ = p;
  // Deferred settings wait for the listener's CommitDeferredSettings.
  if (apply == DS3D_IMMEDIATE) Apply3D();
  return DS_OK;
}

HRESULT SoundBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
  return Edit3D(apply, [&](DS3DBUFFER& p) {
    p.dwInsideConeAngle = inside;
    p.dwOutsideConeAngle = outside;
  });
}

HRESULT SoundBuffer::SetConeOrientation(float x, float y, float z, DWORD apply) {
  return Edit3D(apply, [&](DS3DBUFFER& p) { p.vConeOrientation = {x, y, z}; });
}

HRESULT SoundBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
  return Edit3D(apply, [&](DS3DBUFFER& p) { p.lConeOutsideVolume = volume; });
}

HRESULT SoundBuffer::SetMaxDistance(float distance, DWORD apply) {
  return Edit3D(apply, [&](DS3DBUFFER& p) { p.flMaxDistance = distance; });
}

HRESULT SoundBuffer::SetMinDistance(float distance, DWORD apply) {
  return Edit3D(apply, [&](DS3DBUFFER& p) { p.flMinDistance = distance; });
}

HRESULT SoundBuffer::SetMode(DWORD mode, DWORD apply) {
  // A mode beyond DS3DMODE_DISABLE is refused by Valid3D.
  return Edit3D(apply, [&](DS3DBUFFER& p) { p.dwMode = mode; });
}

HRESULT SoundBuffer::SetPosition(float x, float y, float z, DWORD apply) {
  return Edit3D(apply, [&](DS3DBUFFER& p) { p.vPosition = {x, y, z}; });
}

HRESULT SoundBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
  return Edit3D(apply, [&](DS3DBUFFER& p) { p.vVelocity = {x, y, z}; });
}

}  // namespace zwin::dsound

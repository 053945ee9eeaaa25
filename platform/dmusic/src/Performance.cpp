/*
 * Plays segments by keeping one DirectSound buffer for each downloaded segment data and starting
 * each play as a duplicate of it, tracked as a Voice with its own id. InitAudio must succeed
 * first: every call guarded by Ready() fails with E_FAIL until it has set device_, and Shut clears
 * it again. voices_, downloads_ and the master settings are changed under the device's recursive
 * mutex. Segments are matched by the identity of their shared SegmentData, not by the Segment
 * object.
 */
#include "Performance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "win/objbase.h"

namespace zwin::dmusic {
namespace {

// Volume and frequency control are needed by ApplyVolume and ApplyTempo on every start.
constexpr DWORD kMusicBufferFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN;
constexpr DWORD kMaxOtherParam = 4096;

// A buffer whose status cannot be read counts as stopped, so DropFinished removes its voice.
bool Playing(IDirectSoundBuffer* buffer) {
  DWORD status = 0;
  return SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

}  // namespace

// Cross-casts from any interface pointer; null and objects of other classes give null.
Performance* Performance::From(IUnknown* object) {
  return object ? dynamic_cast<Performance*>(object) : nullptr;
}

Performance::~Performance() { Shut(); }

HRESULT Performance::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDirectMusicPerformance8) return E_NOINTERFACE;
  return Give(static_cast<IDirectMusicPerformance8*>(this), ppv);
}

HRESULT Performance::InitAudio(IDirectMusic** directMusic, IDirectSound** directSound,
                               HWND window, DWORD defaultPathType, DWORD, DWORD,
                               DMUS_AUDIOPARAMS*) {
  // A second InitAudio on an open performance fails; it takes CloseDown before the performance can
  // be opened again.
  if (Ready()) return E_FAIL;
  // A DirectSound object from the caller is shared, and the reference added here is the one
  // directSound_ holds.
  IDirectSound* ds = directSound ? *directSound : nullptr;
  if (ds) {
    ds->AddRef();
  } else {
    // No DirectSound object to share: open one of our own.
    HRESULT hr = CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IDirectSound, reinterpret_cast<void**>(&ds));
    if (FAILED(hr)) return hr;
    hr = ds->Initialize(nullptr);
    if (FAILED(hr)) {
      ds->Release();
      return hr;
    }
    if (window) ds->SetCooperativeLevel(window, DSSCL_PRIORITY);
  }
  // Only a DirectSound object backed by a device of this platform can be played on. For any other,
  // the reference taken above is dropped and the performance stays unopened.
  std::shared_ptr<ZwinAudioDevice> device = ZwinAudioDeviceOf(ds);
  if (!device) {
    ds->Release();
    return DSERR_UNINITIALIZED;
  }
  directSound_ = ds;
  device_ = std::move(device);
  // When the caller asked for the object but passed none, it gets the one opened here with a
  // reference of its own.
  if (directSound && !*directSound) {
    ds->AddRef();
    *directSound = ds;
  }
  // The performance keeps the first reference, and the caller gets a second one.
  directMusic_ = NewDirectMusic();
  if (directMusic) {
    directMusic_->AddRef();
    *directMusic = directMusic_;
  }
  // A zero path type leaves no default path, so GetDefaultAudioPath then fails.
  if (defaultPathType != 0) defaultPath_ = NewAudioPath();
  return S_OK;
}

HRESULT Performance::CloseDown() {
  Shut();
  return S_OK;
}

// Undoes InitAudio in order: voices, then downloaded buffers, then the held objects. The
// DirectSound reference is dropped last, after the lock is released and device_ is reset. A second
// call finds everything null and does nothing.
void Performance::Shut() {
  IDirectSound* ds = nullptr;
  if (device_) {
    std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
    while (!voices_.empty()) StopVoice(voices_.back().id);
    for (Loaded& d : downloads_) d.buffer->Release();
    downloads_.clear();
    primary_.reset();
    ds = directSound_;
    directSound_ = nullptr;
  }
  if (defaultPath_) defaultPath_->Release();
  if (directMusic_) directMusic_->Release();
  defaultPath_ = nullptr;
  directMusic_ = nullptr;
  device_.reset();
  if (ds) ds->Release();
}

// Returns the download of this data, creating and filling one on first use. A buffer that is found
// leaves *hr untouched. A new buffer is as many bytes long as data->samples, in the segment's own
// format, and is kept in downloads_ with its creation reference.
IDirectSoundBuffer* Performance::Downloaded(const std::shared_ptr<const SegmentData>& data,
                                            HRESULT* hr) {
  for (Loaded& d : downloads_)
    if (d.data == data) return d.buffer;
  WAVEFORMATEX format = data->format;
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kMusicBufferFlags,
                    static_cast<DWORD>(data->samples.size()), 0, &format, GUID_NULL};
  IDirectSoundBuffer* buffer = nullptr;
  *hr = directSound_->CreateSoundBuffer(&desc, &buffer, nullptr);
  if (FAILED(*hr)) return nullptr;
  void* bytes = nullptr;
  DWORD size = 0;
  *hr = buffer->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
  if (SUCCEEDED(*hr)) {
    std::memcpy(bytes, data->samples.data(), std::min<size_t>(size, data->samples.size()));
    *hr = buffer->Unlock(bytes, size, nullptr, 0);
  }
  // A failed lock or unlock discards the buffer, so nothing half filled is kept.
  if (FAILED(*hr)) {
    buffer->Release();
    return nullptr;
  }
  downloads_.push_back(Loaded{data, buffer});
  return buffer;
}

HRESULT Performance::Download(Segment& segment) {
  if (!Ready()) return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  HRESULT hr = S_OK;
  // Downloading the same data again reuses the first buffer.
  return Downloaded(segment.Data(), &hr) ? S_OK : hr;
}

HRESULT Performance::Unload(Segment& segment) {
  if (!Ready()) return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // Starts that play keep their own duplicate of the buffer.
  auto it = std::find_if(downloads_.begin(), downloads_.end(),
                         [&](const Loaded& d) { return d.data == segment.Data(); });
  // S_FALSE tells the caller that this segment data was not downloaded.
  if (it == downloads_.end()) return S_FALSE;
  it->buffer->Release();
  downloads_.erase(it);
  return S_OK;
}

void Performance::ApplyVolume(IDirectSoundBuffer* buffer) const {
  // masterVolume_ is stored as set and only clamped here, so GetGlobalParam returns the value that
  // was set.
  buffer->SetVolume(std::clamp<LONG>(masterVolume_, DSBVOLUME_MIN, DSBVOLUME_MAX));
}

// The master tempo plays the music faster or slower (and so higher or lower).
void Performance::ApplyTempo(const Voice& voice) const {
  // For example, a 22050 Hz segment at master tempo 1.5 plays at 33075 Hz. The result is clamped
  // to the DirectSound frequency range.
  const double frequency = voice.data->format.nSamplesPerSec * static_cast<double>(masterTempo_);
  voice.buffer->SetFrequency(static_cast<DWORD>(
      std::clamp<int64_t>(std::llround(frequency), DSBFREQUENCY_MIN, DSBFREQUENCY_MAX)));
}

HRESULT Performance::PlaySegmentEx(IUnknown* source, WCHAR*, IUnknown*, DWORD flags, LONGLONG,
                                   IDirectMusicSegmentState** state, IUnknown*, IUnknown*) {
  // state is always left null, because no segment-state objects are made.
  if (state) *state = nullptr;
  if (!source) return E_POINTER;
  Segment* segment = Segment::From(source);
  // Only segments made by this library can play.
  if (!segment) return E_INVALIDARG;
  if (!Ready()) return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // Voices whose buffers have stopped by themselves are dropped before a new one is added.
  DropFinished();
  HRESULT hr = S_OK;
  // A segment that was never downloaded is downloaded here and stays so until Unload or Shut.
  IDirectSoundBuffer* master = Downloaded(segment->Data(), &hr);
  if (!master) return hr;
  IDirectSoundBuffer* buffer = nullptr;
  // Each start plays a duplicate, so starts of one segment keep separate play positions and can be
  // stopped separately.
  hr = directSound_->DuplicateSoundBuffer(master, &buffer);
  if (FAILED(hr)) return hr;
  if (!(flags & DMUS_SEGF_SECONDARY)) {
    // The new primary segment takes over from the one playing.
    if (auto previous = primary_.lock()) StopVoicesOf(previous.get(), 0);
    primary_ = segment->Data();
  }
  // Ids rise from 1 and are never reused, so a pending timer's id cannot match a later voice.
  Voice voice{nextVoice_++, segment->Data(), buffer};
  ApplyVolume(buffer);
  ApplyTempo(voice);
  // A looping segment repeats until it is stopped; any other ends on its own and is later removed
  // by DropFinished.
  hr = buffer->Play(0, 0, voice.data->info.loop ? DSBPLAY_LOOPING : 0);
  if (FAILED(hr)) {
    buffer->Release();
    return hr;
  }
  voices_.push_back(voice);
  return S_OK;
}

void Performance::StopVoice(uint64_t id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  // An unknown id is ignored, so timers and Shut can call this for voices that are already gone.
  if (it == voices_.end()) return;
  if (it->stopTimer) device_->CancelTimer(it->stopTimer);
  it->buffer->Stop();
  it->buffer->Release();
  voices_.erase(it);
}

void Performance::DropFinished() {
  // Ids are gathered first because StopVoice erases from voices_ and would break a loop running
  // over it.
  std::vector<uint64_t> finished;
  for (const Voice& v : voices_)
    if (!Playing(v.buffer)) finished.push_back(v.id);
  for (uint64_t id : finished) StopVoice(id);
}

// Stops the starts of one segment (null: of every segment), at once or at the
// next beat or measure of each.
void Performance::StopVoicesOf(const SegmentData* data, DWORD flags) {
  std::vector<uint64_t> now;
  for (Voice& v : voices_) {
    // A null data matches every voice.
    if (data && v.data.get() != data) continue;
    // Without a beat, measure or grid flag, or when the buffer has already stopped, the voice
    // stops at once. A grid stop uses the beat.
    if (!(flags & (DMUS_SEGF_MEASURE | DMUS_SEGF_BEAT | DMUS_SEGF_GRID)) || !Playing(v.buffer)) {
      now.push_back(v.id);
      continue;
    }
    const SegmentData& d = *v.data;
    const double blockAlign = d.format.nBlockAlign;
    DWORD cursor = 0, frequency = d.format.nSamplesPerSec;
    v.buffer->GetCurrentPosition(&cursor, nullptr);
    v.buffer->GetFrequency(&frequency);
    // Positions are counted in frames, which are bytes divided by the block alignment.
    const double frame = cursor / blockAlign;
    const double length = static_cast<double>(d.samples.size()) / blockAlign;
    // Frames per beat: at 120000 milli-BPM and 44100 Hz this is 60000 / 120000 × 44100 = 22050, so
    // a four-beat measure is 88200 frames.
    const double beat = 60000.0 / d.info.tempoMilliBpm * d.format.nSamplesPerSec;
    const double unit = (flags & DMUS_SEGF_MEASURE) ? beat * d.info.beatsPerMeasure : beat;
    // Measures start again with each repeat of a looping segment.
    const double boundary = std::min(std::ceil(frame / unit) * unit, length);
    // The frames left are scaled from the buffer's playing frequency, which already includes the
    // master tempo, to device_->Frequency(). For example, 58200 frames at 44100 Hz with a 48000 Hz
    // device give about 63347.
    const double ahead = (boundary - frame) * device_->Frequency() / frequency;
    if (ahead <= 0.0) {
      now.push_back(v.id);
      continue;
    }
    // A newer timed stop replaces any earlier one for the same voice.
    if (v.stopTimer) device_->CancelTimer(v.stopTimer);
    const uint64_t id = v.id;
    v.stopTimer = device_->AddTimer(device_->Now() + static_cast<uint64_t>(std::llround(ahead)),
                                    [this, id] {
                                      // The firing timer's handle is cleared first, so StopVoice
                                      // does not cancel the timer that is running.
                                      for (Voice& w : voices_)
                                        if (w.id == id) w.stopTimer = 0;
                                      StopVoice(id);
                                    });
  }
  // Immediate stops wait until the loop is over, since StopVoice erases from voices_.
  for (uint64_t id : now) StopVoice(id);
}

HRESULT Performance::Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state,
                          MUSIC_TIME, DWORD flags) {
  if (!Ready()) return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // A state alone stops nothing and still returns S_OK. With neither a segment nor a state, every
  // voice stops.
  if (segment) {
    Segment* ours = Segment::From(segment);
    if (!ours) return E_INVALIDARG;
    StopVoicesOf(ours->Data().get(), flags);
  } else if (!state) {
    StopVoicesOf(nullptr, flags);
  }
  return S_OK;
}

HRESULT Performance::StopEx(IUnknown* object, LONGLONG, DWORD flags) {
  if (!Ready()) return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // The stop time is not used, and a null object stops every voice.
  if (!object) {
    StopVoicesOf(nullptr, flags);
    return S_OK;
  }
  if (Segment* segment = Segment::From(object)) {
    StopVoicesOf(segment->Data().get(), flags);
    return S_OK;
  }
  // Everything plays on the one audio path.
  void* path = nullptr;
  // Any object that answers the audio path interface stops every voice. The reference
  // QueryInterface added is released at once.
  if (SUCCEEDED(object->QueryInterface(IID_IDirectMusicAudioPath, &path))) {
    static_cast<IUnknown*>(path)->Release();
    StopVoicesOf(nullptr, flags);
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT Performance::IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) {
  // Only the segment is looked at, so a state with no segment gives S_FALSE. A start counts only
  // while its buffer plays.
  if (!segment && !state) return E_POINTER;
  if (!Ready()) return E_FAIL;
  Segment* ours = Segment::From(segment);
  if (!ours) return S_FALSE;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  for (const Voice& v : voices_)
    if (v.data == ours->Data() && Playing(v.buffer)) return S_OK;
  return S_FALSE;
}

HRESULT Performance::SetGlobalParam(REFGUID type, void* param, DWORD size) {
  if (!param) return E_POINTER;
  if (!Ready()) return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  // Each known parameter needs exactly its own size.
  if (type == GUID_PerfMasterVolume) {
    if (size != sizeof(LONG)) return E_INVALIDARG;
    std::memcpy(&masterVolume_, param, sizeof(LONG));
    for (const Voice& v : voices_) ApplyVolume(v.buffer);
  } else if (type == GUID_PerfMasterTempo) {
    float tempo;
    if (size != sizeof(float)) return E_INVALIDARG;
    std::memcpy(&tempo, param, sizeof(float));
    // NaN is refused because std::clamp would pass it through unchanged.
    if (std::isnan(tempo)) return E_INVALIDARG;
    // The new tempo also reaches voices that are already playing.
    masterTempo_ = std::clamp(tempo, DMUS_MASTERTEMPO_MIN, DMUS_MASTERTEMPO_MAX);
    for (const Voice& v : voices_) ApplyTempo(v);
  } else if (type == GUID_PerfMasterGrooveLevel) {
    if (size != 1) return E_INVALIDARG;
    std::memcpy(&grooveLevel_, param, 1);
  } else {
    // Other ids are stored byte for byte, up to 4096 bytes, replacing any earlier value.
    if (size > kMaxOtherParam) return E_INVALIDARG;
    const auto* p = static_cast<const uint8_t*>(param);
    otherParams_[GuidKey(type)].assign(p, p + size);
  }
  return S_OK;
}

HRESULT Performance::GetGlobalParam(REFGUID type, void* param, DWORD size) {
  if (!param) return E_POINTER;
  if (!Ready()) return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(device_->Mutex());
  if (type == GUID_PerfMasterVolume) {
    if (size != sizeof(LONG)) return E_INVALIDARG;
    std::memcpy(param, &masterVolume_, sizeof(LONG));
  } else if (type == GUID_PerfMasterTempo) {
    if (size != sizeof(float)) return E_INVALIDARG;
    std::memcpy(param, &masterTempo_, sizeof(float));
  } else if (type == GUID_PerfMasterGrooveLevel) {
    if (size != 1) return E_INVALIDARG;
    std::memcpy(param, &grooveLevel_, 1);
  } else {
    auto it = otherParams_.find(GuidKey(type));
    // An unknown id, or a size other than the stored one, gives E_INVALIDARG.
    if (it == otherParams_.end() || it->second.size() != size) return E_INVALIDARG;
    std::memcpy(param, it->second.data(), size);
  }
  return S_OK;
}

HRESULT Performance::CreateAudioPath(IUnknown* sourceConfig, BOOL, IDirectMusicAudioPath** path) {
  // The configuration is not examined: any non-null object yields a new path with one reference
  // for the caller.
  if (!path || !sourceConfig) return E_POINTER;
  *path = nullptr;
  if (!Ready()) return E_FAIL;
  *path = NewAudioPath();
  return S_OK;
}

HRESULT Performance::SetDefaultAudioPath(IDirectMusicAudioPath* path) {
  if (!Ready()) return E_FAIL;
  // AddRef comes before Release, so a path set again as its own default stays alive. Null clears
  // the default.
  if (path) path->AddRef();
  if (defaultPath_) defaultPath_->Release();
  defaultPath_ = path;
  return S_OK;
}

HRESULT Performance::GetDefaultAudioPath(IDirectMusicAudioPath** path) {
  if (!path) return E_POINTER;
  *path = defaultPath_;
  if (!defaultPath_) return E_FAIL;
  defaultPath_->AddRef();
  return S_OK;
}

}  // namespace zwin::dmusic

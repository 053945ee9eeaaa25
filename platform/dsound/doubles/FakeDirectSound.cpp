/*
 * Provides fake DirectSound objects for tests. ZwinDirectSoundDouble overrides creation of the
 * DirectSound8 COM class so that it makes ZwinFakeDirectSound objects, and those make
 * ZwinFakeSoundBuffer objects. Every object shares one ZwinCallLog: most calls record
 * "name.Method(args)", and all of them take their HRESULT from Answer keyed by interface and
 * method. Setters change the stored state only when that answer succeeds, while getters fill their
 * outputs from the stored state whatever the answer is. One buffer class plays the secondary
 * buffer, its 3D buffer and, when it is primary, the 3D listener.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "win/dsound_doubles.h"
#include "win/objbase.h"

namespace {

// Joins the three components with commas, for example "1,0,2.5".
std::string Vector(float x, float y, float z) {
  return ZwinFloat(x) + "," + ZwinFloat(y) + "," + ZwinFloat(z);
}

// Zero position and velocity, 360-degree cones facing +z, no outside attenuation, min distance 1,
// max distance 1e9 and normal mode.
constexpr DS3DBUFFER kDefault3D = {sizeof(DS3DBUFFER), {0, 0, 0}, {0, 0, 0}, 360, 360, {0, 0, 1},
                                   0, 1.0f, 1.0e9f, DS3DMODE_NORMAL};
// The listener is at rest at the origin, facing +z with +y up, and every factor is 1.
constexpr DS3DLISTENER kDefaultListener = {sizeof(DS3DLISTENER), {0, 0, 0}, {0, 0, 0},
                                           {0, 0, 1}, {0, 1, 0}, 1.0f, 1.0f, 1.0f};

}  // namespace

// ---------------------------------------------------------------- buffer

ZwinFakeSoundBuffer::ZwinFakeSoundBuffer(std::shared_ptr<ZwinCallLog> log, std::string name,
                                         const DSBUFFERDESC& desc)
    : log_(std::move(log)),
      name_(std::move(name)),
      flags_(desc.dwFlags),
      params_(kDefault3D),
      listener_(kDefaultListener) {
  if (desc.lpwfxFormat) format_ = *desc.lpwfxFormat;
  // The playback rate starts at the format's sample rate. SetFrequency(0) restores it.
  frequency_ = format_.nSamplesPerSec;
  // The sample memory is dwBufferBytes bytes, all zero. Lock hands out pointers straight into it.
  bytes_.assign(desc.dwBufferBytes, 0);
}

// Example: SetPosition on "primary1" records "primary1.SetPosition(...)" and is answered under
// "IDirectSound3DListener::SetPosition". On "buffer2" it is answered under
// "IDirectSound3DBuffer::SetPosition". Other methods use the IDirectSoundBuffer key.
HRESULT ZwinFakeSoundBuffer::Call(const char* method, const std::string& arguments) {
  log_->Record(name_ + "." + method + "(" + arguments + ")");
  const char* interface = "IDirectSoundBuffer::";
  static const char* const k3D[] = {"SetAllParameters", "SetConeAngles", "SetConeOrientation",
                                    "SetConeOutsideVolume", "SetMaxDistance", "SetMinDistance",
                                    "SetMode", "SetPosition", "SetVelocity", "SetDistanceFactor",
                                    "SetDopplerFactor", "SetOrientation", "SetRolloffFactor",
                                    "CommitDeferredSettings"};
  // The listener setters are in this list too, so on a non-primary buffer they are answered under
  // the 3D buffer key.
  for (const char* m : k3D)
    if (std::strcmp(m, method) == 0)
      interface = Primary() ? "IDirectSound3DListener::" : "IDirectSound3DBuffer::";
  return log_->Answer(std::string(interface) + method);
}

HRESULT ZwinFakeSoundBuffer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The 3D interfaces need DSBCAPS_CTRL3D. A primary buffer exposes only the listener, and any
  // other buffer exposes only the 3D buffer.
  const bool is3D = (flags_ & DSBCAPS_CTRL3D) != 0;
  if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer)
    *ppv = static_cast<IDirectSoundBuffer*>(this);
  else if (riid == IID_IDirectSound3DBuffer && is3D && !Primary())
    *ppv = static_cast<IDirectSound3DBuffer*>(this);
  else if (riid == IID_IDirectSound3DListener && is3D && Primary())
    *ppv = static_cast<IDirectSound3DListener*>(this);
  const char* what = riid == IID_IDirectSound3DBuffer     ? "IDirectSound3DBuffer"
                     : riid == IID_IDirectSound3DListener ? "IDirectSound3DListener"
                                                          : "other";
  // The query is logged even when no interface matched. IUnknown and IDirectSoundBuffer are logged
  // as "other". A scripted failure overrides a match.
  const HRESULT scripted = Call("QueryInterface", what);
  if (FAILED(scripted) || !*ppv) {
    *ppv = nullptr;
    return FAILED(scripted) ? scripted : E_NOINTERFACE;
  }
  // A reference is added only for a successful query.
  AddRef();
  return S_OK;
}

ULONG ZwinFakeSoundBuffer::AddRef() { return ++refs_; }

ULONG ZwinFakeSoundBuffer::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Both cursors report position_. Like the other getters, this call is answered but not recorded.
HRESULT ZwinFakeSoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  if (playCursor) *playCursor = position_;
  if (writeCursor) *writeCursor = position_;
  return log_->Answer("IDirectSoundBuffer::GetCurrentPosition");
}

HRESULT ZwinFakeSoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated,
                                       LPDWORD sizeWritten) {
  // At most sizeAllocated bytes are copied, but the full struct size is always reported.
  if (format) std::memcpy(format, &format_, std::min<DWORD>(sizeAllocated, sizeof(format_)));
  if (sizeWritten) *sizeWritten = sizeof(format_);
  return log_->Answer("IDirectSoundBuffer::GetFormat");
}

HRESULT ZwinFakeSoundBuffer::GetVolume(LPLONG volume) {
  if (volume) *volume = volume_;
  return log_->Answer("IDirectSoundBuffer::GetVolume");
}

HRESULT ZwinFakeSoundBuffer::GetPan(LPLONG pan) {
  if (pan) *pan = pan_;
  return log_->Answer("IDirectSoundBuffer::GetPan");
}

HRESULT ZwinFakeSoundBuffer::GetFrequency(LPDWORD frequency) {
  if (frequency) *frequency = frequency_;
  return log_->Answer("IDirectSoundBuffer::GetFrequency");
}

HRESULT ZwinFakeSoundBuffer::GetStatus(LPDWORD status) {
  // Looping is reported only while the buffer is playing.
  if (status) *status = playing_ ? DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0) : 0;
  return log_->Answer("IDirectSoundBuffer::GetStatus");
}

HRESULT ZwinFakeSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1,
                                  LPDWORD audioBytes1, LPVOID* audioPtr2, LPDWORD audioBytes2,
                                  DWORD flags) {
  const HRESULT hr = Call("Lock", std::to_string(offset) + "," + std::to_string(bytes) + "," +
                                      ZwinHex(flags));
  // A scripted failure leaves the output pointers untouched.
  if (FAILED(hr)) return hr;
  // The whole buffer is locked whatever offset and size were passed.
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = static_cast<DWORD>(bytes_.size());
  }
  // The check cannot overflow. A lock that would wrap past the end fails instead of returning a
  // second region; for example, offset 90 with 20 bytes in a 100-byte buffer is rejected.
  if (!audioPtr1 || !audioBytes1 || offset > bytes_.size() || bytes > bytes_.size() - offset)
    return DSERR_INVALIDPARAM;
  *audioPtr1 = bytes_.data() + offset;
  *audioBytes1 = bytes;
  if (audioPtr2) *audioPtr2 = nullptr;
  if (audioBytes2) *audioBytes2 = 0;
  // Returns the scripted result, which may be a success code other than S_OK.
  return hr;
}

// Unlock only records the sizes, because the caller already wrote straight into bytes_.
HRESULT ZwinFakeSoundBuffer::Unlock(LPVOID, DWORD audioBytes1, LPVOID, DWORD audioBytes2) {
  return Call("Unlock", std::to_string(audioBytes1) + "," + std::to_string(audioBytes2));
}

HRESULT ZwinFakeSoundBuffer::Play(DWORD, DWORD priority, DWORD flags) {
  const HRESULT hr = Call("Play", std::to_string(priority) + "," + ZwinHex(flags));
  if (SUCCEEDED(hr)) {
    playing_ = true;
    // The looping state comes from this call's flags alone, and the reserved first argument is
    // ignored.
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
  }
  return hr;
}

HRESULT ZwinFakeSoundBuffer::Stop() {
  const HRESULT hr = Call("Stop", "");
  if (SUCCEEDED(hr)) playing_ = false;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetCurrentPosition(DWORD newPosition) {
  const HRESULT hr = Call("SetCurrentPosition", std::to_string(newPosition));
  // The position is stored without checking it against the buffer size.
  if (SUCCEEDED(hr)) position_ = newPosition;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetFormat(LPCWAVEFORMATEX format) {
  std::string arguments = "null";
  if (format)
    arguments = std::to_string(format->wFormatTag) + "," + std::to_string(format->nChannels) +
                "," + std::to_string(format->nSamplesPerSec) + "," +
                std::to_string(format->nAvgBytesPerSec) + "," +
                std::to_string(format->nBlockAlign) + "," + std::to_string(format->wBitsPerSample);
  const HRESULT hr = Call("SetFormat", arguments);
  // Only the format changes; the buffer size and current frequency stay as they were.
  if (SUCCEEDED(hr) && format) format_ = *format;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetVolume(LONG volume) {
  const HRESULT hr = Call("SetVolume", std::to_string(volume));
  if (SUCCEEDED(hr)) volume_ = volume;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetPan(LONG pan) {
  const HRESULT hr = Call("SetPan", std::to_string(pan));
  if (SUCCEEDED(hr)) pan_ = pan;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetFrequency(DWORD frequency) {
  const HRESULT hr = Call("SetFrequency", std::to_string(frequency));
  // Zero restores the format's rate; for example, with a 44100 Hz format, SetFrequency(0) stores
  // 44100.
  if (SUCCEEDED(hr)) frequency_ = frequency ? frequency : format_.nSamplesPerSec;
  return hr;
}

// ---------------------------------------------------------------- 3D buffer

HRESULT ZwinFakeSoundBuffer::GetAllParameters(LPDS3DBUFFER params) {
  if (params) *params = params_;
  // This and the cone and distance getters read params_ and use the 3D buffer key even on a
  // primary buffer.
  return log_->Answer("IDirectSound3DBuffer::GetAllParameters");
}

HRESULT ZwinFakeSoundBuffer::GetConeAngles(LPDWORD inside, LPDWORD outside) {
  if (inside) *inside = params_.dwInsideConeAngle;
  if (outside) *outside = params_.dwOutsideConeAngle;
  return log_->Answer("IDirectSound3DBuffer::GetConeAngles");
}

HRESULT ZwinFakeSoundBuffer::GetConeOrientation(D3DVECTOR* orientation) {
  if (orientation) *orientation = params_.vConeOrientation;
  return log_->Answer("IDirectSound3DBuffer::GetConeOrientation");
}

HRESULT ZwinFakeSoundBuffer::GetConeOutsideVolume(LPLONG volume) {
  if (volume) *volume = params_.lConeOutsideVolume;
  return log_->Answer("IDirectSound3DBuffer::GetConeOutsideVolume");
}

HRESULT ZwinFakeSoundBuffer::GetMaxDistance(float* distance) {
  if (distance) *distance = params_.flMaxDistance;
  return log_->Answer("IDirectSound3DBuffer::GetMaxDistance");
}

HRESULT ZwinFakeSoundBuffer::GetMinDistance(float* distance) {
  if (distance) *distance = params_.flMinDistance;
  return log_->Answer("IDirectSound3DBuffer::GetMinDistance");
}

HRESULT ZwinFakeSoundBuffer::GetMode(LPDWORD mode) {
  if (mode) *mode = params_.dwMode;
  return log_->Answer("IDirectSound3DBuffer::GetMode");
}

HRESULT ZwinFakeSoundBuffer::GetPosition(D3DVECTOR* position) {
  // Position and velocity are shared by the two 3D interfaces, so a primary buffer reads the
  // listener's values.
  if (position) *position = Primary() ? listener_.vPosition : params_.vPosition;
  return log_->Answer(Primary() ? "IDirectSound3DListener::GetPosition"
                                : "IDirectSound3DBuffer::GetPosition");
}

HRESULT ZwinFakeSoundBuffer::GetVelocity(D3DVECTOR* velocity) {
  if (velocity) *velocity = Primary() ? listener_.vVelocity : params_.vVelocity;
  return log_->Answer(Primary() ? "IDirectSound3DListener::GetVelocity"
                                : "IDirectSound3DBuffer::GetVelocity");
}

HRESULT ZwinFakeSoundBuffer::SetAllParameters(LPCDS3DBUFFER params, DWORD apply) {
  // A null struct is logged as "null" and answered without changing any state.
  if (!params) return Call("SetAllParameters", "null");
  const DS3DBUFFER& p = *params;
  const HRESULT hr = Call(
      "SetAllParameters",
      Vector(p.vPosition.x, p.vPosition.y, p.vPosition.z) + "," +
          Vector(p.vVelocity.x, p.vVelocity.y, p.vVelocity.z) + "," +
          std::to_string(p.dwInsideConeAngle) + "," + std::to_string(p.dwOutsideConeAngle) + "," +
          Vector(p.vConeOrientation.x, p.vConeOrientation.y, p.vConeOrientation.z) + "," +
          std::to_string(p.lConeOutsideVolume) + "," + ZwinFloat(p.flMinDistance) + "," +
          ZwinFloat(p.flMaxDistance) + "," + std::to_string(p.dwMode) + "," + std::to_string(apply));
  // The whole struct is stored, including its dwSize as given.
  if (SUCCEEDED(hr)) params_ = p;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
  const HRESULT hr = Call("SetConeAngles", std::to_string(inside) + "," + std::to_string(outside) +
                                               "," + std::to_string(apply));
  if (SUCCEEDED(hr)) {
    params_.dwInsideConeAngle = inside;
    params_.dwOutsideConeAngle = outside;
  }
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetConeOrientation(float x, float y, float z, DWORD apply) {
  const HRESULT hr = Call("SetConeOrientation", Vector(x, y, z) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) params_.vConeOrientation = {x, y, z};
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
  const HRESULT hr =
      Call("SetConeOutsideVolume", std::to_string(volume) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) params_.lConeOutsideVolume = volume;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetMaxDistance(float distance, DWORD apply) {
  const HRESULT hr = Call("SetMaxDistance", ZwinFloat(distance) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) params_.flMaxDistance = distance;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetMinDistance(float distance, DWORD apply) {
  const HRESULT hr = Call("SetMinDistance", ZwinFloat(distance) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) params_.flMinDistance = distance;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetMode(DWORD mode, DWORD apply) {
  const HRESULT hr = Call("SetMode", std::to_string(mode) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) params_.dwMode = mode;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetPosition(float x, float y, float z, DWORD apply) {
  const HRESULT hr = Call("SetPosition", Vector(x, y, z) + "," + std::to_string(apply));
  // On a primary buffer the listener moves; on any other buffer the sound source does.
  if (SUCCEEDED(hr)) (Primary() ? listener_.vPosition : params_.vPosition) = {x, y, z};
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
  const HRESULT hr = Call("SetVelocity", Vector(x, y, z) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) (Primary() ? listener_.vVelocity : params_.vVelocity) = {x, y, z};
  return hr;
}

// ---------------------------------------------------------------- listener

HRESULT ZwinFakeSoundBuffer::GetAllParameters(LPDS3DLISTENER params) {
  // The listener getters read listener_ whether or not the buffer is primary.
  if (params) *params = listener_;
  return log_->Answer("IDirectSound3DListener::GetAllParameters");
}

HRESULT ZwinFakeSoundBuffer::GetDistanceFactor(float* factor) {
  if (factor) *factor = listener_.flDistanceFactor;
  return log_->Answer("IDirectSound3DListener::GetDistanceFactor");
}

HRESULT ZwinFakeSoundBuffer::GetDopplerFactor(float* factor) {
  if (factor) *factor = listener_.flDopplerFactor;
  return log_->Answer("IDirectSound3DListener::GetDopplerFactor");
}

HRESULT ZwinFakeSoundBuffer::GetRolloffFactor(float* factor) {
  if (factor) *factor = listener_.flRolloffFactor;
  return log_->Answer("IDirectSound3DListener::GetRolloffFactor");
}

HRESULT ZwinFakeSoundBuffer::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
  if (front) *front = listener_.vOrientFront;
  if (top) *top = listener_.vOrientTop;
  return log_->Answer("IDirectSound3DListener::GetOrientation");
}

HRESULT ZwinFakeSoundBuffer::SetAllParameters(LPCDS3DLISTENER params, DWORD apply) {
  // Only the word "listener" and the apply flag are logged, not the values.
  const HRESULT hr = Call("SetAllParameters", params ? "listener," + std::to_string(apply) : "null");
  if (SUCCEEDED(hr) && params) listener_ = *params;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetDistanceFactor(float factor, DWORD apply) {
  const HRESULT hr = Call("SetDistanceFactor", ZwinFloat(factor) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) listener_.flDistanceFactor = factor;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetDopplerFactor(float factor, DWORD apply) {
  const HRESULT hr = Call("SetDopplerFactor", ZwinFloat(factor) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) listener_.flDopplerFactor = factor;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetRolloffFactor(float factor, DWORD apply) {
  const HRESULT hr = Call("SetRolloffFactor", ZwinFloat(factor) + "," + std::to_string(apply));
  if (SUCCEEDED(hr)) listener_.flRolloffFactor = factor;
  return hr;
}

HRESULT ZwinFakeSoundBuffer::SetOrientation(float frontX, float frontY, float frontZ, float topX,
                                            float topY, float topZ, DWORD apply) {
  const HRESULT hr = Call("SetOrientation", Vector(frontX, frontY, frontZ) + "," +
                                                Vector(topX, topY, topZ) + "," +
                                                std::to_string(apply));
  if (SUCCEEDED(hr)) {
    listener_.vOrientFront = {frontX, frontY, frontZ};
    listener_.vOrientTop = {topX, topY, topZ};
  }
  return hr;
}

// Every setter stores its value at once whatever `apply` says, so committing only logs the call
// and answers it.
HRESULT ZwinFakeSoundBuffer::CommitDeferredSettings() { return Call("CommitDeferredSettings", ""); }

// ---------------------------------------------------------------- DirectSound

ZwinFakeDirectSound::ZwinFakeDirectSound(std::shared_ptr<ZwinCallLog> log)
    : log_(std::move(log)), name_(log_->NameNext("ds")) {}

ZwinFakeDirectSound::~ZwinFakeDirectSound() {
  // Drops the reference taken for buffers_ on each buffer made here. A buffer the test still holds
  // stays alive.
  for (ZwinFakeSoundBuffer* b : buffers_) b->Release();
}

HRESULT ZwinFakeDirectSound::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // IUnknown, IDirectSound and IDirectSound8 all return the same IDirectSound pointer. This call
  // is not logged.
  if (riid != IID_IUnknown && riid != IID_IDirectSound && riid != IID_IDirectSound8)
    return E_NOINTERFACE;
  *ppv = static_cast<IDirectSound*>(this);
  AddRef();
  return S_OK;
}

ULONG ZwinFakeDirectSound::AddRef() { return ++refs_; }

ULONG ZwinFakeDirectSound::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ZwinFakeDirectSound::Initialize(const GUID* device) {
  // Initialize only logs whether a device GUID was given, and answers.
  log_->Record(name_ + ".Initialize(" + (device ? "device" : "null") + ")");
  return log_->Answer("IDirectSound::Initialize");
}

HRESULT ZwinFakeDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
  log_->Record(name_ + ".SetCooperativeLevel(" + (window ? "window" : "null") + "," +
               std::to_string(level) + ")");
  const HRESULT hr = log_->Answer("IDirectSound::SetCooperativeLevel");
  // The level is kept only when the call succeeds.
  if (SUCCEEDED(hr)) level_ = level;
  return hr;
}

HRESULT ZwinFakeDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer,
                                               LPUNKNOWN) {
  char arguments[96] = "null";
  if (desc) {
    // The argument text is "size,flags,bytes", followed by ",channels,rate,bits" when a format is
    // given.
    const int n = std::snprintf(arguments, sizeof(arguments), "%u,0x%X,%u", desc->dwSize,
                                desc->dwFlags, desc->dwBufferBytes);
    if (const WAVEFORMATEX* f = desc->lpwfxFormat; f && n > 0)
      std::snprintf(arguments + n, sizeof(arguments) - static_cast<size_t>(n), ",%u,%u,%u",
                    f->nChannels, f->nSamplesPerSec, f->wBitsPerSample);
  }
  log_->Record(name_ + ".CreateSoundBuffer(" + std::string(arguments) + ")");
  // The output is cleared before answering, so any failure leaves it null.
  if (buffer) *buffer = nullptr;
  const HRESULT hr = log_->Answer("IDirectSound::CreateSoundBuffer");
  // A scripted failure wins. Otherwise a null description or output pointer gives
  // DSERR_INVALIDPARAM.
  if (FAILED(hr) || !desc || !buffer) return FAILED(hr) ? hr : DSERR_INVALIDPARAM;
  // A second request for a primary buffer returns the same object with another reference.
  if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) && primary_) {
    primary_->AddRef();
    *buffer = primary_;
    return hr;
  }
  const bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
  // Names are numbered per kind, so the first of each is "primary1" and "buffer1".
  auto* made = new ZwinFakeSoundBuffer(log_, log_->NameNext(primary ? "primary" : "buffer"), *desc);
  if (primary) primary_ = made;
  // This reference is the one released in the destructor.
  made->AddRef();  // the double keeps one for the test to look at
  buffers_.push_back(made);
  *buffer = made;
  return hr;
}

HRESULT ZwinFakeDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                                  IDirectSoundBuffer** duplicate) {
  // A buffer that is not one of these fakes is treated like null and rejected after logging.
  auto* source = dynamic_cast<ZwinFakeSoundBuffer*>(original);
  log_->Record(name_ + ".DuplicateSoundBuffer(" + (source ? source->Name() : "null") + ")");
  if (duplicate) *duplicate = nullptr;
  const HRESULT hr = log_->Answer("IDirectSound::DuplicateSoundBuffer");
  if (FAILED(hr) || !source || !duplicate) return FAILED(hr) ? hr : DSERR_INVALIDPARAM;
  // The duplicate copies the source's format, flags and size, but starts with zeroed bytes and
  // default 3D, listener and playback state.
  WAVEFORMATEX format = source->Format();
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), source->Flags(),
                    static_cast<DWORD>(source->Bytes().size()), 0, &format, GUID_NULL};
  // The constructor copies the format, so pointing desc at this local is enough.
  auto* made = new ZwinFakeSoundBuffer(log_, log_->NameNext("buffer"), desc);
  made->AddRef();
  buffers_.push_back(made);
  *duplicate = made;
  return hr;
}

// ---------------------------------------------------------------- installation

ZwinDirectSoundDouble::ZwinDirectSoundDouble() : log_(std::make_shared<ZwinCallLog>()) {
  // The factory captures `this`, which is why the destructor removes the override before the
  // object goes away.
  ZwinOverrideComClass(CLSID_DirectSound8, [this](REFIID riid, void** ppv) {
    log_->Record("CoCreateInstance(DirectSound8)");
    // A scripted failure here means no object is made at all.
    const HRESULT hr = log_->Answer("CoCreateInstance::DirectSound8");
    if (FAILED(hr)) return hr;
    auto* ds = new ZwinFakeDirectSound(log_);
    const HRESULT qi = ds->QueryInterface(riid, ppv);
    // On success made_ holds the creation reference. On failure that reference is dropped so the
    // object does not linger.
    if (SUCCEEDED(qi))
      made_.push_back(ds);  // keeps the creation reference
    else
      ds->Release();
    return qi;
  });
}

ZwinDirectSoundDouble::~ZwinDirectSoundDouble() {
  // Removing the override first stops new objects from being made while the old ones are released.
  ZwinOverrideComClass(CLSID_DirectSound8, nullptr);
  // Drops the creation reference on each object. Objects the test still holds stay alive.
  for (ZwinFakeDirectSound* ds : made_) ds->Release();
}

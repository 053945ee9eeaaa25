#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>

#include "win/wav_writer.h"
#include "win/winmm.h"

// The device object behind an HWAVEOUT. Blocks written to it wait in a queue;
// the back end takes their bytes in order (Pull), marks each finished block
// done and calls WOM_DONE for it. Every field below the lock is shared with
// the back end's thread and is only touched under the device's audio lock.
struct HWAVEOUT__ {
  virtual ~HWAVEOUT__() = default;
  virtual bool Start() = 0;  // begins playing; false when the back end refuses
  virtual void Stop() = 0;   // ends playing; no callback runs afterwards
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

  // Copies queued bytes to out (at most n), with the volume applied, and
  // completes the blocks that are used up. Returns the bytes copied.
  size_t Pull(uint8_t* out, size_t n);
  void Complete(WAVEHDR* header);
  void ApplyVolume(uint8_t* data, size_t n) const;

  WAVEFORMATEX format{};
  LPWAVECALLBACK callback = nullptr;
  DWORD_PTR instance = 0;
  std::deque<WAVEHDR*> queue;
  size_t headOffset = 0;  // bytes of the first queued block already played
  bool paused = false;
  uint64_t playedBytes = 0;
  DWORD volume = 0xFFFFFFFFu;
};

namespace {

constexpr DWORD kValidCallbacks = CALLBACK_TYPEMASK;

std::mutex g_registryLock;
zwin::WaveOutBackend g_backend = zwin::WaveOutBackend::Sdl;
std::string g_capturePath;
std::vector<WAVEFORMATEX> g_refused;

std::set<HWAVEOUT>& Devices() {
  static auto* devices = new std::set<HWAVEOUT>;
  return *devices;
}

bool IsOpen(HWAVEOUT device) {
  std::lock_guard<std::mutex> g(g_registryLock);
  return device && Devices().count(device);
}

struct AudioLock {
  explicit AudioLock(HWAVEOUT d) : device(d) { device->Lock(); }
  ~AudioLock() { device->Unlock(); }
  HWAVEOUT device;
};

// ---------------------------------------------------------------------------
// SDL back end: SDL's audio thread pulls the bytes; SDL's device lock is the
// audio lock (it is held while the SDL callback runs, and it is recursive).

class SdlWaveOut : public HWAVEOUT__ {
 public:
  ~SdlWaveOut() override { Stop(); }

  bool Start() override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    initialised_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.nChannels);
    want.samples = 1024;
    want.callback = &SdlWaveOut::Fill;
    want.userdata = this;
    // SDL converts to whatever the hardware wants; the callback sees exactly
    // the format asked for.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id_ == 0) {
      Stop();
      return false;
    }
    silence_ = have.silence;
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

  void Stop() override {
    if (id_) SDL_CloseAudioDevice(id_);  // waits for a running callback to end
    id_ = 0;
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
  }

  void Lock() override {
    if (id_) SDL_LockAudioDevice(id_);
  }
  void Unlock() override {
    if (id_) SDL_UnlockAudioDevice(id_);
  }

 private:
  static void SDLCALL Fill(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlWaveOut*>(userdata);
    size_t got = self->Pull(stream, static_cast<size_t>(len));
    std::memset(stream + got, self->silence_, static_cast<size_t>(len) - got);
  }

  SDL_AudioDeviceID id_ = 0;
  bool initialised_ = false;
  Uint8 silence_ = 0;
};

// ---------------------------------------------------------------------------
// Manual back end: nothing plays by itself; Advance consumes whole blocks on
// the calling thread and may write them to a WAV file.

class ManualWaveOut : public HWAVEOUT__ {
 public:
  explicit ManualWaveOut(std::string capturePath) : capturePath_(std::move(capturePath)) {}
  bool Start() override { return capturePath_.empty() || capture_.Open(capturePath_, format); }
  void Stop() override { capture_.Close(); }
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }

  UINT Advance(UINT blocks) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    UINT done = 0;
    std::vector<uint8_t> bytes;
    while (done < blocks && !paused && !queue.empty()) {
      WAVEHDR* head = queue.front();
      bytes.resize(head->dwBufferLength > headOffset ? head->dwBufferLength - headOffset : 0);
      size_t got = Pull(bytes.data(), bytes.size());
      capture_.Append(bytes.data(), got);
      ++done;
    }
    return done;
  }

 private:
  std::recursive_mutex lock_;
  std::string capturePath_;
  zwin::WavWriter capture_;
};

bool FormatAccepted(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM || (f.nChannels != 1 && f.nChannels != 2) ||
      (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) ||
      (f.nSamplesPerSec != 11025 && f.nSamplesPerSec != 22050 && f.nSamplesPerSec != 44100) ||
      f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
    return false;
  std::lock_guard<std::mutex> g(g_registryLock);
  for (const WAVEFORMATEX& r : g_refused)
    if (r.nChannels == f.nChannels && r.nSamplesPerSec == f.nSamplesPerSec && r.wBitsPerSample == f.wBitsPerSample)
      return false;
  return true;
}

bool ValidHeader(LPWAVEHDR header, UINT size) {
  return header && size >= sizeof(WAVEHDR) && (header->lpData || header->dwBufferLength == 0);
}

}  // namespace

size_t HWAVEOUT__::Pull(uint8_t* out, size_t n) {
  size_t copied = 0;
  while (!paused && !queue.empty()) {
    WAVEHDR* head = queue.front();
    size_t left = head->dwBufferLength > headOffset ? head->dwBufferLength - headOffset : 0;
    size_t take = std::min(left, n - copied);
    if (take) {
      std::memcpy(out + copied, head->lpData + headOffset, take);
      copied += take;
      headOffset += take;
      playedBytes += take;
    }
    if (take < left) break;  // the output is full
    queue.pop_front();
    headOffset = 0;
    Complete(head);  // the callback may write further blocks
  }
  ApplyVolume(out, copied);
  return copied;
}

void HWAVEOUT__::Complete(WAVEHDR* header) {
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  if (callback) callback(this, WOM_DONE, instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

// The low word of the volume is the left channel, the high word the right;
// a mono device follows the left one.
void HWAVEOUT__::ApplyVolume(uint8_t* data, size_t n) const {
  if (volume == 0xFFFFFFFFu) return;
  const int32_t gains[2] = {static_cast<int32_t>(volume & 0xFFFF), static_cast<int32_t>(volume >> 16)};
  const size_t channels = format.nChannels;
  if (format.wBitsPerSample == 8) {
    for (size_t i = 0; i < n; ++i) {
      int32_t s = static_cast<int32_t>(data[i]) - 128;
      data[i] = static_cast<uint8_t>(s * gains[i % channels] / 65535 + 128);
    }
  } else {
    for (size_t i = 0; i + 1 < n; i += 2) {
      int32_t s = static_cast<int16_t>(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
      s = s * gains[(i / 2) % channels] / 65535;
      data[i] = static_cast<uint8_t>(s & 0xFF);
      data[i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
    }
  }
}

namespace zwin {

void SetWaveOutBackend(WaveOutBackend backend) {
  std::lock_guard<std::mutex> g(g_registryLock);
  g_backend = backend;
}

WaveOutBackend GetWaveOutBackend() {
  std::lock_guard<std::mutex> g(g_registryLock);
  return g_backend;
}

UINT WaveOutAdvance(HWAVEOUT device, UINT blocks) {
  if (!IsOpen(device)) return 0;
  auto* manual = dynamic_cast<ManualWaveOut*>(device);
  return manual ? manual->Advance(blocks) : 0;
}

void SetWaveOutCapture(const std::string& wavPath) {
  std::lock_guard<std::mutex> g(g_registryLock);
  g_capturePath = wavPath;
}

void SetWaveOutRefusedFormats(const std::vector<WAVEFORMATEX>& formats) {
  std::lock_guard<std::mutex> g(g_registryLock);
  g_refused = formats;
}

void WithWaveOutLock(HWAVEOUT device, const std::function<void()>& f) {
  if (!IsOpen(device)) return;
  AudioLock lock(device);
  f();
}

}  // namespace zwin

UINT waveOutGetNumDevs() {
  if (zwin::GetWaveOutBackend() == zwin::WaveOutBackend::Manual) return 1;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return 1;
}

MMRESULT waveOutGetDevCapsA(UINT_PTR deviceId, LPWAVEOUTCAPSA caps, UINT capsSize) {
  if (!caps || capsSize < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
  bool handle = IsOpen(reinterpret_cast<HWAVEOUT>(deviceId));
  if (!handle && deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  std::memset(caps, 0, sizeof *caps);
  caps->wMid = 1;
  caps->wPid = 1;
  caps->vDriverVersion = 0x0100;
  std::snprintf(caps->szPname, sizeof caps->szPname, "%s",
                zwin::GetWaveOutBackend() == zwin::WaveOutBackend::Sdl ? "SDL audio" : "Manual wave output");
  caps->dwFormats = 0xFFF;  // every rate, width and channel count of the table
  caps->wChannels = 2;
  caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (device) *device = nullptr;
  if (!format) return MMSYSERR_INVALPARAM;
  if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  if (!FormatAccepted(*format)) return WAVERR_BADFORMAT;
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!device) return MMSYSERR_INVALPARAM;
  DWORD type = flags & kValidCallbacks;
  if (type != CALLBACK_NULL && type != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;

  std::unique_ptr<HWAVEOUT__> d;
  {
    std::lock_guard<std::mutex> g(g_registryLock);
    if (g_backend == zwin::WaveOutBackend::Manual) d = std::make_unique<ManualWaveOut>(g_capturePath);
    else d = std::make_unique<SdlWaveOut>();
  }
  d->format = *format;
  d->format.cbSize = 0;
  d->callback = type == CALLBACK_FUNCTION ? reinterpret_cast<LPWAVECALLBACK>(callback) : nullptr;
  d->instance = instance;
  if (!d->Start()) return MMSYSERR_NODRIVER;
  HWAVEOUT h = d.release();
  {
    std::lock_guard<std::mutex> g(g_registryLock);
    Devices().insert(h);
  }
  *device = h;
  if (h->callback) h->callback(h, WOM_OPEN, h->instance, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  {
    AudioLock lock(device);
    if (!device->queue.empty()) return WAVERR_STILLPLAYING;
  }
  {
    std::lock_guard<std::mutex> g(g_registryLock);
    Devices().erase(device);
  }
  device->Stop();
  if (device->callback) device->callback(device, WOM_CLOSE, device->instance, 0, 0);
  delete device;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT headerSize) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (!ValidHeader(header, headerSize)) return MMSYSERR_INVALPARAM;
  AudioLock lock(device);
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT headerSize) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (!ValidHeader(header, headerSize)) return MMSYSERR_INVALPARAM;
  AudioLock lock(device);
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT headerSize) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (!ValidHeader(header, headerSize)) return MMSYSERR_INVALPARAM;
  AudioLock lock(device);
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
  device->queue.push_back(header);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  AudioLock lock(device);
  device->paused = true;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  AudioLock lock(device);
  device->paused = false;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  AudioLock lock(device);
  // Blocks written from a WOM_DONE callback meanwhile are returned too.
  while (!device->queue.empty()) {
    WAVEHDR* head = device->queue.front();
    device->queue.pop_front();
    device->headOffset = 0;
    device->Complete(head);
  }
  device->playedBytes = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT timeSize) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (!time || timeSize < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  AudioLock lock(device);
  uint64_t bytes = device->playedBytes;
  uint64_t samples = bytes / device->format.nBlockAlign;
  switch (time->wType) {
    case TIME_SAMPLES: time->u.sample = static_cast<DWORD>(samples); break;
    case TIME_MS: time->u.ms = static_cast<DWORD>(samples * 1000 / device->format.nSamplesPerSec); break;
    default:  // the nearest format offered: bytes
      time->wType = TIME_BYTES;
      time->u.cb = static_cast<DWORD>(bytes);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  if (!volume) return MMSYSERR_INVALPARAM;
  AudioLock lock(device);
  *volume = device->volume;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
  AudioLock lock(device);
  device->volume = volume;
  return MMSYSERR_NOERROR;
}

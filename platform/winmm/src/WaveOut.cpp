#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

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
// The system's sound output over SDL2 audio: SDL's device lock is the
// output's lock (it is held while the SDL callback runs, and it is
// recursive).

class SdlSoundSystem final : public zwin::SoundSystem {
 public:
  bool StartDriver(std::string* why) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    if (why) *why = SDL_GetError();
    return false;
  }
  void StopDriver() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
  int DeviceCount() override { return SDL_GetNumAudioDevices(0); }
  uint32_t Open(const WAVEFORMATEX& format, Fill fill, void* user, std::string* why) override {
    auto* output = new Output{fill, user, 0};
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.nChannels);
    want.samples = 1024;
    want.callback = &SdlSoundSystem::Callback;
    want.userdata = output;
    // SDL converts to whatever the hardware wants; the callback sees exactly
    // the format asked for.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
      if (why) *why = SDL_GetError();
      delete output;
      return 0;
    }
    output->silence = have.silence;
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_outputs[id] = output;
    }
    SDL_PauseAudioDevice(id, 0);
    return id;
  }
  void Close(uint32_t id) override {
    SDL_CloseAudioDevice(id);  // waits for a running callback to end
    std::lock_guard<std::mutex> g(m_lock);
    auto found = m_outputs.find(id);
    if (found == m_outputs.end()) return;
    delete found->second;
    m_outputs.erase(found);
  }
  void Lock(uint32_t id) override { SDL_LockAudioDevice(id); }
  void Unlock(uint32_t id) override { SDL_UnlockAudioDevice(id); }

 private:
  struct Output {
    Fill fill;
    void* user;
    Uint8 silence;
  };
  static void SDLCALL Callback(void* userdata, Uint8* stream, int len) {
    auto* output = static_cast<Output*>(userdata);
    const size_t got = output->fill(output->user, stream, static_cast<size_t>(len));
    std::memset(stream + got, output->silence, static_cast<size_t>(len) - got);
  }

  std::mutex m_lock;
  std::map<uint32_t, Output*> m_outputs;
};

SdlSoundSystem& SdlSound() {
  static auto* system = new SdlSoundSystem;
  return *system;
}

zwin::SoundSystem* g_soundSystem = nullptr;  // null: SDL's

zwin::SoundSystem& Sound() {
  std::lock_guard<std::mutex> g(g_registryLock);
  return g_soundSystem ? *g_soundSystem : static_cast<zwin::SoundSystem&>(SdlSound());
}

// Why the system's output did not open.
enum class OpenFailure { kNone, kNoDevice, kBusy };

// The system back end: the sound system's driver thread pulls the bytes.
class SystemWaveOut : public HWAVEOUT__ {
 public:
  explicit SystemWaveOut(zwin::SoundSystem& system) : system_(system) {}
  ~SystemWaveOut() override { Stop(); }

  bool Start() override {
    failure_ = OpenFailure::kNone;
    if (!system_.StartDriver(&why_)) {
      failure_ = OpenFailure::kNoDevice;
      return false;
    }
    started_ = true;
    // A driver that lists no output has no device to be busy.
    const int devices = system_.DeviceCount();
    output_ = system_.Open(format, &SystemWaveOut::Fill, this, &why_);
    if (output_ == 0) {
      failure_ = devices == 0 ? OpenFailure::kNoDevice : OpenFailure::kBusy;
      Stop();
      return false;
    }
    return true;
  }

  void Stop() override {
    if (output_) system_.Close(output_);
    output_ = 0;
    if (started_) system_.StopDriver();
    started_ = false;
  }

  void Lock() override {
    if (output_) system_.Lock(output_);
  }
  void Unlock() override {
    if (output_) system_.Unlock(output_);
  }

  OpenFailure Failure() const { return failure_; }
  const std::string& Why() const { return why_; }

 private:
  static size_t Fill(void* user, uint8_t* out, size_t len) { return static_cast<SystemWaveOut*>(user)->Pull(out, len); }

  zwin::SoundSystem& system_;
  uint32_t output_ = 0;
  bool started_ = false;
  OpenFailure failure_ = OpenFailure::kNone;
  std::string why_;
};

// ---------------------------------------------------------------------------
// Silent back end: stands in for a machine without a sound device. Its own
// thread takes the written blocks at the format's byte rate, as a device
// would play them, and returns each with WOM_DONE, under its lock.
// Mend: waveOutOpen refuses a byte rate other than rate x block alignment,
// which this output paces by (0 never returned a block; a huge one took
// gigabytes at a time).

class SilentWaveOut : public HWAVEOUT__ {
 public:
  ~SilentWaveOut() override { Stop(); }

  bool Start() override {
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Stop() override {
    {
      std::lock_guard<std::mutex> g(wake_);
      running_ = false;
    }
    stop_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const uint64_t align = format.nBlockAlign ? format.nBlockAlign : 1;
    uint64_t taken = 0;  // bytes the output has played since it started
    std::vector<uint8_t> scratch;
    std::unique_lock<std::mutex> wake(wake_);
    while (running_) {
      stop_.wait_for(wake, std::chrono::milliseconds(10));
      if (!running_) break;
      const uint64_t ns =
          static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
      const uint64_t due = ns / 1000 * format.nAvgBytesPerSec / 1000000 / align * align;
      // At most a second at a time after a stall.
      const uint64_t bytes = std::min<uint64_t>(due - taken, format.nAvgBytesPerSec);
      taken = due;
      if (bytes == 0) continue;
      scratch.resize(static_cast<size_t>(bytes));
      wake.unlock();
      {
        std::lock_guard<std::recursive_mutex> g(lock_);
        Pull(scratch.data(), scratch.size());  // the rest of the time is silence
      }
      wake.lock();
    }
  }

  std::recursive_mutex lock_;
  std::mutex wake_;
  std::condition_variable stop_;
  bool running_ = false;
  std::thread thread_;
};

std::atomic<bool> g_silentNoticeGiven{false};
std::mutex g_noticeNameLock;
std::string g_noticeName;  // the program's name; empty: the platform's

// Standard error hears once per process that sound plays silently.
void NoticeSilentOutput(const std::string& why) {
  if (g_silentNoticeGiven.exchange(true)) return;
  std::string name;
  {
    std::lock_guard<std::mutex> g(g_noticeNameLock);
    name = g_noticeName.empty() ? "zwin" : g_noticeName;
  }
  std::fprintf(stderr, "%s: no sound device (%s); sound plays silently\n", name.c_str(),
               why.empty() ? "none found" : why.c_str());
}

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
      f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8 ||
      f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign)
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

void SetSoundSystem(SoundSystem* system) {
  std::lock_guard<std::mutex> g(g_registryLock);
  g_soundSystem = system;
}

void ForgetSilentOutputNotice() { g_silentNoticeGiven = false; }

void SetSilentOutputNoticeName(const std::string& program) {
  std::lock_guard<std::mutex> g(g_noticeNameLock);
  g_noticeName = program;
}

}  // namespace zwin

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutGetDevCapsA(UINT_PTR deviceId, LPWAVEOUTCAPSA caps, UINT capsSize) {
  if (!caps || capsSize < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
  bool handle = IsOpen(reinterpret_cast<HWAVEOUT>(deviceId));
  if (!handle && deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  std::memset(caps, 0, sizeof *caps);
  caps->wMid = 1;
  caps->wPid = 1;
  caps->vDriverVersion = 0x0100;
  std::snprintf(caps->szPname, sizeof caps->szPname, "%s",
                zwin::GetWaveOutBackend() == zwin::WaveOutBackend::Sdl ? "System sound output" : "Manual wave output");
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
  if (zwin::GetWaveOutBackend() == zwin::WaveOutBackend::Manual) {
    std::lock_guard<std::mutex> g(g_registryLock);
    d = std::make_unique<ManualWaveOut>(g_capturePath);
  } else {
    d = std::make_unique<SystemWaveOut>(Sound());
  }
  const auto describe = [&](HWAVEOUT__& device) {
    device.format = *format;
    device.format.cbSize = 0;
    device.callback = type == CALLBACK_FUNCTION ? reinterpret_cast<LPWAVECALLBACK>(callback) : nullptr;
    device.instance = instance;
  };
  describe(*d);
  if (!d->Start()) {
    auto* system = dynamic_cast<SystemWaveOut*>(d.get());
    if (!system) return MMSYSERR_NODRIVER;
    if (system->Failure() == OpenFailure::kBusy) return MMSYSERR_ALLOCATED;
    // No sound device at all: the program plays on without sound.
    NoticeSilentOutput(system->Why());
    d = std::make_unique<SilentWaveOut>();
    describe(*d);
    if (!d->Start()) return MMSYSERR_NODRIVER;
  }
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

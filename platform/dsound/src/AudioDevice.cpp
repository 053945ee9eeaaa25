/*
 * Opens an OpenAL output for a DirectSound object, keeps its frame clock and timers, renders
 * loopback mixes and passes the DirectSound listener to OpenAL. Open reads the process-wide output
 * choice, creates a context, sets the distance model and listener, and lists loopback devices
 * weakly for ZwinRenderLoopbackOutputs. Timers fire inside Render on a loopback device, or on a
 * worker thread that the first AddTimer starts on a system device. Callers, timer callbacks and
 * the worker all share the recursive mutex_, and Guard also makes the device's context current for
 * the al* calls that follow.
 */
#define AL_ALEXT_PROTOTYPES
#include "AudioDevice.h"

#include <AL/alext.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "SoundBuffer.h"

namespace zwin::dsound {
namespace {

// named tells a null name (the default device) apart from a name that was given, since deviceName
// alone cannot.
struct OutputChoice {
  std::mutex mutex;
  ZwinAudioOutput output = ZwinAudioOutput::System;
  std::string deviceName;
  bool named = false;
};

OutputChoice& Choice() {
  static OutputChoice choice;
  return choice;
}

// The loopback outputs that are open, for ZwinRenderLoopbackOutputs; an
// entry expires with its device.
struct LoopbackOutputs {
  std::mutex mutex;
  std::vector<std::weak_ptr<AudioDevice>> devices;
};

LoopbackOutputs& OpenLoopbackOutputs() {
  static LoopbackOutputs outputs;
  return outputs;
}

// The loopback mix is float stereo: nothing is dithered or limited, so a
// silent mix is exactly zero and every run renders the same bytes.
std::vector<ALCint> ContextAttributes(bool loopback, uint32_t frequency) {
  std::vector<ALCint> a;
  if (loopback) {
    a = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
         ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE};
  }
  // Every list ends with the frequency, HRTF off and the 0 that closes an ALC attribute list; a
  // system device at 44100 gets {ALC_FREQUENCY, 44100, ALC_HRTF_SOFT, ALC_FALSE, 0}.
  a.insert(a.end(), {ALC_FREQUENCY, static_cast<ALCint>(frequency), ALC_HRTF_SOFT, ALC_FALSE, 0});
  return a;
}

constexpr float kSpeedOfSound = 343.3f;  // metres per second

}  // namespace

AudioDevice::Guard::Guard(AudioDevice& device) : lock_(device.mutex_) {
  alcSetThreadContext(device.context_);
}

// The choice is copied under its mutex so that a concurrent ZwinSetAudioOutput cannot change it
// halfway through. Answers null when no device or context could be made.
std::shared_ptr<AudioDevice> AudioDevice::Open(uint32_t frequency) {
  ZwinAudioOutput output;
  std::string name;
  bool named;
  {
    OutputChoice& c = Choice();
    std::lock_guard<std::mutex> lock(c.mutex);
    output = c.output;
    name = c.deviceName;
    named = c.named;
  }
  const bool loopback = output == ZwinAudioOutput::Loopback;
  ALCdevice* device = loopback ? alcLoopbackOpenDeviceSOFT(nullptr)
                               : alcOpenDevice(named ? name.c_str() : nullptr);
  if (!device) return nullptr;
  std::vector<ALCint> attributes = ContextAttributes(loopback, frequency);
  ALCcontext* context = alcCreateContext(device, attributes.data());
  if (!context) {
    // The device is closed here because no AudioDevice exists yet to close it.
    alcCloseDevice(device);
    return nullptr;
  }
  std::shared_ptr<AudioDevice> result(new AudioDevice(device, context, loopback, frequency));
  {
    Guard guard(*result);
    // Inverse-distance-clamped limits the distance used for attenuation to between each source's
    // reference and maximum distance.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    result->ApplyListener();
  }
  if (loopback) {
    LoopbackOutputs& outputs = OpenLoopbackOutputs();
    std::lock_guard<std::mutex> lock(outputs.mutex);
    // A weak_ptr, so this list never keeps a device alive.
    outputs.devices.push_back(result);
  }
  return result;
}

AudioDevice::AudioDevice(ALCdevice* device, ALCcontext* context, bool loopback,
                         uint32_t frequency)
    : device_(device),
      context_(context),
      loopback_(loopback),
      frequency_(frequency),
      clockStart_(std::chrono::steady_clock::now()) {}

// Timers are cleared under the lock, but the join happens outside it so the worker can take the
// lock, see stopping_ and exit. The context is released from this thread before it is destroyed.
AudioDevice::~AudioDevice() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    stopping_ = true;
    timers_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (alcGetThreadContext() == context_) alcSetThreadContext(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

// On failure nothing changes. Timers are rescaled: one 2205 frames ahead at 22050 Hz becomes
// 2205*44100/22050 = 4410 frames at 44100 Hz, still 0.1 s away.
bool AudioDevice::Reset(uint32_t frequency) {
  Guard guard(*this);
  if (frequency == frequency_) return true;
  const uint64_t now = Now();
  std::vector<ALCint> attributes = ContextAttributes(loopback_, frequency);
  if (!alcResetDeviceSOFT(device_, attributes.data())) return false;
  // Pending timers keep their distance in time.
  for (Timer& t : timers_) {
    // A timer that is already overdue gets 0 and stays due.
    const uint64_t ahead = t.at > now ? t.at - now : 0;
    t.at = now + ahead * frequency / frequency_;
  }
  if (!loopback_) {
    // The system clock restarts from now at the new rate, so Now continues without a jump.
    clockBase_ = now;
    clockStart_ = std::chrono::steady_clock::now();
  } else {
    rendered_ = now;
  }
  frequency_ = frequency;
  wake_.notify_all();
  return true;
}

uint32_t AudioDevice::Frequency() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return frequency_;
}

uint64_t AudioDevice::Now() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (loopback_) return rendered_;
  const auto elapsed = std::chrono::steady_clock::now() - clockStart_;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  // For example, 0.5 s elapsed at 22050 Hz adds 11025 frames to clockBase_.
  return clockBase_ + static_cast<uint64_t>(ns) * frequency_ / 1000000000ull;
}

uint64_t AudioDevice::AddTimer(uint64_t at, std::function<void()> fn) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const uint64_t id = nextTimerId_++;
  timers_.push_back(Timer{at, id, std::move(fn)});
  // Only system devices need the worker; loopback timers fire inside Render.
  if (!loopback_ && !worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
  wake_.notify_all();
  return id;
}

void AudioDevice::CancelTimer(uint64_t id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [id](const Timer& t) { return t.id == id; }),
                timers_.end());
}

// The caller holds mutex_. Answers the earliest frame of any timer, or false when there is none.
bool AudioDevice::NextTimer(uint64_t* at) {
  if (timers_.empty()) return false;
  *at = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
          return a.at < b.at;
        })->at;
  return true;
}

// The caller holds mutex_. Each pass picks the earliest due timer, breaking ties by the lower id,
// which was added first. The callback is moved out and erased before it runs, so it can add or
// cancel timers without invalidating the scan, and Now is read again on the next pass.
void AudioDevice::FireDueTimers() {
  // Earliest first, and in the order they were added; a timer may add more.
  for (;;) {
    const uint64_t now = Now();
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->at <= now && (due == timers_.end() || it->at < due->at ||
                            (it->at == due->at && it->id < due->id)))
        due = it;
    }
    if (due == timers_.end()) return;
    std::function<void()> fn = std::move(due->fn);
    timers_.erase(due);
    alcSetThreadContext(context_);
    fn();
  }
}

// Rendering is split at each pending timer so callbacks run at their exact frame: with
// rendered_=1000, a timer at 1500 and frames=2048, it renders 500 frames, fires the timer, then
// renders 1548. Each frame is two floats.
HRESULT AudioDevice::Render(float* out, uint32_t frames) {
  if (!loopback_) return DSERR_INVALIDCALL;
  if (!out && frames) return E_INVALIDARG;
  Guard guard(*this);
  FireDueTimers();
  while (frames > 0) {
    uint32_t n = frames;
    uint64_t next;
    if (NextTimer(&next) && next > rendered_) n = static_cast<uint32_t>(std::min<uint64_t>(n, next - rendered_));
    alcRenderSamplesSOFT(device_, out, static_cast<ALCsizei>(n));
    rendered_ += n;
    out += 2 * static_cast<size_t>(n);
    frames -= n;
    FireDueTimers();
  }
  return DS_OK;
}

// The mutex is held except while waiting. The worker sleeps until the next timer's frame or until
// notified by AddTimer, Reset or the destructor; 441 frames at 44100 Hz is a 10 ms wait.
void AudioDevice::WorkerLoop() {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  while (!stopping_) {
    uint64_t next;
    if (!NextTimer(&next)) {
      wake_.wait(lock);
      continue;
    }
    const uint64_t now = Now();
    if (next <= now) {
      FireDueTimers();
      continue;
    }
    const uint64_t ns = (next - now) * 1000000000ull / frequency_;
    wake_.wait_for(lock, std::chrono::nanoseconds(ns));
  }
  // The thread ends: it must not keep the context current.
  alcSetThreadContext(nullptr);
}

// The buffers whose rolloff ApplyListener refreshes. They are held as raw pointers, so a buffer
// must unregister before it is destroyed.
void AudioDevice::Register3D(SoundBuffer* buffer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  buffers3D_.push_back(buffer);
}

void AudioDevice::Unregister3D(SoundBuffer* buffer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  buffers3D_.erase(std::remove(buffers3D_.begin(), buffers3D_.end(), buffer), buffers3D_.end());
}

void AudioDevice::ApplyListener() {
  Guard guard(*this);
  const ListenerState& l = listener;
  // DirectSound is left-handed: OpenAL sees z negated.
  alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
  alListener3f(AL_VELOCITY, l.velocity.x, l.velocity.y, -l.velocity.z);
  const ALfloat orientation[6] = {l.front.x, l.front.y, -l.front.z, l.top.x, l.top.y, -l.top.z};
  alListenerfv(AL_ORIENTATION, orientation);
  // The distance factor is metres per unit: sound travels that much slower in
  // units, which is all it changes (the Doppler shift).
  const double speed = static_cast<double>(kSpeedOfSound) / l.distanceFactor;
  alSpeedOfSound(static_cast<ALfloat>(std::clamp(speed, static_cast<double>(FLT_MIN),
                                                 static_cast<double>(FLT_MAX))));
  alDopplerFactor(l.dopplerFactor);
  for (SoundBuffer* b : buffers3D_) b->ApplyRolloff();
}

void AudioDevice::SetMasterGain(float gain) {
  Guard guard(*this);
  alListenerf(AL_GAIN, gain);
}

}  // namespace zwin::dsound

// Affects only devices opened afterwards.
void ZwinSetAudioOutput(ZwinAudioOutput output, const char* deviceName) {
  zwin::dsound::OutputChoice& c = zwin::dsound::Choice();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.output = output;
  c.named = deviceName != nullptr;
  c.deviceName = deviceName ? deviceName : "";
}

// Expired entries are pruned, and the live devices are copied as shared_ptrs so each one stays
// alive while it renders. A device whose Render fails adds nothing and is not counted.
uint32_t ZwinRenderLoopbackOutputs(float* interleaved, uint32_t frames) {
  using zwin::dsound::AudioDevice;
  if (!interleaved) return 0;
  const size_t count = 2 * static_cast<size_t>(frames);
  std::fill(interleaved, interleaved + count, 0.0f);
  std::vector<std::shared_ptr<AudioDevice>> devices;
  {
    zwin::dsound::LoopbackOutputs& outputs = zwin::dsound::OpenLoopbackOutputs();
    std::lock_guard<std::mutex> lock(outputs.mutex);
    auto& list = outputs.devices;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& d) { return d.expired(); }),
               list.end());
    for (const auto& entry : list)
      if (auto device = entry.lock()) devices.push_back(std::move(device));
  }
  // Rendered outside the list's lock: a device may go while it renders.
  std::vector<float> mix(count);
  uint32_t rendered = 0;
  for (const auto& device : devices) {
    // mix is reused: each device overwrites all of it before it is added to the sum.
    if (FAILED(device->Render(mix.data(), frames))) continue;
    for (size_t i = 0; i < count; ++i) interleaved[i] += mix[i];
    ++rendered;
  }
  return rendered;
}

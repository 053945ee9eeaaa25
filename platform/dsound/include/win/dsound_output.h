// Additions of our own to DirectSound: where sound goes, rendering a mix into
// memory, and the device services the music stand-in builds on.
//
// DirectSound objects play through OpenAL. By default Initialize opens
// OpenAL's default output device (which follows ALSOFT_DRIVERS; with no
// device it fails with DSERR_NODRIVER and the caller carries on silently).
// Tests select the loopback output instead: nothing is heard and the mix is
// produced on demand by ZwinRenderAudio, the same bytes on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "win/dsound.h"

enum class ZwinAudioOutput {
  System,    // OpenAL's output device (by name, or the default one)
  Loopback,  // rendered into memory by ZwinRenderAudio
};

// Chooses the output of the DirectSound objects initialised afterwards.
// `deviceName` names an OpenAL output device (System only; null = default).
void ZwinSetAudioOutput(ZwinAudioOutput output, const char* deviceName = nullptr);

// Renders `frames` frames of the mix of a loopback DirectSound object as
// interleaved stereo floats (left, right) at the primary buffer's frequency
// (22050 Hz until SetFormat changes it). Device timers due inside the span
// fire at their exact frame. DSERR_INVALIDCALL for a system output,
// DSERR_UNINITIALIZED before Initialize, E_INVALIDARG for a foreign object.
HRESULT ZwinRenderAudio(IDirectSound* directSound, float* interleaved, uint32_t frames);

// Renders `frames` frames of the mix of every loopback output that is open
// (each initialised DirectSound object made while the loopback output was
// selected, each at its own frequency: 22050 Hz in this system) and sums
// them into `interleaved` (stereo floats, cleared first), so that a program
// can capture what it plays without holding its DirectSound objects. With
// none open it writes silence. Answers the number of outputs rendered.
uint32_t ZwinRenderLoopbackOutputs(float* interleaved, uint32_t frames);

// Whether the last Initialize of a DirectSound object of this library found
// no output device it could open (it answered DSERR_NODRIVER), so that a
// program whose sound did not start can tell the person why. False before
// any Initialize and after one that opened its output.
bool ZwinAudioOutputMissing();

// The output device behind a DirectSound object, shared with the music
// stand-in. Times are counted in output frames since the device opened: the
// rendered frames of a loopback device, the elapsed time of a system device.
class ZwinAudioDevice {
 public:
  virtual ~ZwinAudioDevice() = default;
  virtual uint32_t Frequency() = 0;
  virtual uint64_t Now() = 0;
  // Calls `fn` once the device reaches frame `at` (under the device mutex);
  // answers an id for CancelTimer. A loopback device fires timers while it
  // renders, a system device from a worker thread of its own.
  virtual uint64_t AddTimer(uint64_t at, std::function<void()> fn) = 0;
  virtual void CancelTimer(uint64_t id) = 0;
  // Every DirectSound call on this device, and every timer, runs under it.
  virtual std::recursive_mutex& Mutex() = 0;
};

// The device of an initialised DirectSound object made by this library; null
// for anything else.
std::shared_ptr<ZwinAudioDevice> ZwinAudioDeviceOf(IDirectSound* directSound);

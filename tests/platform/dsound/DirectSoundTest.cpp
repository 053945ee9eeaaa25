/*
 * Tests the DirectSound object and the audio device behind it. They cover refusal when no device
 * exists, the step-by-step set-up checks, the priority level that setting the primary format
 * needs, and the rules CoCreateInstance follows, including class overrides. They also cover
 * frame-exact timers on the loopback device, the summing of every open loopback output, and a
 * system-output test that skips when no device is present. Tests that call ZwinSetAudioOutput
 * themselves set it back to System at the end, so the next test starts from the default output.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "AudioProbe.h"

namespace {

// Pairs CoInitialize with CoUninitialize for tests that do not use LoopbackSound, which does its
// own pairing.
struct ComScope {
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
};

// The object is not yet initialized; Initialize opens whichever output the last ZwinSetAudioOutput
// call chose.
IDirectSound* NewDirectSound() {
  IDirectSound* ds = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                             reinterpret_cast<void**>(&ds)),
            S_OK);
  return ds;
}

TEST(DirectSound, WithoutADeviceCreationFailsCleanly) {
  ComScope com;
  // Naming a device that does not exist makes Initialize fail with DSERR_NODRIVER and mark the
  // output as missing.
  ZwinSetAudioOutput(ZwinAudioOutput::System, "no such output device");
  IDirectSound* ds = NewDirectSound();
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->Initialize(nullptr), DSERR_NODRIVER);
  EXPECT_TRUE(ZwinAudioOutputMissing());
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
  // A non-null starting value shows that the failing call clears the out pointer.
  IDirectSoundBuffer* primary = reinterpret_cast<IDirectSoundBuffer*>(1);
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_UNINITIALIZED);
  EXPECT_EQ(primary, nullptr);
  EXPECT_EQ(ds->SetCooperativeLevel(probe::TestWindow(), DSSCL_PRIORITY), DSERR_UNINITIALIZED);
  float mix[2];
  // Two floats hold one stereo frame.
  EXPECT_EQ(ZwinRenderAudio(ds, mix, 1), DSERR_UNINITIALIZED);
  EXPECT_EQ(ZwinAudioDeviceOf(ds), nullptr);
  // Release returning 0 shows that the test held the only reference.
  EXPECT_EQ(ds->Release(), 0u);
  ZwinSetAudioOutput(ZwinAudioOutput::System);
  // An output opened afterwards is no longer missing.
  probe::LoopbackSound sound;
  // Constructing LoopbackSound opens an output, which clears the missing flag left by the failed
  // Initialize.
  EXPECT_FALSE(ZwinAudioOutputMissing());
}

TEST(DirectSound, SetUpIsCheckedStepByStep) {
  probe::LoopbackSound sound;
  // LoopbackSound has already initialized this object.
  EXPECT_EQ(sound.ds->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
  // A null window, or an unknown level value such as 5, is refused.
  EXPECT_EQ(sound.ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
  EXPECT_EQ(sound.ds->SetCooperativeLevel(probe::TestWindow(), 5), DSERR_INVALIDPARAM);
  // The primary buffer is one object, asked for as often as wanted.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
  IDirectSoundBuffer* again = nullptr;
  ASSERT_EQ(sound.ds->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
  // The same primary object comes back with a new reference, which is released here.
  EXPECT_EQ(again, sound.primary);
  again->Release();
  // A primary buffer must not give a size, and dwSize must equal the full structure size.
  desc.dwBufferBytes = 100;
  EXPECT_EQ(sound.ds->CreateSoundBuffer(&desc, &again, nullptr), DSERR_INVALIDPARAM);
  desc.dwSize = 12;
  EXPECT_EQ(sound.ds->CreateSoundBuffer(&desc, &again, nullptr), DSERR_INVALIDPARAM);
  // Block alignment 3 contradicts 2 channels × 2 bytes = 4, so the format is refused, and the
  // 22050 Hz 16-bit format set earlier stays.
  WAVEFORMATEX odd{WAVE_FORMAT_PCM, 2, 22050, 88200, 3, 16, 0};
  EXPECT_EQ(sound.primary->SetFormat(&odd), DSERR_BADFORMAT);
  WAVEFORMATEX format{};
  DWORD written = 0;
  ASSERT_EQ(sound.primary->GetFormat(&format, sizeof(format), &written), DS_OK);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  EXPECT_EQ(format.wBitsPerSample, 16u);
}

TEST(DirectSound, PrimaryFormatNeedsPriorityLevel) {
  ComScope com;
  ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
  IDirectSound* ds = NewDirectSound();
  ASSERT_EQ(ds->Initialize(nullptr), DS_OK);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  // Setting the primary format is refused with no cooperative level and with DSSCL_NORMAL;
  // DSSCL_EXCLUSIVE is accepted, as is the priority level that LoopbackSound uses.
  EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds->SetCooperativeLevel(probe::TestWindow(), DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds->SetCooperativeLevel(probe::TestWindow(), DSSCL_EXCLUSIVE), DS_OK);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  // Buffers may outlive the DirectSound object that made them.
  ds->Release();
  primary->Release();
  ZwinSetAudioOutput(ZwinAudioOutput::System);
}

TEST(Com, CreatesRegisteredClassesOnly) {
  IDirectSound* ds = nullptr;
  // COM may already be initialized by an earlier test, so the checks adapt to the count found
  // here.
  const LONG before = ZwinComInitCount();
  if (before == 0) {
    EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDirectSound, reinterpret_cast<void**>(&ds)),
              CO_E_NOTINITIALIZED);
  }
  EXPECT_EQ(CoInitialize(nullptr), before == 0 ? S_OK : S_FALSE);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  int made_outer = 0;  // never touched: aggregation is refused first
  const CLSID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // p starts non-null so the test can see that failing calls clear it.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);
  // The outer pointer points at an int that is never used as an object; the call must refuse
  // aggregation without touching it.
  auto* outer = reinterpret_cast<IUnknown*>(&made_outer);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, outer, CLSCTX_INPROC_SERVER, IID_IDirectSound, &p),
            CLASS_E_NOAGGREGATION);
  // The DirectSound8 class does not hand out the 3D buffer interface.
  EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectSound3DBuffer, &p),
            E_NOINTERFACE);
  // A test double put in front of a class is made instead, until removed.
  int made = 0;
  // While installed, the override replaces the real class: its result, E_OUTOFMEMORY here, is what
  // CoCreateInstance returns, and made counts the calls. Passing nullptr removes it.
  ZwinOverrideComClass(CLSID_DirectSound8, [&made](REFIID, void** ppv) {
    ++made;
    *ppv = nullptr;
    return E_OUTOFMEMORY;
  });
  EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC, IID_IDirectSound, &p),
            E_OUTOFMEMORY);
  EXPECT_EQ(made, 1);
  ZwinOverrideComClass(CLSID_DirectSound8, nullptr);
  ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC, IID_IDirectSound, &p),
            S_OK);
  static_cast<IDirectSound*>(p)->Release();
  // One CoUninitialize for each of the two CoInitialize calls restores the count.
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(ZwinComInitCount(), before);
}

}  // namespace

namespace {

TEST(AudioDevice, LoopbackTimersFireAtTheirExactFrame) {
  probe::LoopbackSound sound;
  // A mono half-scale buffer of 4410 frames, played looping below.
  IDirectSoundBuffer* b = sound.Buffer(0xE0, 1, 4410, probe::Half);
  std::shared_ptr<ZwinAudioDevice> device = ZwinAudioDeviceOf(sound.ds);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->Frequency(), 22050u);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  sound.Render(50);
  // Now counts the device frames rendered since the device opened, here the 50 just pulled.
  EXPECT_EQ(device->Now(), 50u);
  std::vector<int> fired;
  // Timers are keyed by absolute device frame. The timer at 130 stops the buffer, and the one at
  // 100 is cancelled before it can fire. The one at 90 is added later but fires first, so timers
  // fire in frame order, not in the order they were added.
  device->AddTimer(130, [&] {
    fired.push_back(2);
    b->Stop();
  });
  device->AddTimer(90, [&] { fired.push_back(1); });
  const uint64_t cancelled = device->AddTimer(100, [&] { fired.push_back(99); });
  device->CancelTimer(cancelled);
  const probe::Mix mix = sound.Render(200);
  EXPECT_EQ(mix.End(), 80u);  // frame 130 of the device is frame 80 of this span
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  b->Release();
}

TEST(AudioDevice, TheOpenLoopbackOutputsRenderTogetherWithoutTheirObjects) {
  // The mix starts at 1.0 so the check can see rendering overwrite it with zeros.
  std::vector<float> mix(2 * probe::kSettle, 1.0f);
  EXPECT_EQ(ZwinRenderLoopbackOutputs(mix.data(), 100), 0u);
  EXPECT_EQ(std::vector<float>(mix.begin(), mix.begin() + 200), std::vector<float>(200, 0.0f))
      << "silence when none is open";
  {
    probe::LoopbackSound first;
    probe::LoopbackSound second;
    IDirectSoundBuffer* a = first.Buffer(0xE0, 1, 4410, probe::Half);
    IDirectSoundBuffer* b = second.Buffer(0xE0, 1, 4410, probe::Half);
    ASSERT_EQ(a->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The returned count is the number of open loopback outputs. Both outputs advance by kSettle
    // frames, even though only one buffer is playing.
    ASSERT_EQ(ZwinRenderLoopbackOutputs(mix.data(), probe::kSettle), 2u);
    EXPECT_EQ(ZwinAudioDeviceOf(first.ds)->Now(), probe::kSettle);
    EXPECT_EQ(ZwinAudioDeviceOf(second.ds)->Now(), probe::kSettle) << "every output moves on";
    ASSERT_EQ(ZwinRenderLoopbackOutputs(mix.data(), 100), 2u);
    const float one = mix[0];
    EXPECT_GT(one, 0.1f);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // This settle render after the second buffer starts lets its fade-in finish before the sum is
    // measured.
    ZwinRenderLoopbackOutputs(mix.data(), probe::kSettle);
    ASSERT_EQ(ZwinRenderLoopbackOutputs(mix.data(), 100), 2u);
    EXPECT_NEAR(mix[0], 2 * one, 1e-4) << "the two mixes are summed";
    a->Release();
    b->Release();
  }
  mix.assign(2 * 100, 1.0f);
  // Once both LoopbackSound objects are destroyed, their outputs close, and the call writes
  // silence and counts none.
  EXPECT_EQ(ZwinRenderLoopbackOutputs(mix.data(), 100), 0u) << "closed outputs drop out";
  EXPECT_EQ(mix, std::vector<float>(2 * 100, 0.0f));
}

// A suite of its own: where there is no output device it skips, which
// ctest then shows.
TEST(AudioSystemOutput, PlaysAndFiresTimersOnItsOwn) {
  ComScope com;
  ZwinSetAudioOutput(ZwinAudioOutput::System);
  IDirectSound* ds = NewDirectSound();
  if (ds->Initialize(nullptr) != DS_OK) {
    ds->Release();
    GTEST_SKIP() << "no output device (the tests set ALSOFT_DRIVERS=null)";
  }
  float mix[2];
  // A system-output object cannot be pulled by hand; only loopback outputs render on request.
  EXPECT_EQ(ZwinRenderAudio(ds, mix, 1), DSERR_INVALIDCALL);
  std::shared_ptr<ZwinAudioDevice> device = ZwinAudioDeviceOf(ds);
  std::mutex m;
  std::condition_variable cv;
  bool fired = false;
  // The timer is set 441 frames past the device's current frame and fires on its own as the system
  // output plays. The flag under the mutex lets the wait end as soon as it is set, with five
  // seconds as the limit.
  device->AddTimer(device->Now() + 441, [&] {
    std::lock_guard<std::mutex> lock(m);
    fired = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(m);
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return fired; }));
  lock.unlock();
  // The device reference is dropped before the DirectSound object is released.
  device.reset();
  ds->Release();
}

}  // namespace

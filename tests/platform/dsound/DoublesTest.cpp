/*
 * Checks the DirectSound test doubles: while ZwinDirectSoundDouble is alive, CoCreateInstance for
 * CLSID_DirectSound8 yields its fake device, and every call is logged as text in a ZwinCallLog. A
 * method named in the log's script returns the scripted HRESULT instead of its normal answer. The
 * second test builds a ZwinFakeDirectSound directly on a shared log and reads back what a buffer
 * was given: bytes written through Lock, 3D parameters and play status, which Finish clears.
 * Logged names carry a count per kind of object, such as ds1, ds2 and buffer1, so expected strings
 * depend on how many of that kind were made.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AudioProbe.h"
#include "win/dsound_doubles.h"

namespace {

// The set-up the system's 2D listener performs, against the double.
HRESULT SetUpSound(IDirectSound** ds, IDirectSoundBuffer** primary) {
  // Each step returns the first failing HRESULT, so a scripted failure leaves the later steps
  // uncalled and unlogged.
  HRESULT hr = CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDirectSound, reinterpret_cast<void**>(ds));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = (*ds)->Initialize(nullptr))) return hr;
  // A primary buffer takes no size or format; the log records dwSize, the flags in hex and
  // dwBufferBytes.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
  if (FAILED(hr = (*ds)->CreateSoundBuffer(&desc, primary, nullptr))) return hr;
  if (FAILED(hr = (*ds)->SetCooperativeLevel(probe::TestWindow(), DSSCL_PRIORITY))) return hr;
  // 22050 Hz 16-bit stereo: block align is 2 channels × 2 bytes = 4, and average bytes per second
  // is 22050 × 4 = 88200.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  return (*primary)->SetFormat(&format);
}

TEST(DirectSoundDouble, RecordsTheCallsAndAnswersTheScript) {
  // The inner scope ends the double and releases what it made before CoUninitialize.
  CoInitialize(nullptr);
  {
    // Made() lists the device objects the double has created, in order, so index 0 is ds1.
    ZwinDirectSoundDouble sound;
    IDirectSound* ds = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(SetUpSound(&ds, &primary), DS_OK);
    // The log writes the test window as the word window and DSSCL_PRIORITY as 2.
    EXPECT_EQ(sound.Log().Calls(),
              (std::vector<std::string>{
                  "CoCreateInstance(DirectSound8)", "ds1.Initialize(null)",
                  "ds1.CreateSoundBuffer(" + std::to_string(sizeof(DSBUFFERDESC)) + ",0x1,0)",
                  "ds1.SetCooperativeLevel(window,2)", "primary1.SetFormat(1,2,22050,88200,4,16)"}));
    EXPECT_EQ(sound.Made()[0]->CooperativeLevel(), DSSCL_PRIORITY);
    primary->Release();
    ds->Release();

    // A scripted failure stops the set-up where the real device would.
    sound.Log().Clear();
    // Script takes the interface-qualified method name and the results to answer with; here
    // Initialize answers DSERR_NODRIVER.
    sound.Log().Script("IDirectSound::Initialize", {DSERR_NODRIVER});
    // ds is reset so the Release below relies on CoCreateInstance having set it again; the device
    // count moves on to ds2.
    ds = nullptr;
    EXPECT_EQ(SetUpSound(&ds, &primary), DSERR_NODRIVER);
    // The failed Initialize is the last logged call: CreateSoundBuffer and the later steps never
    // ran.
    EXPECT_EQ(sound.Log().Calls().back(), "ds2.Initialize(null)");
    // CoCreateInstance succeeded before the failure, so the second device still holds a reference.
    ds->Release();
  }
  CoUninitialize();
}

TEST(DirectSoundDouble, BuffersKeepWhatTheyAreGiven) {
  // The log is shared by the test, the fake device and everything the device makes.
  auto log = std::make_shared<ZwinCallLog>();
  IDirectSound* ds = nullptr;
  {
    // QueryInterface adds the reference held in ds, so releasing the creation reference leaves the
    // device alive.
    auto* made = new ZwinFakeDirectSound(log);
    ASSERT_EQ(made->QueryInterface(IID_IDirectSound, reinterpret_cast<void**>(&ds)), S_OK);
    made->Release();
  }
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  // 8 bytes of mono 16-bit PCM, that is 4 frames; DSBCAPS_CTRL3D gives the buffer a 3D interface.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY, 8, 0, &format,
                    GUID_NULL};
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  void* bytes = nullptr;
  DWORD size = 0;
  // DSBLOCK_ENTIREBUFFER ignores offset and length and hands out all 8 bytes as the first part.
  ASSERT_EQ(buffer->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::memset(bytes, 7, size);
  ASSERT_EQ(buffer->Unlock(bytes, size, nullptr, 0), DS_OK);
  IDirectSound3DBuffer* source = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&source)),
            S_OK);
  ASSERT_EQ(source->SetPosition(1, 2, 3, DS3D_IMMEDIATE), DS_OK);
  // Only SetConeAngles is scripted; SetPosition above has already succeeded.
  log->Script("IDirectSound3DBuffer::SetConeAngles", {DSERR_INVALIDPARAM});
  EXPECT_EQ(source->SetConeAngles(10, 20, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

  // The double's buffers are ZwinFakeSoundBuffer objects, so their state can be read directly.
  auto* fake = dynamic_cast<ZwinFakeSoundBuffer*>(buffer);
  ASSERT_TRUE(fake);
  EXPECT_EQ(fake->Bytes(), std::vector<uint8_t>(8, 7));
  EXPECT_EQ(fake->Params3D().vPosition.z, 3.0f);
  EXPECT_EQ(fake->Params3D().dwInsideConeAngle, 360u);  // the refused call changed nothing
  // CallsWith picks out the logged calls that mention SetPosition; DS3D_IMMEDIATE is logged as 0.
  EXPECT_EQ(log->CallsWith("SetPosition"), (std::vector<std::string>{"buffer1.SetPosition(1,2,3,0)"}));
  // Finish ends playback, so GetStatus afterwards reports no flags.
  fake->Finish();
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  source->Release();
  buffer->Release();
  ds->Release();
}

}  // namespace

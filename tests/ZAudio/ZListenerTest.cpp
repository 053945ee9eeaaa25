// The linear-volume table, the do-nothing listener, and the DirectSound
// set-up of the 2D and 3D listeners against the DirectSound double, step by
// step, with each step's failure scripted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioTestSupport.h"
#include "ZLinearVolConvert.h"
#include "ZListener.h"
#include "ZListenerDS2D.h"
#include "ZListenerDS3D.h"
#include "win/dsound_doubles.h"
#include "win/objbase.h"

using namespace audiotest;

namespace {

// Pairs CoInitialize with CoUninitialize for each test that creates DirectSound objects through
// COM.
struct ComScope {
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
};

TEST(ZLinearVolConvert, HundredEntriesRunFromMinusFortyDecibelsToZero) {
  ZLinearVolConvert table;
  // Before Build the range reads 40; after Build(100) it equals the entry count.
  EXPECT_EQ(table.GetRange(), 40);
  ASSERT_TRUE(table.Build(100));
  EXPECT_EQ(table.GetRange(), 100);
  EXPECT_EQ(table.GetEntryCount(), 100u);
  const struct {
    float volume;
    int32_t millibels;
  } cases[] = {{1.0f, 0},     {0.5f, -604},  {0.0f, -4000}, {0.995f, -10},
               {2.0f, 0},     {-1.0f, -4000}, {std::numeric_limits<float>::quiet_NaN(), -4000}};
  for (const auto& c : cases) EXPECT_EQ(table.GetLinearVol(c.volume), c.millibels) << c.volume;
  // Entry i is 2 x floor(1000 x log10((i + 1) / n)).
  for (int i = 0; i < 100; ++i) {
    const int32_t expected = 2 * static_cast<int32_t>(std::floor(1000.0 * std::log10((i + 1) / 100.0) + 1e-9));
    // (i + 0.25) / 99 times 99 entries is i + 0.25, which selects entry i, so each entry is
    // reached once.
    EXPECT_EQ(table.GetLinearVol((i + 0.25f) / 99.0f), expected) << i;
  }
}

TEST(ZLinearVolConvert, TooFewEntriesLeaveTheTableEmpty) {
  ZuvLogCapture log;
  ZLinearVolConvert table;
  // Fewer than 10 entries is refused and the table stays empty, so GetLinearVol answers 0 and logs
  // the error.
  EXPECT_FALSE(table.Build(9));
  EXPECT_TRUE(Logged(log, "ZLinearVolConvert error - less than min no entries requested"));
  EXPECT_EQ(table.GetLinearVol(0.5f), 0);
  EXPECT_TRUE(Logged(log, "Error ZLinearVolConvert - GetLinearVol called before initialisation"));
  ASSERT_TRUE(table.Build(10));
  // With 10 entries, entry 0 is 2 x floor(1000 x log10(1/10)) = -2000.
  EXPECT_EQ(table.GetLinearVol(0.0f), -2000);
}

TEST(ZListener, TheBaseListenerDoesNothing) {
  ZListener listener;
  ZVector3 v(1, 2, 3);
  // AddRef and Release both return 1, so the base listener keeps no reference count.
  EXPECT_EQ(listener.AddRef(), 1u);
  EXPECT_EQ(listener.Release(), 1u);
  EXPECT_EQ(listener.SetPosition(v), 0);
  EXPECT_EQ(listener.SetOrientation(v, v), 0);
  EXPECT_EQ(listener.SetDistanceFactor(5.0f), 0);
  EXPECT_EQ(listener.GetDistanceFactor(), 1.0f);
  EXPECT_EQ(listener.GetRolloffFactor(), 1.0f);
  EXPECT_EQ(listener.GetDopplerFactor(), 1.0f);
  EXPECT_EQ(listener.GetPosition(&v), E_NOTIMPL);
  EXPECT_EQ(listener.GetOrientation(&v, &v), E_NOTIMPL);
  EXPECT_STREQ(listener.GetClass()->GetClassName(), "ZListener");
  void* out = nullptr;
  EXPECT_EQ(listener.QueryInterface(IID_ZListener, &out), S_OK);
  EXPECT_EQ(out, &listener);
}

TEST(ZListenerDS2D, KeepsItsValuesAndClampsTheDistanceFactor) {
  ZListenerDS2D listener;
  EXPECT_STREQ(listener.GetClass()->GetClassName(), "ZListenerDS2D");
  EXPECT_EQ(listener.GetClass()->GetSuperClass(), &ZListener::c_class);
  ZVector3 position, front, top;
  // The defaults are a front vector along +z and a top vector along +y.
  ASSERT_EQ(listener.GetOrientation(&front, &top), 0);
  EXPECT_EQ(front.z, 1.0f);
  EXPECT_EQ(top.y, 1.0f);
  ASSERT_EQ(listener.SetPosition(ZVector3(4, 5, 6)), 0);
  ASSERT_EQ(listener.GetPosition(&position), 0);
  EXPECT_EQ(position.y, 5.0f);

  // smallest is the least positive normal float, the floor a distance factor is raised to.
  const float smallest = std::numeric_limits<float>::min();
  const float largest = std::numeric_limits<float>::max();
  const struct {
    float factor;
    float stored;
    HRESULT result;
  } cases[] = {{2.0f, 2.0f, 0},
               {0.0f, smallest, 1},
               {-3.0f, smallest, 1},
               {std::numeric_limits<float>::quiet_NaN(), smallest, 1},
               {std::numeric_limits<float>::infinity(), largest, 1},
               {largest, largest, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(listener.SetDistanceFactor(c.factor), c.result) << c.factor;
    EXPECT_EQ(listener.GetDistanceFactor(), c.stored) << c.factor;
  }
}

TEST(ZListenerDS2D, SetsUpDirectSoundStepByStep) {
  ComScope com;
  MainWindowScope window;
  ZwinDirectSoundDouble sound;
  ZListenerDS2D listener;
  ASSERT_TRUE(listener.Create());
  // The primary buffer's format is 16-bit stereo at 22050 Hz: block 4 = 2 channels x 16 bits / 8,
  // and 88200 bytes per second = 22050 x 4.
  EXPECT_EQ(sound.Log().Calls(),
            (std::vector<std::string>{
                "CoCreateInstance(DirectSound8)", "ds1.Initialize(null)",
                "ds1.CreateSoundBuffer(" + std::to_string(sizeof(DSBUFFERDESC)) + ",0x1,0)",
                "ds1.SetCooperativeLevel(window,2)", "primary1.SetFormat(1,2,22050,88200,4,16)"}));
  ASSERT_NE(listener.GetDirectSound(), nullptr);
  sound.Log().Clear();
  // A second Create finds the primary buffer already there and sends no calls at all.
  EXPECT_TRUE(listener.Create()) << "a second call finds the primary buffer";
  EXPECT_TRUE(sound.Log().Calls().empty());
}

TEST(ZListenerDS2D, EachSetUpFailureIsLoggedAndLeavesNothing) {
  ComScope com;
  MainWindowScope window;
  const struct {
    const char* method;
    const char* message;
  } cases[] = {{"CoCreateInstance::DirectSound8", "************ Error Creating DSound object *****"},
               {"IDirectSound::Initialize", " *** Error initialising DSound object *** "},
               {"IDirectSound::CreateSoundBuffer", "*** Error creating primary sound buffer *** "},
               {"IDirectSound::SetCooperativeLevel", "*** Error setting DMusic co-op level *** "},
               {"IDirectSoundBuffer::SetFormat", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    ZwinDirectSoundDouble sound;
    // Each case fails one step with DSERR_NODRIVER; Create then fails and leaves no DirectSound
    // object behind.
    sound.Log().Script(c.method, {DSERR_NODRIVER});
    ZuvLogCapture log;
    ZListenerDS2D listener;
    EXPECT_FALSE(listener.Create());
    EXPECT_EQ(listener.GetDirectSound(), nullptr);
    // A SetFormat failure has no message checked, only the result.
    if (c.message) {
      EXPECT_TRUE(Logged(log, c.message)) << log.Text();
    }
  }
}

TEST(ZListenerDS3D, ForwardsToDirectSoundsListener) {
  ComScope com;
  MainWindowScope window;
  ZwinDirectSoundDouble sound;
  ZListenerDS3D listener;
  ASSERT_NE(listener.Get3DListener(), nullptr);
  // The 3D listener asks for a primary buffer with different flags and a different cooperative
  // level from the 2D one.
  EXPECT_EQ(sound.Log().Count("ds1.CreateSoundBuffer(" + std::to_string(sizeof(DSBUFFERDESC)) + ",0x11,0)"), 1u);
  EXPECT_EQ(sound.Log().Count("ds1.SetCooperativeLevel(window,3)"), 1u);
  sound.Log().Clear();
  EXPECT_EQ(listener.SetPosition(ZVector3(1, 2, 3)), 0);
  EXPECT_EQ(listener.SetOrientation(ZVector3(0, 0, 1), ZVector3(0, 1, 0)), 0);
  EXPECT_EQ(listener.SetDistanceFactor(2.0f), 0);
  EXPECT_EQ(listener.GetDistanceFactor(), 2.0f);
  ZVector3 position;
  ASSERT_EQ(listener.GetPosition(&position), 0);
  EXPECT_EQ(position.z, 3.0f);
  // Reads the listener state held by the double's primary buffer, showing the position reached
  // DirectSound and was not only kept locally.
  EXPECT_EQ(sound.Made()[0]->Buffers()[0]->Listener().vPosition.x, 1.0f);
  EXPECT_EQ(sound.Log().Count("primary1.SetPosition(1,2,3,0)"), 1u) << ::testing::PrintToString(sound.Log().Calls());
}

TEST(ZListenerDS3D, WithoutDirectSoundEveryCallAnswersItsDefault) {
  ComScope com;
  MainWindowScope window;
  // Either step failing leaves no DirectSound object; setters then answer E_FAIL and getters their
  // default factor of 1.
  for (const char* failing : {"IDirectSound::CreateSoundBuffer", "IDirectSound::SetCooperativeLevel"}) {
    SCOPED_TRACE(failing);
    ZwinDirectSoundDouble sound;
    sound.Log().Script(failing, {DSERR_NODRIVER});
    ZuvLogCapture log;
    ZListenerDS3D listener;
    EXPECT_EQ(listener.GetDirectSound(), nullptr);
    EXPECT_TRUE(Logged(log, std::string(failing).find("Cooperative") != std::string::npos
                                ? "Error setting dsound co-op level"
                                : "Error creating primary buffer"));
    ZVector3 v;
    EXPECT_EQ(listener.SetPosition(v), E_FAIL);
    EXPECT_EQ(listener.GetPosition(&v), E_FAIL);
    EXPECT_EQ(listener.SetRolloffFactor(2.0f), E_FAIL);
    EXPECT_EQ(listener.GetRolloffFactor(), 1.0f);
    EXPECT_EQ(listener.GetDopplerFactor(), 1.0f);
  }
}

}  // namespace

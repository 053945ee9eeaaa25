// The CD audio device: on this platform there is no CD, so Initialize
// fails after its two attempts; with a scripted media control interface the
// commands it sends, its priorities, its eight instances and the countdown
// of a section are checked.
#include <gtest/gtest.h>

#include <vector>

#include "AudioTestSupport.h"
#include "ZCdaData.h"
#include "ZWin32CdaDevice.h"

using namespace audiotest;

namespace {

struct MciCall {
  MCIDEVICEID device = 0;
  UINT message = 0;
  DWORD_PTR flags = 0;
  DWORD from = 0, to = 0, timeFormat = 0;
  std::string type;
};

// Every call ScriptedMci receives, in order; each fixture test clears it in SetUp and some tests
// clear it again to look only at the calls that follow.
std::vector<MciCall> g_calls;
// Consumed from the front, one per call of any message, so a test scripts a refusal by its
// position in the coming sequence of calls.
std::vector<MCIERROR> g_answers;  // answered in turn, then 0

// Stands in for the MCI send function: it records the message, flags and the parameters the tests
// check, and returns the next scripted answer.
MCIERROR ScriptedMci(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params) {
  MciCall call;
  call.device = device;
  call.message = message;
  call.flags = flags;
  // Only a play's range and a set's time format are copied out, because only those parameter
  // blocks are read by the tests.
  if (message == MCI_PLAY) {
    auto* play = reinterpret_cast<MCI_PLAY_PARMS*>(params);
    call.from = play->dwFrom;
    call.to = play->dwTo;
  } else if (message == MCI_SET) {
    call.timeFormat = reinterpret_cast<MCI_SET_PARMS*>(params)->dwTimeFormat;
  }
  // The answer is taken before an open is handled, so a refused open leaves the device id
  // untouched and the device sees the failure.
  MCIERROR answer = 0;
  if (!g_answers.empty()) {
    answer = g_answers.front();
    g_answers.erase(g_answers.begin());
  }
  if (message == MCI_OPEN) {
    auto* open = reinterpret_cast<MCI_OPEN_PARMSA*>(params);
    call.type = open->lpstrDeviceType ? open->lpstrDeviceType : "";
    // A granted open is given device id 7, which later calls are checked to carry.
    if (answer == 0) open->wDeviceID = 7;
  }
  g_calls.push_back(call);
  return answer;
}

// Builds a named CD entry; start and end are in seconds within the track, and an end of 0 means to
// the end of the track.
ZuvPtr<ZCdaData> Track(int32_t track, int32_t start, int32_t end, int32_t priority, bool looping = false) {
  ZuvPtr<ZCdaData> entry = Make<ZCdaData>();
  entry->SetName("Track");
  entry->SetTrack(track);
  entry->SetStart(start);
  entry->SetEnd(end);
  entry->SetPriority(priority);
  entry->SetLooping(looping);
  return entry;
}

// No scripted sender is installed here, so Initialize goes to the platform's own interface, is
// refused on the drive and on the default, and leaves the id at -1.
TEST(ZWin32CdaDevice, ThereIsNoCdOnThisPlatform) {
  ZuvPtr<ZWin32CdaDevice> device = Make<ZWin32CdaDevice>();
  ZuvLogCapture log;
  EXPECT_EQ(device->Initialize(), E_FAIL);
  EXPECT_TRUE(Logged(log, "unable to acquire CD! Result = 306"));
  EXPECT_TRUE(Logged(log, "Trying default..."));
  EXPECT_FALSE(Logged(log, "CD acquired okay"));
  EXPECT_EQ(device->GetDeviceId(), static_cast<MCIDEVICEID>(-1));
  EXPECT_EQ(device->GetKind(), 5);
  EXPECT_EQ(ZWin32CdaDevice::GetCurrent(), device.Get());
  // Without a device the commands do nothing.
  ZuvPtr<ZCdaData> entry = Track(2, 0, 10, 1);
  ZuvPtr<ZSoundInstance> instance(device->Play(entry));
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->Play(), S_OK);
  EXPECT_EQ(device->Shutdown(), S_OK);
}

// Installs ScriptedMci before the device is made, so every command the device sends is recorded
// and answered by the script.
class CdaDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_answers.clear();
    ZWin32CdaDevice::SetMciSender(&ScriptedMci);
    device = Make<ZWin32CdaDevice>();
  }
  void TearDown() override {
    // The device is released while the script is still installed, so anything sent as it goes away
    // reaches ScriptedMci and not the platform.
    device.Release();
    ZWin32CdaDevice::SetMciSender(nullptr);
  }
  ZuvPtr<ZWin32CdaDevice> device;
};

TEST_F(CdaDeviceTest, OpensTheDefaultDeviceWhenTheDriveIsRefused) {
  device->SetDriveElement("D:");
  // Only the first open is refused; the second, type-only open gets 0 and device 7, and the
  // time-format set follows on that id.
  g_answers = {MCIERR_INVALID_DEVICE_NAME};
  ZuvLogCapture log;
  ASSERT_EQ(device->Initialize(), S_OK);
  EXPECT_TRUE(Logged(log, "unable to acquire CD! Result = 263"));
  EXPECT_TRUE(Logged(log, "CD acquired okay"));
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].flags, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT);
  EXPECT_EQ(g_calls[0].type, "cdaudio");
  EXPECT_EQ(g_calls[1].flags, MCI_OPEN_TYPE);
  EXPECT_EQ(g_calls[2].message, MCI_SET);
  EXPECT_EQ(g_calls[2].device, 7u);
  EXPECT_EQ(g_calls[2].timeFormat, MCI_FORMAT_TMSF);
  ASSERT_EQ(device->Shutdown(), S_OK);
  EXPECT_EQ(g_calls.back().message, MCI_CLOSE);
  EXPECT_EQ(device->GetDeviceId(), static_cast<MCIDEVICEID>(-1));
}

TEST_F(CdaDeviceTest, ASectionPlaysFromItsStartToItsEnd) {
  ASSERT_EQ(device->Initialize(), S_OK);
  g_calls.clear();
  // Track 3 from 75 to 200 seconds: 75 s is 1 min 15 s and 200 s is 3 min 20 s, packed as TMSF
  // with the track in the low byte, then minutes, then seconds.
  ZuvPtr<ZSoundInstance> instance(device->Play(Track(3, 75, 200, 5)));
  ASSERT_TRUE(instance);
  EXPECT_TRUE(g_calls.empty()) << "Play only hands out the instance";
  ASSERT_EQ(instance->Play(), S_OK);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].message, MCI_SET);
  EXPECT_EQ(g_calls[1].message, MCI_PLAY);
  EXPECT_EQ(g_calls[1].flags, MCI_FROM | MCI_TO);
  EXPECT_EQ(g_calls[1].from, 3u | (1u << 8) | (15u << 16)) << "3:01:15";
  EXPECT_EQ(g_calls[1].to, 3u | (3u << 8) | (20u << 16)) << "3:03:20";
  // The countdown is the end, 200 s, in thousandths; Update(199000) leaves 1000, and Update(2000)
  // takes it past zero, ending the section.
  EXPECT_EQ(device->GetCountdown(), 200000);
  EXPECT_TRUE(instance->IsPlaying());

  // A section of the same priority waits; a greater one is handed out.
  EXPECT_EQ(device->Play(Track(1, 0, 0, 5)), nullptr);
  ZuvPtr<ZSoundInstance> greater(device->Play(Track(1, 0, 0, 6)));
  ASSERT_TRUE(greater);

  EXPECT_EQ(device->Update(199000), S_OK);
  EXPECT_TRUE(device->IsPlaying());
  EXPECT_EQ(device->Update(2000), S_OK);
  EXPECT_FALSE(device->IsPlaying()) << "the section ended";
  EXPECT_FALSE(instance->IsPlaying());
  EXPECT_EQ(device->GetCurrentEntry(), nullptr);

  // To the end of the track: counted as ended at the first update.
  ASSERT_EQ(greater->Play(), S_OK);
  // With an end of 0 only MCI_FROM is sent and the countdown stays 0, so the next update of any
  // length ends it.
  EXPECT_EQ(g_calls.back().flags, MCI_FROM);
  EXPECT_EQ(device->GetCountdown(), 0);
  device->Update(16);
  EXPECT_FALSE(device->IsPlaying());
}

TEST_F(CdaDeviceTest, ALoopingSectionStartsAgainAndStopsOnRequest) {
  ASSERT_EQ(device->Initialize(), S_OK);
  ZuvPtr<ZSoundInstance> loop(device->Play(Track(4, 0, 2, 1, true)));
  // Priority 0 is still handed out because nothing is playing yet when it is requested.
  ZuvPtr<ZSoundInstance> other(device->Play(Track(5, 0, 2, 0)));
  ASSERT_EQ(loop->Play(), S_OK);
  EXPECT_EQ(other->Stop(), 1) << "not the section that plays";
  g_calls.clear();
  // 2500 passes the 2-second end; a looping section is restarted, which sends a set and a play
  // again.
  device->Update(2500);
  EXPECT_TRUE(device->IsPlaying());
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].message, MCI_PLAY);
  ASSERT_EQ(loop->Stop(), S_OK);
  EXPECT_EQ(g_calls.back().message, MCI_STOP);
  EXPECT_FALSE(device->IsPlaying());
  EXPECT_FALSE(loop->IsPlaying());

  // The set is answered 0 and the play is refused, so Play returns E_FAIL and nothing counts as
  // playing.
  g_answers = {0, MCIERR_INVALID_DEVICE_ID};
  EXPECT_EQ(loop->Play(), E_FAIL) << "a refused play";
  EXPECT_FALSE(device->IsPlaying());
}

TEST_F(CdaDeviceTest, EightInstancesAreHandedOut) {
  std::vector<ZuvPtr<ZSoundInstance>> held;
  for (int i = 0; i < 8; ++i) {
    // Priorities 0 to 7 rise, and nothing plays, so each request gets one of the eight instance
    // objects.
    held.emplace_back(device->Play(Track(1, 0, 0, i)));
    ASSERT_TRUE(held.back()) << i;
  }
  ZuvLogCapture log;
  EXPECT_EQ(device->Play(Track(1, 0, 0, 9)), nullptr);
  EXPECT_TRUE(Logged(log, "Warning: out of CDA instance objects"));
  // Releasing the last reference returns that object to the device, so the next request succeeds
  // again.
  held[3].Release();  // frees its object
  EXPECT_NE(device->Play(Track(1, 0, 0, 9)), nullptr);
  for (int32_t id : {1, 2, 3}) EXPECT_FALSE(held[0]->IsPropertySupported(id));
  EXPECT_EQ(held[0]->SetFloatProperty(1, 1.0f), E_NOTIMPL);
  EXPECT_EQ(held[0]->Pause(), E_NOTIMPL);
}

TEST_F(CdaDeviceTest, TheDeviceSettings) {
  EXPECT_EQ(device->SetVolume(2.0f), S_OK);
  EXPECT_EQ(device->GetVolume(), 1.0f);
  EXPECT_EQ(device->StopDevice(), E_NOTIMPL);
  EXPECT_EQ(device->SetSetting(nullptr), E_NOTIMPL);
  // PauseDevice and ResumeDevice each return the counter before adding one, so after both the
  // count is 2.
  EXPECT_EQ(device->PauseDevice(), 0) << "the counter was 0";
  EXPECT_EQ(device->ResumeDevice(), 1) << "the counter was 1";
  EXPECT_EQ(device->GetPauseCount(), 2);
  EXPECT_EQ(device->Prepare(nullptr), S_OK);
  EXPECT_EQ(device->Unload(nullptr), S_OK);
}

}  // namespace

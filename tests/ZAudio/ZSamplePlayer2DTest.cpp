// The 2D sample player against the DirectSound double: buffers made for each
// start, the choice of channel and stealing by priority, the player volume,
// frequency and volume randomisation, pause and resume, the distance and pan
// simulation, instances and their properties, and unloading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SamplePlayerFixture.h"
#include "ZLinearVolConvert.h"
#include "win/kernel.h"

using namespace audiotest;

namespace {

using Player2DTest = PlayerFixture<ZSamplePlayerDS2D>;

// A start copies the sample's bytes into a new buffer whose format comes from the sample, here
// mono, 16-bit and 22050 Hz. The test then follows the instance from Play to its last release,
// which takes it off the player's instance list while the buffer keeps playing.
TEST_F(Player2DTest, AStartMakesAFilledBufferAndSetsItsFrequencyAndVolume) {
  ZuvPtr<ZSampleData> sample = MakeSample("Boom", 20, false, 400);
  ZSoundInstance* raw = player->Play(sample);
  ASSERT_NE(raw, nullptr);
  // Play returns the instance at count 0, so the ZuvPtr made next holds the only reference, and
  // its Release is what ends the instance.
  EXPECT_EQ(raw->GetRefCount(), 0) << "handed out at count 0";
  ZuvPtr<ZSoundInstance> instance(raw);
  EXPECT_TRUE(instance->IsPlaying());
  ZwinFakeSoundBuffer* buffer = BufferOf(instance);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->Flags(), 0xE0u);
  EXPECT_EQ(buffer->Format().nChannels, 1);
  EXPECT_EQ(buffer->Format().nSamplesPerSec, 22050u);
  EXPECT_EQ(buffer->Format().wBitsPerSample, 16);
  EXPECT_EQ(buffer->Format().nBlockAlign, 2);
  EXPECT_EQ(buffer->Format().nAvgBytesPerSec, 44100u);
  ASSERT_EQ(buffer->Bytes().size(), 400u);
  EXPECT_TRUE(std::equal(buffer->Bytes().begin(), buffer->Bytes().end(), sample->GetDataBytes()));
  // The order of calls matters: the 400 bytes go in through one Lock and Unlock, the buffer is
  // held at -10000 while Play starts it, and only then are the frequency and the real volume of 0
  // set.
  EXPECT_EQ(sound->Log().CallsWith(buffer->Name() + "."),
            (std::vector<std::string>{buffer->Name() + ".Lock(0,400,0x2)", buffer->Name() + ".Unlock(400,0)",
                                      buffer->Name() + ".SetVolume(-10000)", buffer->Name() + ".Play(0,0x0)",
                                      buffer->Name() + ".SetFrequency(22050)", buffer->Name() + ".SetVolume(0)"}));
  EXPECT_EQ(player->GetInstances().size(), 1u);
  instance.Release();
  EXPECT_TRUE(player->GetInstances().empty()) << "the last release leaves the list";
  EXPECT_TRUE(buffer->Playing()) << "and the sound plays on";
}

// Channels are ranked by priority number, and a greater number counts as less important. A start
// takes a free channel if there is one. Otherwise it steals the busy channel with the greatest
// number, but only when its own number is no greater than that channel's.
TEST_F(Player2DTest, ChannelsAreStolenByEqualOrMoreImportantSounds) {
  std::vector<ZuvPtr<ZSoundInstance>> started;
  ZuvPtr<ZSampleData> loop = MakeSample("Loop", 20, true, 100);
  for (int i = 0; i < 32; ++i) started.push_back(Start(player, loop));
  for (int i = 0; i < 32; ++i) ASSERT_EQ(player->GetChannel(i)->GetId(), static_cast<uint32_t>(i + 1));

  // The 33rd takes channel 0: no busy channel has a greater number, and
  // equal priority steals.
  started.push_back(Start(player, loop));
  ASSERT_TRUE(started.back());
  EXPECT_EQ(player->GetChannel(0)->GetId(), 33u);
  EXPECT_FALSE(started[0]->IsPlaying());
  EXPECT_TRUE(started[1]->IsPlaying());

  // A less important sound finds no channel.
  ZuvPtr<ZSampleData> minor = MakeSample("Minor", 30, false, 100);
  // At 30 this sound is less important than every busy channel's 20, so nothing is stolen and Play
  // returns null instead of an idle instance.
  EXPECT_EQ(player->Play(minor), nullptr);

  // The channel of the greatest number is the one taken.
  ZuvPtr<ZSampleData> lesser = MakeSample("Lesser", 25, true, 100);
  // Stopping started[5] frees channel 5, and the priority-25 start takes it as the only free
  // channel. Channel 5 is then the one busy channel above 20, so a priority-20 start must pick it
  // over the 31 others.
  ASSERT_TRUE(started[5]->Stop() == S_OK);
  started[5] = Start(player, lesser);
  EXPECT_EQ(player->GetChannel(5)->GetPriority(), 25u);
  ZuvPtr<ZSoundInstance> major = Start(player, MakeSample("Major", 20, false, 100));
  ASSERT_TRUE(major);
  EXPECT_EQ(player->GetChannel(5)->GetId(), static_cast<ZSampleSoundInstance*>(major.Get())->GetId());
  EXPECT_FALSE(started[5]->IsPlaying());

  // A one-shot sound that ran to its end leaves its channel free.
  BufferOf(major)->Finish();
  // Finish ends the one-shot buffer as if it had played out. A priority-40 start could steal from
  // no busy channel, so landing on channel 5 shows that the ended sound left its channel free.
  ZuvPtr<ZSoundInstance> next = Start(player, MakeSample("Next", 40, false, 100));
  ASSERT_TRUE(next);
  EXPECT_EQ(player->FindChannel(static_cast<ZSampleSoundInstance*>(next.Get())->GetId()), player->GetChannel(5));
}

TEST_F(Player2DTest, ThePlayerVolumeScalesEveryStart) {
  ZuvPtr<ZSampleData> sample = MakeSample("Boom", 20, false, 100);
  ZLinearVolConvert table;
  table.Build(100);
  EXPECT_EQ(player->SetVolume(1.7f), S_OK);
  EXPECT_EQ(player->GetVolume(), 1.0f);
  EXPECT_EQ(player->SetVolume(0.5f), S_OK);
  ZuvPtr<ZSoundInstance> half = Start(player, sample);
  ASSERT_TRUE(half);
  EXPECT_EQ(BufferOf(half)->Volume(), table.GetLinearVol(0.5f));
  // The instance's own volume is scaled too.
  ASSERT_EQ(half->SetFloatProperty(kSoundPropertyVolume, 0.5f), S_OK);
  // 0.5 × 0.5 = 0.25: the instance volume is multiplied by the player volume before it is
  // converted to the buffer's scale.
  EXPECT_EQ(BufferOf(half)->Volume(), table.GetLinearVol(0.25f));
  EXPECT_EQ(player->SetVolume(0.0f), S_OK);
  EXPECT_EQ(player->Play(sample), nullptr) << "nothing starts at volume 0";
}

// Seeding with 7 makes the 400 draws the same on every run, so the range checks below cannot pass
// or fail by chance.
TEST_F(Player2DTest, StartsAreRandomisedWithinTheSamplesFractions) {
  zwin_srand(7);
  ZuvPtr<ZSampleData> sample = MakeSample("Boom", 20, false, 100);
  sample->SetFrequencyRandomisation(0.1f);
  sample->SetVolume(0.8f);
  sample->SetVolumeRandomisation(0.5f);
  ZLinearVolConvert table;
  table.Build(100);
  DWORD low = 100000, high = 0;
  LONG quietest = 0, loudest = -10000;
  for (int i = 0; i < 400; ++i) {
    ZuvPtr<ZSoundInstance> instance = Start(player, sample);
    ASSERT_TRUE(instance);
    int32_t frequency = 0;
    ASSERT_EQ(instance->GetIntProperty(kSoundPropertyFrequency, &frequency), S_OK);
    low = std::min<DWORD>(low, frequency);
    high = std::max<DWORD>(high, frequency);
    quietest = std::min(quietest, BufferOf(instance)->Volume());
    loudest = std::max(loudest, BufferOf(instance)->Volume());
    instance->Stop();
  }
  // k = trunc(0.1 x 22050) = 2205: 19845 .. 24254.
  EXPECT_GE(low, 19845u);
  // The top end, 24254, is one below 22050 + 2205 = 24255, so the drawn offset runs from -2205 up
  // to, but not including, +2205. With 400 draws, both ends must come within about 255 Hz.
  EXPECT_LE(high, 24254u);
  EXPECT_LT(low, 20100u);
  EXPECT_GT(high, 24000u);
  // d = 0.4: 0.4 .. 1.2, clamped to 1.0.
  EXPECT_GE(quietest, table.GetLinearVol(0.4f));
  EXPECT_LT(quietest, table.GetLinearVol(0.45f));
  EXPECT_EQ(loudest, 0);

  sample->SetFrequencyRandomisation(0.00001f);  // trunc(0.2205) = 0
  ZuvPtr<ZSoundInstance> steady = Start(player, sample);
  int32_t frequency = 0;
  ASSERT_EQ(steady->GetIntProperty(kSoundPropertyFrequency, &frequency), S_OK);
  EXPECT_EQ(frequency, 22050);
}

TEST_F(Player2DTest, ASampleTooSmallForABufferIsNotPlayed) {
  // Zero bytes and two bytes are both too small for a buffer. No CreateSoundBuffer call is made on
  // either pass, yet Start still returns an instance that is not playing.
  for (uint32_t bytes : {0u, 2u}) {
    ZuvPtr<ZSampleData> tiny = MakeSample("Tiny", 20, false, bytes);
    ZuvPtr<ZSoundInstance> instance = Start(player, tiny);
    ASSERT_TRUE(instance) << "the instance is still handed out";
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(sound->Log().Count("CreateSoundBuffer"), 0u);
  }
  ZuvPtr<ZSampleData> empty = Make<ZSampleData>();
  ZuvPtr<ZSoundInstance> instance = Start(player, empty);
  ASSERT_TRUE(instance);
  EXPECT_FALSE(instance->IsPlaying());
}

TEST_F(Player2DTest, PausingHoldsLoopingSoundsOnly) {
  ZuvPtr<ZSoundInstance> loop = Start(player, MakeSample("Loop", 20, true));
  ZuvPtr<ZSoundInstance> once = Start(player, MakeSample("Once", 20, false));
  ZwinFakeSoundBuffer* loopBuffer = BufferOf(loop);
  ZwinFakeSoundBuffer* onceBuffer = BufferOf(once);
  EXPECT_EQ(loop->Pause(), E_NOTIMPL) << "2D instances leave pausing to the player";

  // PauseDevice and StopDevice each add one to a pause count, so the looping sound needs two
  // ResumeDevice calls before its buffer plays again. The first resume only lowers the count, and
  // the second restarts the buffer as a looping one.
  ASSERT_EQ(player->PauseDevice(), S_OK);
  ASSERT_EQ(player->StopDevice(), S_OK);  // counted: paused twice
  EXPECT_FALSE(loopBuffer->Playing());
  EXPECT_TRUE(loop->IsPlaying()) << "a paused sound still counts as playing";
  EXPECT_TRUE(onceBuffer->Playing()) << "a one-shot sound plays to its end";
  ASSERT_EQ(player->ResumeDevice(), S_OK);
  EXPECT_FALSE(loopBuffer->Playing());
  ASSERT_EQ(player->ResumeDevice(), S_OK);
  EXPECT_TRUE(loopBuffer->Playing());
  EXPECT_TRUE(loopBuffer->Looping());
  EXPECT_EQ(player->GetChannel(0)->GetPauseCount(), 0);
}

TEST_F(Player2DTest, DistanceAndDirectionComeFromTheListener) {
  ZListenerDS2D* listener = player->GetListener2D();
  ASSERT_NE(listener, nullptr);
  ZuvPtr<ZSampleData> sample = MakeSample("Boom", 20, true);
  sample->SetVolume(1.0f);
  sample->SetFarVolume(0.2f);
  sample->SetMinDistance(1.0f);
  sample->SetMaxDistance(11.0f);
  const struct {
    float distance;
    float volume;
  } volumes[] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {6.0f, 0.6f}, {11.0f, 0.0f}, {20.0f, 0.0f}};
  for (const auto& c : volumes)
    EXPECT_FLOAT_EQ(ZSamplePlayerDS2D::DistanceVolume(*sample, *listener, ZVector3(0, 0, c.distance)), c.volume)
        << c.distance;
  listener->SetDistanceFactor(2.0f);
  // With a distance factor of 2, the point 3 units up counts as 6 away and gets the 0.6 from the
  // table above. The factor is put back to 1 before the pan checks.
  EXPECT_FLOAT_EQ(ZSamplePlayerDS2D::DistanceVolume(*sample, *listener, ZVector3(0, 3, 0)), 0.6f);
  listener->SetDistanceFactor(1.0f);

  const struct {
    ZVector3 at;
    float pan;
  } pans[] = {{{0, 0, 1}, 0.0f},  {{1, 0, 1}, 0.5f},  {{1, 0, 0}, 1.0f},   {{-1, 0, 0}, -1.0f},
              {{0, 0, -1}, 0.0f}, {{1, 0, -1}, 0.5f}, {{-1, 0, -1}, -0.5f}};
  // Straight ahead or behind gives 0, fully to one side gives ±1 and a diagonal gives ±0.5. A
  // sound behind pans like its mirror in front, so (1,0,-1) gives the same 0.5 as (1,0,1).
  for (const auto& c : pans)
    EXPECT_NEAR(ZSamplePlayerDS2D::PanOf(*listener, c.at), c.pan, 1e-6) << c.at.x << "," << c.at.z;
  listener->SetPosition(ZVector3(10, 0, 10));
  listener->SetOrientation(ZVector3(10, 0, 11), ZVector3(0, 1, 0));
  // From a listener at (10,0,10), the sound at (11,0,11) has the same (1,0,1) offset as before and
  // the same 0.5, so pan is measured from the listener's position.
  EXPECT_NEAR(ZSamplePlayerDS2D::PanOf(*listener, ZVector3(11, 0, 11)), 0.5f, 1e-6);

  // Update applies both to every playing sound that has a position.
  ZuvPtr<ZSoundInstance> placed = Start(player, sample);
  ZuvPtr<ZSoundInstance> unplaced = Start(player, sample);
  const ZVector3 at(11, 0, 16);
  ASSERT_EQ(placed->SetVectorProperty(kSoundPropertyPosition, &at), S_OK);
  const LONG before = BufferOf(unplaced)->Volume();
  ASSERT_EQ(player->Update(16), S_OK);
  ZLinearVolConvert table;
  table.Build(100);
  const float expected = ZSamplePlayerDS2D::DistanceVolume(*sample, *listener, at);
  EXPECT_EQ(BufferOf(placed)->Volume(), table.GetLinearVol(expected));
  // The buffer's pan is PanOf's result times 10000, cast to LONG. The sound lies 1 unit to the
  // right of the listener at (10,0,10), so the pan is positive.
  EXPECT_EQ(BufferOf(placed)->Pan(), static_cast<LONG>(ZSamplePlayerDS2D::PanOf(*listener, at) * 10000));
  EXPECT_GT(BufferOf(placed)->Pan(), 0);
  EXPECT_EQ(BufferOf(unplaced)->Volume(), before);
}

TEST_F(Player2DTest, InstancePropertiesActWhileTheSoundPlays) {
  ZuvPtr<ZSoundInstance> instance = Start(player, MakeSample("Boom", 20, true));
  ZwinFakeSoundBuffer* buffer = BufferOf(instance);
  for (int32_t id : {1, 2, 3, 5, 12}) EXPECT_TRUE(instance->IsPropertySupported(id)) << id;
  for (int32_t id : {4, 8, 9, 10, 11, 13, 16}) EXPECT_FALSE(instance->IsPropertySupported(id)) << id;

  ASSERT_EQ(instance->SetFloatProperty(kSoundPropertyPan, 0.3f), S_OK);
  // Pan is stored on the buffer as the value times 10000: 0.3 gives 3000, and 5.0 is first limited
  // to 1.0, giving 10000.
  EXPECT_EQ(buffer->Pan(), 3000);
  float value = 0;
  ASSERT_EQ(instance->GetFloatProperty(kSoundPropertyPan, &value), S_OK);
  EXPECT_FLOAT_EQ(value, 0.3f);
  ASSERT_EQ(instance->SetFloatProperty(kSoundPropertyPan, 5.0f), S_OK) << "kept within the range";
  EXPECT_EQ(buffer->Pan(), 10000);
  ASSERT_EQ(instance->SetFloatProperty(kSoundPropertyVolume, 1.0f), S_OK);
  ASSERT_EQ(instance->GetFloatProperty(kSoundPropertyVolume, &value), S_OK);
  EXPECT_FLOAT_EQ(value, 1.0f);
  ASSERT_EQ(instance->SetIntProperty(kSoundPropertyFrequency, 30000), S_OK);
  int32_t frequency = 0;
  ASSERT_EQ(instance->GetIntProperty(kSoundPropertyFrequency, &frequency), S_OK);
  EXPECT_EQ(frequency, 30000);
  ASSERT_EQ(instance->GetIntProperty(kSoundPropertyBaseFrequency, &frequency), S_OK);
  EXPECT_EQ(frequency, 22050);
  ZVector3 v;
  EXPECT_EQ(instance->GetVectorProperty(kSoundPropertyPosition, &v), E_FAIL);
  EXPECT_EQ(instance->SetIntProperty(kSoundPropertyConeInsideAngle, 5), E_FAIL);
  EXPECT_EQ(instance->SetFloatProperty(kSoundPropertyMasterTempo, 1.0f), E_FAIL);

  ASSERT_EQ(instance->Stop(), S_OK);
  EXPECT_FALSE(instance->IsPlaying());
  EXPECT_EQ(instance->Stop(), E_FAIL);
  EXPECT_EQ(instance->SetFloatProperty(kSoundPropertyVolume, 1.0f), E_FAIL);
  EXPECT_EQ(instance->GetIntProperty(kSoundPropertyFrequency, &frequency), E_FAIL);

  // Play starts it again on a channel of its own under a new id.
  const uint32_t oldId = static_cast<ZSampleSoundInstance*>(instance.Get())->GetId();
  // Play finds a channel the way a fresh start does and gives the instance that channel's id, so
  // the stored id changes.
  ASSERT_EQ(instance->Play(), S_OK);
  EXPECT_TRUE(instance->IsPlaying());
  EXPECT_NE(static_cast<ZSampleSoundInstance*>(instance.Get())->GetId(), oldId);
  EXPECT_EQ(instance->Play(), S_OK) << "a playing sound is left alone";
}

// Unload finds every sound of the sample, whether or not an instance still holds it. It stops and
// resets each one and empties its channel, and the other sample's sound keeps playing.
TEST_F(Player2DTest, UnloadingASampleStopsItsSoundsAndEmptiesTheirChannels) {
  ZuvPtr<ZSampleData> gone = MakeSample("Gone", 20, true);
  ZuvPtr<ZSampleData> kept = MakeSample("Kept", 20, true);
  Start(player, gone);  // let go at once: the sound plays on without an instance
  ZuvPtr<ZSoundInstance> held = Start(player, gone);
  ZuvPtr<ZSoundInstance> other = Start(player, kept);
  ZuvLogCapture log;
  ASSERT_EQ(player->Unload(gone), S_OK);
  EXPECT_TRUE(Logged(log, "Found active sound instance of data to unload"));
  EXPECT_TRUE(Logged(log, "Active sound instance stopped and reset"));
  EXPECT_FALSE(held->IsPlaying());
  EXPECT_EQ(static_cast<ZSampleSoundInstance*>(held.Get())->GetSample(), nullptr);
  EXPECT_EQ(held->Play(), E_FAIL) << "an instance without a sample starts nothing";
  // Gone's two sounds took channels 0 and 1 in start order, and Kept's sound took channel 2.
  EXPECT_EQ(player->GetChannel(0)->GetBuffer(), nullptr) << "the channel is emptied";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(player->GetChannel(i)->GetSample(), nullptr);
    EXPECT_FALSE(player->GetChannel(i)->IsPlaying());
  }
  EXPECT_TRUE(other->IsPlaying());
  EXPECT_EQ(player->Unload(nullptr), S_OK);
}

// Each ownership case is covered at shutdown: one instance held past the player's release, one
// taken and released before, and one never taken at count 0.
TEST_F(Player2DTest, InstancesOutlivingThePlayerAnswerFailure) {
  ZuvPtr<ZSoundInstance> instance = Start(player, MakeSample("Boom", 20, true));
  ZuvPtr<ZSoundInstance> unclaimed(player->Play(MakeSample("Other", 20, true)));
  unclaimed.Release();  // taken and let go again: deleted
  ZSoundInstance* neverTaken = player->Play(MakeSample("Third", 20, true));
  ASSERT_NE(neverTaken, nullptr);  // freed with the player
  player->Shutdown();
  player.Release();
  EXPECT_EQ(instance->Stop(), E_FAIL);
  EXPECT_EQ(instance->Play(), E_FAIL);
  EXPECT_FALSE(instance->IsPlaying());
  EXPECT_EQ(instance->SetFloatProperty(kSoundPropertyVolume, 1.0f), E_FAIL);
}

// Making a second player logs an error but still makes it the current one. Releasing it leaves no
// current player, even though the fixture's player is still alive.
TEST_F(Player2DTest, ASecondPlayerIsReported) {
  ZuvLogCapture log;
  ZuvPtr<ZSamplePlayerDS2D> second = Make<ZSamplePlayerDS2D>();
  EXPECT_TRUE(Logged(log, "Error attempting to create multiple SamplePlayers"));
  EXPECT_EQ(ZSamplePlayerDS::GetCurrent(), second.Get());
  second.Release();
  EXPECT_EQ(ZSamplePlayerDS::GetCurrent(), nullptr);
  EXPECT_EQ(player->Initialize(), E_FAIL) << "a player is initialised once";
}

// This test runs without the fixture. The DirectSound double answers Initialize with
// DSERR_NODRIVER, so the player fails to initialise, has no listener or channels, and returns null
// from Play.
TEST(ZSamplePlayerDS2D, InitializeFailsWithoutDirectSound) {
  ComScope com;
  MainWindowScope window;
  ZwinDirectSoundDouble sound;
  sound.Log().Script("IDirectSound::Initialize", {DSERR_NODRIVER});
  ZuvLogCapture log;
  ZuvPtr<ZSamplePlayerDS2D> player = Make<ZSamplePlayerDS2D>();
  EXPECT_EQ(player->Initialize(), E_FAIL);
  EXPECT_EQ(player->GetListener(), nullptr);
  EXPECT_EQ(player->GetChannel(0), nullptr);
  EXPECT_EQ(player->Play(MakeSample("Boom", 20, false)), nullptr);
}

}  // namespace

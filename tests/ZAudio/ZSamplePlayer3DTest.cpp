// The 3D sample player against the DirectSound double: 3D buffers with the
// sample's distances, the instance's vector, cone and volume properties,
// and the counted pause of its instances.
#include <gtest/gtest.h>

#include "SamplePlayerFixture.h"
#include "ZLinearVolConvert.h"

using namespace audiotest;

namespace {

using Player3DTest = PlayerFixture<ZSamplePlayerDS3D>;

// A 3D start makes a buffer with 3D, frequency and volume control. It copies the sample's min and
// max distances into the buffer's 3D parameters and opens both cone angles to 360 degrees.
TEST_F(Player3DTest, SoundsPlayOnThreeDimensionalBuffers) {
  ASSERT_NE(player->GetListener3D(), nullptr);
  EXPECT_NE(player->GetListener3D()->Get3DListener(), nullptr);
  ZuvPtr<ZSampleData> sample = MakeSample("Boom", 20, false, 400);
  sample->SetMinDistance(2.0f);
  sample->SetMaxDistance(50.0f);
  sample->SetVolume(0.5f);
  sample->SetFrequencyRandomisation(0.5f);
  ZuvPtr<ZSoundInstance> instance = Start(player, sample);
  ASSERT_TRUE(instance);
  ZwinFakeSoundBuffer* buffer = BufferOf(instance);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->Flags(), DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME);
  const DS3DBUFFER& params = buffer->Params3D();
  EXPECT_EQ(params.flMinDistance, 2.0f);
  EXPECT_EQ(params.flMaxDistance, 50.0f);
  EXPECT_EQ(params.dwInsideConeAngle, 360u);
  EXPECT_EQ(params.dwOutsideConeAngle, 360u);
  ZLinearVolConvert table;
  table.Build(100);
  EXPECT_EQ(buffer->Volume(), table.GetLinearVol(0.5f)) << "the sample's volume, not silenced";
  EXPECT_EQ(sound->Log().Count(buffer->Name() + ".SetFrequency"), 0u) << "no randomisation in 3D";
  EXPECT_TRUE(buffer->Playing());
  // The log is cleared so the check after Update sees only the calls Update itself makes.
  sound->Log().Clear();
  EXPECT_EQ(player->Update(16), S_OK);
  EXPECT_TRUE(sound->Log().Calls().empty()) << "DirectSound positions the sounds";
}

// The 3D instance supports ids 4, 8, 9, 10 and 11, which the 2D one refuses, and refuses 5.
// Vectors and cone angles set on the instance land in the buffer's 3D parameters and read back
// unchanged.
TEST_F(Player3DTest, InstancePropertiesReachTheBuffer) {
  ZuvPtr<ZSoundInstance> instance = Start(player, MakeSample("Boom", 20, true));
  ZwinFakeSoundBuffer* buffer = BufferOf(instance);
  for (int32_t id : {1, 2, 3, 4, 8, 9, 10, 11, 12}) EXPECT_TRUE(instance->IsPropertySupported(id)) << id;
  for (int32_t id : {5, 6, 7, 13}) EXPECT_FALSE(instance->IsPropertySupported(id)) << id;

  const ZVector3 position(1, 2, 3), velocity(4, 5, 6), cone(0, 0, -1);
  ASSERT_EQ(instance->SetVectorProperty(kSoundPropertyPosition, &position), S_OK);
  ASSERT_EQ(instance->SetVectorProperty(kSoundPropertyVelocity, &velocity), S_OK);
  ASSERT_EQ(instance->SetVectorProperty(kSoundPropertyConeOrientation, &cone), S_OK);
  EXPECT_EQ(buffer->Params3D().vPosition.z, 3.0f);
  EXPECT_EQ(buffer->Params3D().vVelocity.x, 4.0f);
  EXPECT_EQ(buffer->Params3D().vConeOrientation.z, -1.0f);
  ZVector3 read;
  ASSERT_EQ(instance->GetVectorProperty(kSoundPropertyVelocity, &read), S_OK);
  EXPECT_EQ(read.y, 5.0f);
  ASSERT_EQ(instance->GetVectorProperty(kSoundPropertyPosition, &read), S_OK);
  EXPECT_EQ(read.x, 1.0f);

  ASSERT_EQ(instance->SetIntProperty(kSoundPropertyConeInsideAngle, 90), S_OK);
  ASSERT_EQ(instance->SetIntProperty(kSoundPropertyConeOutsideAngle, 180), S_OK);
  EXPECT_EQ(buffer->Params3D().dwInsideConeAngle, 90u);
  EXPECT_EQ(buffer->Params3D().dwOutsideConeAngle, 180u);
  int32_t angle = 0;
  ASSERT_EQ(instance->GetIntProperty(kSoundPropertyConeOutsideAngle, &angle), S_OK);
  EXPECT_EQ(angle, 180);

  // Volume3D 1.0 puts the buffer at 0, its full volume, and the value reads back through the plain
  // Volume property.
  ASSERT_EQ(instance->SetFloatProperty(kSoundPropertyVolume3D, 1.0f), S_OK);
  EXPECT_EQ(buffer->Volume(), 0);
  float volume = 0;
  ASSERT_EQ(instance->GetFloatProperty(kSoundPropertyVolume, &volume), S_OK);
  EXPECT_FLOAT_EQ(volume, 1.0f);
  ASSERT_EQ(instance->SetIntProperty(kSoundPropertyFrequency, 11025), S_OK);
  int32_t frequency = 0;
  ASSERT_EQ(instance->GetIntProperty(kSoundPropertyFrequency, &frequency), S_OK);
  EXPECT_EQ(frequency, 11025);
  // The base frequency stays at the sample's 22050 after the frequency is set to 11025.
  ASSERT_EQ(instance->GetIntProperty(kSoundPropertyBaseFrequency, &frequency), S_OK);
  EXPECT_EQ(frequency, 22050);
  EXPECT_EQ(instance->SetFloatProperty(kSoundPropertyPan, 0.5f), E_FAIL);

  // A new start on the channel puts the cone back to 360 degrees.
  instance->Stop();
  // The inside angle is read through the new instance and is 360 again, not the 90 set before.
  ZuvPtr<ZSoundInstance> next = Start(player, MakeSample("Next", 20, false));
  ASSERT_EQ(next->GetIntProperty(kSoundPropertyConeInsideAngle, &angle), S_OK);
  EXPECT_EQ(angle, 360);
}

// A 3D instance pauses itself and counts the pauses. Two Pause calls need two Resume calls before
// the buffer plays again, while IsPlaying stays true throughout.
TEST_F(Player3DTest, InstancesPauseLoopingSoundsCounted) {
  ZuvPtr<ZSoundInstance> loop = Start(player, MakeSample("Loop", 20, true));
  ZuvPtr<ZSoundInstance> once = Start(player, MakeSample("Once", 20, false));
  ZwinFakeSoundBuffer* buffer = BufferOf(loop);
  EXPECT_EQ(loop->Pause(), S_OK);
  EXPECT_EQ(loop->Pause(), S_OK);
  EXPECT_FALSE(buffer->Playing());
  EXPECT_TRUE(loop->IsPlaying());
  EXPECT_EQ(loop->Resume(), S_OK);
  EXPECT_FALSE(buffer->Playing());
  EXPECT_EQ(loop->Resume(), S_OK);
  EXPECT_TRUE(buffer->Playing());
  // Once the count is back to 0, a further Resume returns 1 (S_FALSE). Pause on a one-shot sound
  // returns the same, and its buffer keeps playing.
  EXPECT_EQ(loop->Resume(), 1) << "nothing left to resume";
  EXPECT_EQ(once->Pause(), 1) << "one-shot sounds are not paused";
  EXPECT_TRUE(BufferOf(once)->Playing());
}

}  // namespace

/*
 * Plays a looping mono 3D source through the AudioProbe loopback device and compares the left and
 * right output levels. These checks show how listener orientation, source position, distance
 * rolloff, maximum distance and deferred settings steer the mix, and that 3D parameters read back
 * and are range-checked. Scene makes a 3D-capable primary buffer, takes its listener, then makes
 * one 3D buffer of 4410 frames filled by Half, and releases them in reverse order. Levels starts
 * the source, renders kSettle frames so the gain ramp is over, measures 2205 frames and stops
 * again. Each Levels call therefore reflects only the settings made before it.
 */
#include <gtest/gtest.h>

#include "AudioProbe.h"

using probe::Half;
using probe::kSettle;
using probe::LoopbackSound;

namespace {

// Frequency control but no pan: CreateSoundBuffer refuses DSBCAPS_CTRLPAN together with
// DSBCAPS_CTRL3D.
constexpr DWORD k3D = DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY;

struct Scene {
  // The listener interface exists only on a primary buffer created with DSBCAPS_CTRL3D, as
  // ListenerNeedsA3DPrimaryBuffer checks.
  Scene() : sound(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D) {
    EXPECT_EQ(sound.primary->QueryInterface(IID_IDirectSound3DListener,
                                            reinterpret_cast<void**>(&listener)),
              S_OK);
    // 4410 mono frames of Half, played looping so the source never runs out while levels are
    // measured.
    buffer = sound.Buffer(k3D, 1, 4410, Half);
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&source)),
              S_OK);
  }
  // The null checks let the destructor run after a failed QueryInterface in the constructor left
  // its pointer null.
  ~Scene() {
    if (source) source->Release();
    if (buffer) buffer->Release();
    if (listener) listener->Release();
  }
  // Left and right levels of the looping source over 0.1 s, once OpenAL's
  // ramp to the new gains (over the first block it mixes) is over.
  std::pair<double, double> Levels() {
    // Each call starts playback again, since the previous call stopped it.
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    sound.Render(kSettle);
    // 2205 frames is 0.1 s at 22050 Hz.
    const probe::Mix mix = sound.Render(2205);
    EXPECT_EQ(buffer->Stop(), DS_OK);
    return {mix.Level(0, 0, 2205), mix.Level(1, 0, 2205)};
  }

  LoopbackSound sound;
  IDirectSound3DListener* listener = nullptr;
  IDirectSoundBuffer* buffer = nullptr;
  IDirectSound3DBuffer* source = nullptr;
};

struct SideCase {
  const char* what;
  D3DVECTOR source;
  // The listener's facing direction; the top vector is +y in every case.
  D3DVECTOR front;
  int side;  // 0 left, 1 right
};

class Sound3DSide : public testing::TestWithParam<SideCase> {};

// DirectSound's coordinates are left-handed: +x is right, +z is ahead.
TEST_P(Sound3DSide, IsHeardOnTheSideItIsOn) {
  const SideCase c = GetParam();
  Scene scene;
  ASSERT_EQ(scene.listener->SetOrientation(c.front.x, c.front.y, c.front.z, 0, 1, 0,
                                           DS3D_IMMEDIATE),
            DS_OK);
  ASSERT_EQ(scene.source->SetPosition(c.source.x, c.source.y, c.source.z, DS3D_IMMEDIATE), DS_OK);
  const auto [left, right] = scene.Levels();
  const double near = c.side == 0 ? left : right;
  const double far = c.side == 0 ? right : left;
  // The near channel must carry a clear signal and the far one less than 5 % of it.
  EXPECT_GT(near, 0.1) << c.what;
  EXPECT_LT(far, near * 0.05) << c.what;
}

// With the listener facing +x in left-handed coordinates, +z ahead is on its left and -z behind is
// on its right.
INSTANTIATE_TEST_SUITE_P(
    Sides, Sound3DSide,
    testing::Values(SideCase{"right of the listener", {3, 0, 0}, {0, 0, 1}, 1},
                    SideCase{"left of the listener", {-3, 0, 0}, {0, 0, 1}, 0},
                    SideCase{"ahead, listener facing right", {0, 0, 3}, {1, 0, 0}, 0},
                    SideCase{"behind, listener facing right", {0, 0, -3}, {1, 0, 0}, 1}),
    [](const testing::TestParamInfo<SideCase>& i) { return probe::NameOf(i.param.what); });

TEST(Sound3D, LevelFallsWithDistanceByTheRolloff) {
  Scene scene;
  ASSERT_EQ(scene.source->SetPosition(1, 0, 0, DS3D_IMMEDIATE), DS_OK);
  // Distance 1 equals the default minimum distance, so this level is the reference.
  const double atMin = scene.Levels().second;
  ASSERT_EQ(scene.source->SetPosition(4, 0, 0, DS3D_IMMEDIATE), DS_OK);
  // With rolloff 1 the level goes as minimum distance over distance: 1 / 4 = 0.25.
  EXPECT_NEAR(scene.Levels().second / atMin, 0.25, 0.01);  // min distance / distance
  ASSERT_EQ(scene.listener->SetRolloffFactor(0.0f, DS3D_IMMEDIATE), DS_OK);
  // Rolloff 0 turns distance attenuation off, so the source at 4 is as loud as at 1.
  EXPECT_NEAR(scene.Levels().second / atMin, 1.0, 0.01);
  // Beyond the maximum distance the level stays where it was at the maximum.
  ASSERT_EQ(scene.listener->SetRolloffFactor(1.0f, DS3D_IMMEDIATE), DS_OK);
  // The source stays at 4, but attenuation stops at the maximum distance 2, giving 1 / 2 = 0.5.
  ASSERT_EQ(scene.source->SetMaxDistance(2.0f, DS3D_IMMEDIATE), DS_OK);
  EXPECT_NEAR(scene.Levels().second / atMin, 0.5, 0.01);
}

TEST(Sound3D, DeferredSettingsWaitForTheCommit) {
  Scene scene;
  ASSERT_EQ(scene.source->SetPosition(-3, 0, 0, DS3D_IMMEDIATE), DS_OK);
  // The deferred move to the right is held, so the source is still heard on the left.
  ASSERT_EQ(scene.source->SetPosition(3, 0, 0, DS3D_DEFERRED), DS_OK);
  auto [left, right] = scene.Levels();
  EXPECT_GT(left, right);
  // Commit applies the held position and turns the balance to the right.
  ASSERT_EQ(scene.listener->CommitDeferredSettings(), DS_OK);
  std::tie(left, right) = scene.Levels();
  EXPECT_LT(left, right);
}

TEST(Sound3D, ParametersReadBackAndAreChecked) {
  Scene scene;
  DS3DBUFFER p{};
  // The size field is filled in before the call, as DS3DBUFFER requires.
  p.dwSize = sizeof(DS3DBUFFER);
  ASSERT_EQ(scene.source->GetAllParameters(&p), DS_OK);
  // A fresh buffer has a full inside cone, minimum distance 1 and maximum distance 1e9.
  EXPECT_EQ(p.dwInsideConeAngle, 360u);
  EXPECT_EQ(p.flMinDistance, 1.0f);
  EXPECT_EQ(p.flMaxDistance, 1.0e9f);
  p.vPosition = {1, 2, 3};
  p.vVelocity = {4, 5, 6};
  p.dwInsideConeAngle = 90;
  p.dwOutsideConeAngle = 180;
  p.lConeOutsideVolume = -10000;
  // SetAllParameters sets every field at once; the getters below read them back one by one.
  ASSERT_EQ(scene.source->SetAllParameters(&p, DS3D_IMMEDIATE), DS_OK);
  D3DVECTOR v{};
  DWORD inside = 0, outside = 0;
  ASSERT_EQ(scene.source->GetVelocity(&v), DS_OK);
  EXPECT_EQ(v.z, 6.0f);
  ASSERT_EQ(scene.source->GetConeAngles(&inside, &outside), DS_OK);
  EXPECT_EQ(outside, 180u);
  // The inside angle may not exceed the outside one, and neither may exceed 360.
  EXPECT_EQ(scene.source->SetConeAngles(200, 100, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(scene.source->SetConeAngles(10, 361, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  // Minimum distance must be positive, mode 3 is unknown, rolloff 10.5 is out of range and
  // distance factor must be positive.
  EXPECT_EQ(scene.source->SetMinDistance(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(scene.source->SetMode(3, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(scene.listener->SetRolloffFactor(10.5f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(scene.listener->SetDistanceFactor(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  ASSERT_EQ(scene.listener->SetDistanceFactor(0.5f, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(scene.listener->SetDopplerFactor(2.0f, DS3D_IMMEDIATE), DS_OK);
  float f = 0;
  ASSERT_EQ(scene.listener->GetDistanceFactor(&f), DS_OK);
  EXPECT_EQ(f, 0.5f);
  ASSERT_EQ(scene.listener->GetDopplerFactor(&f), DS_OK);
  EXPECT_EQ(f, 2.0f);
  D3DVECTOR front{}, top{};
  // The default orientation faces +z with +y up.
  ASSERT_EQ(scene.listener->GetOrientation(&front, &top), DS_OK);
  EXPECT_EQ(front.z, 1.0f);
  EXPECT_EQ(top.y, 1.0f);
  // A 3D buffer made without volume control refuses volume, as a 2D one would.
  EXPECT_EQ(scene.buffer->SetVolume(-100), DSERR_CONTROLUNAVAIL);
}

TEST(Sound3D, ListenerNeedsA3DPrimaryBuffer) {
  LoopbackSound sound;
  void* listener = nullptr;
  // Without DSBCAPS_CTRL3D on the primary buffer the query fails and writes null into the out
  // pointer.
  EXPECT_EQ(sound.primary->QueryInterface(IID_IDirectSound3DListener, &listener), E_NOINTERFACE);
  EXPECT_EQ(listener, nullptr);
}

}  // namespace

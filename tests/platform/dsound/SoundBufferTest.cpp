/*
 * Plays 2D buffers through the AudioProbe loopback device and checks the rendered output. The
 * checks cover channel levels from volume and pan, stereo separation, play positions across Stop
 * and Play, one-shot ends, frequency changes, the primary format setting the output rate,
 * duplicates, and repeatable output. Lock and Unlock are checked on wrapped regions, along with
 * the checks that CreateSoundBuffer and each control apply. A buffer is made from capability
 * flags, a channel count, a frame count and a per-sample generator. Render mixes a number of
 * output frames into a Mix whose readers give levels, single samples and where sound ends. Level
 * checks skip the first kSettle frames, because the first mixed block ramps the gains.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AudioProbe.h"

using probe::Half;
using probe::kSettle;
using probe::LoopbackSound;

namespace {

// Buffers made without these flags refuse the matching calls with DSERR_CONTROLUNAVAIL.
constexpr DWORD k2D = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

struct LevelCase {
  LONG volume;
  LONG pan;
  double left;
  double right;
};

class VolumeAndPan : public testing::TestWithParam<LevelCase> {};

// Worked example: with volume -2000 and pan -2000 the left drops by 2000 mB and the right by 4000
// mB. That is factors of 10^(-2000/2000) = 0.1 and 10^(-4000/2000) = 0.01, so the levels are 0.5 ×
// 0.1 = 0.05 and 0.5 × 0.01 = 0.005.
TEST_P(VolumeAndPan, SetTheLevelOfEachChannel) {
  const LevelCase c = GetParam();
  LoopbackSound sound;
  // At full volume and centre pan Half gives a level of 0.5 per channel, the reference for every
  // case.
  IDirectSoundBuffer* b = sound.Buffer(k2D, 1, 4410, Half);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
  ASSERT_EQ(b->SetPan(c.pan), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const probe::Mix mix = sound.Render(2205);
  // The window starts at kSettle so the gain ramp of the first block is not counted.
  EXPECT_NEAR(mix.Level(0, kSettle, 2205), c.left, 1e-4);
  EXPECT_NEAR(mix.Level(1, kSettle, 2205), c.right, 1e-4);
  // A silenced side must be silent from frame 0, ramp included.
  if (c.left == 0.0) {
    EXPECT_EQ(mix.Level(0, 0, 2205), 0.0);
  }
  if (c.right == 0.0) {
    EXPECT_EQ(mix.Level(1, 0, 2205), 0.0);
  }
  // Both start at 1 so a getter that wrote nothing cannot pass the cases that expect 0.
  LONG v = 1, p = 1;
  EXPECT_EQ(b->GetVolume(&v), DS_OK);
  EXPECT_EQ(b->GetPan(&p), DS_OK);
  EXPECT_EQ(v, c.volume);
  EXPECT_EQ(p, c.pan);
  b->Release();
}

// -10000 mB is silence; otherwise each side is attenuated by the volume plus,
// on the side away from the pan, the pan's absolute value.
INSTANTIATE_TEST_SUITE_P(Levels, VolumeAndPan,
                         testing::Values(LevelCase{0, 0, 0.5, 0.5},
                                         LevelCase{-10000, 0, 0.0, 0.0},
                                         LevelCase{-600, 0, 0.5 * 0.501187, 0.5 * 0.501187},
                                         LevelCase{0, 10000, 0.0, 0.5},
                                         LevelCase{0, -10000, 0.5, 0.0},
                                         LevelCase{0, 2000, 0.05, 0.5},
                                         LevelCase{-2000, -2000, 0.05, 0.005}),
                         [](const testing::TestParamInfo<LevelCase>& i) {
                           // Builds names such as Volume600PanLeft2000; a zero pan counts as
                           // Right.
                           return "Volume" + std::to_string(-i.param.volume) + "Pan" +
                                  (i.param.pan < 0 ? "Left" : "Right") +
                                  std::to_string(std::abs(i.param.pan));
                         });

TEST(SoundBuffer, StereoChannelsStayApart) {
  LoopbackSound sound;
  // Channel 0 is 16384 (0.5) and channel 1 is -8192 (-0.25); pan -4000 leaves the left alone and
  // scales the right by 10^(-4000/2000) = 0.01.
  IDirectSoundBuffer* b = sound.Buffer(k2D, 2, 4410, [](DWORD, int c) {
    return static_cast<int16_t>(c == 0 ? 16384 : -8192);
  });
  ASSERT_EQ(b->SetPan(-4000), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const probe::Mix mix = sound.Render(2205);
  EXPECT_NEAR(mix.At(1000, 0), 0.5, 1e-4);
  EXPECT_NEAR(mix.At(1000, 1), -0.25 * 0.01, 1e-5);
  b->Release();
}

// Sample i of the ramp is i + 1, so the rendered value tells the position.
int16_t Ramp(DWORD i, int) { return static_cast<int16_t>(i + 1); }
// Inverts Ramp: a rendered value v maps back to v × 32768 - 1, the frame it came from.
long FrameOf(float v) { return std::lround(v * 32768.0) - 1; }

TEST(SoundBuffer, LoopingBufferResumesWhereStopLeftIt) {
  LoopbackSound sound;
  // 3000 frames keep every ramp value exact in 16 bits, so each value names one frame.
  IDirectSoundBuffer* b = sound.Buffer(k2D, 1, 3000, Ramp);
  ASSERT_EQ(b->SetPan(-10000), DS_OK);  // the left channel carries the ramp alone
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  sound.Render(1000);
  DWORD status = 0;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

  ASSERT_EQ(b->Stop(), DS_OK);
  DWORD play = 0, write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 2000u);  // 1000 frames of 2 bytes
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  // A stopped buffer adds nothing to the mix.
  EXPECT_TRUE(sound.Render(500).Silent(0, 500));

  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Playback resumes at frame 1000, so frames 1000 to 2999 fill the first 2000 output frames
  // before the loop restarts at 0.
  const probe::Mix resumed = sound.Render(2500);
  EXPECT_EQ(FrameOf(resumed.At(0, 0)), 1000);
  EXPECT_EQ(FrameOf(resumed.At(1999, 0)), 2999);
  EXPECT_EQ(FrameOf(resumed.At(2000, 0)), 0);  // wrapped round to the start
  b->Release();
}

TEST(SoundBuffer, OneShotEndsAndReportsNotPlaying) {
  LoopbackSound sound;
  IDirectSoundBuffer* b = sound.Buffer(k2D, 1, 2205, Half);
  // Flags 0 plays the buffer once.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  const probe::Mix mix = sound.Render(4410);
  // Sound ends after the buffer's own 2205 frames, within the 4410 rendered.
  EXPECT_EQ(mix.End(), 2205u);
  DWORD status = 1;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  // Played again, it starts from the beginning.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(sound.Render(4410).End(), 2205u);
  b->Release();
}

TEST(SoundBuffer, DoubledFrequencyHalvesTheLength) {
  LoopbackSound sound;
  IDirectSoundBuffer* b = sound.Buffer(k2D, 1, 4410, Half);
  // 44100 Hz is twice the buffer's 22050, so 4410 frames last about 2205 output frames; the
  // tolerance covers the resampled edge.
  ASSERT_EQ(b->SetFrequency(44100), DS_OK);
  DWORD f = 0;
  ASSERT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 44100u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_NEAR(static_cast<double>(sound.Render(8820).End()), 2205.0, 2.0);
  // Frequency 0 goes back to the buffer's own rate.
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  ASSERT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 22050u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Back at 22050 Hz the 4410 frames last exactly 4410 output frames.
  EXPECT_EQ(sound.Render(8820).End(), 4410u);
  b->Release();
}

TEST(SoundBuffer, PrimaryFormatSetsTheOutputRate) {
  LoopbackSound sound;
  // 44100 Hz stereo 16-bit is 4 bytes a frame, 176400 a second. At twice the output rate, the 2205
  // frames of a 22050 Hz buffer span about 4410 output frames.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  ASSERT_EQ(sound.primary->SetFormat(&format), DS_OK);
  IDirectSoundBuffer* b = sound.Buffer(k2D, 1, 2205, Half);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_NEAR(static_cast<double>(sound.Render(8820).End()), 4410.0, 2.0);
  b->Release();
}

TEST(SoundBuffer, DuplicatesShareTheSamplesAndPlayOnTheirOwn) {
  LoopbackSound sound;
  IDirectSoundBuffer* b = sound.Buffer(k2D, 1, 3000, Ramp);
  IDirectSoundBuffer* d = nullptr;
  // The duplicate shares b's samples but keeps its own pan, position and play state.
  ASSERT_EQ(sound.ds->DuplicateSoundBuffer(b, &d), DS_OK);
  ASSERT_EQ(b->SetPan(-10000), DS_OK);
  ASSERT_EQ(d->SetPan(10000), DS_OK);
  // Positions are in bytes: 2 × 500 is frame 500 of mono 16-bit.
  ASSERT_EQ(b->SetCurrentPosition(2 * 500), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(d->Play(0, 0, 0), DS_OK);
  sound.Render(kSettle);  // a start at an offset fades in over the first block
  const probe::Mix mix = sound.Render(1);
  // After kSettle frames, b on the left is at 500 + kSettle and d, started at 0, is at kSettle on
  // the right.
  EXPECT_EQ(FrameOf(mix.At(0, 0)), 500 + static_cast<long>(kSettle));
  EXPECT_EQ(FrameOf(mix.At(0, 1)), static_cast<long>(kSettle));
  d->Release();
  b->Release();
}

TEST(SoundBuffer, RendersTheSameBytesEveryTime) {
  // Builds a fresh device and buffer each time, so matching output means the mix depends only on
  // these inputs.
  auto run = [] {
    LoopbackSound sound;
    IDirectSoundBuffer* b = sound.Buffer(k2D, 2, 3000, [](DWORD i, int c) {
      // A sawtooth per channel: (i × 37 + c × 1000) mod 20000, shifted down by 10000.
      return static_cast<int16_t>((i * 37 + c * 1000) % 20000 - 10000);
    });
    // 30000 Hz against the 22050 Hz output gives a fractional resampling step.
    b->SetFrequency(30000);
    b->SetVolume(-300);
    b->SetPan(1234);
    b->Play(0, 0, DSBPLAY_LOOPING);
    probe::Mix mix = sound.Render(5000);
    b->Release();
    return mix.samples;
  };
  const std::vector<float> a = run();
  const std::vector<float> b = run();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(SoundBuffer, LockHandsOutTwoPartsWhenTheRegionWraps) {
  LoopbackSound sound;
  // 100 mono frames is 200 bytes.
  IDirectSoundBuffer* b = sound.Buffer(k2D, 1, 100, Half);
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // From byte 180, 40 bytes run past the end at 200. That gives 20 bytes at the end and 20 from
  // the start, so p2 is the buffer start and p1 is 180 bytes after it.
  ASSERT_EQ(b->Lock(180, 40, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 20u);
  EXPECT_EQ(n2, 20u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 180);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // A wrapping region needs the second pointer; a foreign pointer is refused.
  EXPECT_EQ(b->Lock(180, 40, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  int16_t outside[4];
  // Unlock refuses a pointer that Lock did not hand out.
  EXPECT_EQ(b->Unlock(outside, 8, nullptr, 0), DSERR_INVALIDPARAM);
  // Offset 200 equals the buffer size and is out of range.
  EXPECT_EQ(b->Lock(200, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  b->Release();
}

struct RefusalCase {
  const char* what;
  DWORD flags;
  WORD channels;
  DWORD bytes;
  HRESULT expected;
};

class CreateSoundBuffer : public testing::TestWithParam<RefusalCase> {};

TEST_P(CreateSoundBuffer, ChecksTheDescription) {
  const RefusalCase c = GetParam();
  LoopbackSound sound;
  // The format follows the channel count at 2 bytes a sample, e.g. 2 channels give 88200 bytes a
  // second and block align 4.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, c.channels, 22050, 22050u * c.channels * 2,
                      static_cast<WORD>(c.channels * 2), 16, 0};
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, &format, GUID_NULL};
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(sound.ds->CreateSoundBuffer(&desc, &b, nullptr), c.expected) << c.what;
  // The out pointer is set only when creation succeeds.
  EXPECT_EQ(b != nullptr, SUCCEEDED(c.expected)) << c.what;
  if (b) b->Release();
}

// DSBSIZE_MIN is accepted but 2 bytes is not. 3D buffers must be mono and may not ask for pan, and
// three channels is a format error rather than a parameter error.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, CreateSoundBuffer,
    testing::Values(RefusalCase{"smallest", k2D, 1, DSBSIZE_MIN, DS_OK},
                    RefusalCase{"too small", k2D, 1, 2, DSERR_INVALIDPARAM},
                    RefusalCase{"too large", k2D, 1, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
                    RefusalCase{"stereo 3D", DSBCAPS_CTRL3D, 2, 400, DSERR_INVALIDPARAM},
                    RefusalCase{"3D with pan", DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 1, 400,
                                DSERR_INVALIDPARAM},
                    RefusalCase{"three channels", k2D, 3, 600, DSERR_BADFORMAT}),
    [](const testing::TestParamInfo<RefusalCase>& i) { return probe::NameOf(i.param.what); });

TEST(SoundBuffer, ControlsNeedTheirCapabilityAndRange) {
  LoopbackSound sound;
  // Flags 0: no volume, pan or frequency control.
  IDirectSoundBuffer* plain = sound.Buffer(0, 1, 100, Half);
  IDirectSoundBuffer* full = sound.Buffer(k2D, 1, 100, Half);
  LONG v = 0;
  DWORD f = 0;
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->GetVolume(&v), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
  // Even reading the frequency needs DSBCAPS_CTRLFREQUENCY.
  EXPECT_EQ(plain->GetFrequency(&f), DSERR_CONTROLUNAVAIL);
  // Volume runs from -10000 to 0 and pan from -10000 to 10000; values outside are refused.
  EXPECT_EQ(full->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetPan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetFrequency(DSBFREQUENCY_MIN - 1), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
  // A null format on a secondary buffer returns DSERR_INVALIDCALL rather than DSERR_INVALIDPARAM.
  EXPECT_EQ(full->SetFormat(nullptr), DSERR_INVALIDCALL);
  void* q = nullptr;
  // No 3D interface without DSBCAPS_CTRL3D.
  EXPECT_EQ(full->QueryInterface(IID_IDirectSound3DBuffer, &q), E_NOINTERFACE);
  plain->Release();
  full->Release();
}

}  // namespace

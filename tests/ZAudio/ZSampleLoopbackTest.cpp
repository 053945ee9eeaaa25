// Sample players heard through the loopback output: DirectSound renders the
// mix into memory, so the sound a start makes, its pan, its end and its
// stop are measured in the rendered frames.
#include <gtest/gtest.h>

#include <cmath>

#include "SamplePlayerFixture.h"

using namespace audiotest;

namespace {

struct Mix {
  std::vector<float> samples;
  size_t Frames() const { return samples.size() / 2; }
  // Mean absolute level of one channel over [from, to).
  double Level(int channel, size_t from, size_t to) const {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += std::fabs(samples[2 * i + channel]);
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
  }
  // One past the last frame that is not silent.
  size_t End() const {
    for (size_t i = Frames(); i > 0; --i)
      if (samples[2 * i - 2] != 0.0f || samples[2 * i - 1] != 0.0f) return i;
    return 0;
  }
};

// OpenAL ramps to new gains over the first block it mixes afterwards.
constexpr size_t kSettle = 256;

class LoopbackPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
    player = Make<ZSamplePlayerDS2D>();
    ASSERT_EQ(player->Initialize(), S_OK);
    ASSERT_NE(player->GetDirectSound(), nullptr);
  }
  void TearDown() override {
    if (player) player->Shutdown();
    player.Release();
    ZwinSetAudioOutput(ZwinAudioOutput::System);
  }
  // Renders a settling block after a change, then the frames to measure.
  Mix Settled(uint32_t frames) {
    Render(kSettle);
    return Render(frames);
  }
  Mix Render(uint32_t frames) {
    Mix mix;
    mix.samples.assign(2 * static_cast<size_t>(frames), 0.0f);
    EXPECT_EQ(ZwinRenderAudio(player->GetDirectSound(), mix.samples.data(), frames), DS_OK);
    return mix;
  }

  ComScope com;
  MainWindowScope window;
  ZuvPtr<ZSamplePlayerDS2D> player;
};

TEST_F(LoopbackPlayerTest, ASoundIsHeardPannedAndStopped) {
  ZuvPtr<ZSoundInstance> loop = Start(player, MakeSample("Loop", 20, true, 4410, 16384));
  ASSERT_TRUE(loop);
  Mix centre = Settled(2048);
  EXPECT_NEAR(centre.Level(0, 0, 2048), 0.5, 0.05) << "full volume: 0 millibels";
  EXPECT_NEAR(centre.Level(1, 0, 2048), 0.5, 0.05);

  ASSERT_EQ(loop->SetFloatProperty(kSoundPropertyPan, 1.0f), S_OK);
  Mix right = Settled(2048);
  EXPECT_LT(right.Level(0, 0, 2048), 0.01);
  EXPECT_NEAR(right.Level(1, 0, 2048), 0.5, 0.05);

  ASSERT_EQ(loop->SetFloatProperty(kSoundPropertyVolume, 0.5f), S_OK);
  Mix quieter = Settled(2048);
  // 0.5 is -604 millibels: about 0.5 x 10^(-6.04/20).
  EXPECT_NEAR(quieter.Level(1, 0, 2048), 0.5 * std::pow(10.0, -6.04 / 20.0), 0.03);

  ASSERT_EQ(loop->Stop(), S_OK);
  Mix stopped = Settled(2048);
  EXPECT_LT(stopped.Level(1, 0, 2048), 1e-4);
}

TEST_F(LoopbackPlayerTest, AOneShotSoundEndsWithItsSample) {
  ZuvPtr<ZSoundInstance> once = Start(player, MakeSample("Once", 20, false, 2 * 1000, 8192));
  ASSERT_TRUE(once);
  EXPECT_TRUE(once->IsPlaying());
  Mix mix = Render(4096);
  EXPECT_NEAR(static_cast<double>(mix.End()), 1000.0, 64.0);
  EXPECT_FALSE(once->IsPlaying());
  EXPECT_TRUE(player->GetChannel(0)->IsFree());
}

}  // namespace

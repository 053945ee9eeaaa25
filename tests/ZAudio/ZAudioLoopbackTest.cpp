// The whole road through the platform's own DirectSound and music stand-ins
// on the loopback output: a bank with a sample and a music folder is loaded
// by the audio manager, a sound and a music segment are played by name, and
// both are heard in the rendered mix.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "IZAudioManager.h"
#include "ZAudioManager.h"
#include "ZDirectMusicDescriptor.h"
#include "ZSampleData.h"
#include "ZSamplePlayerDS2D.h"
#include "ZSoundBank.h"
#include "ZuvConfig.h"
#include "win/dsound_output.h"

using namespace audiotest;

namespace {

double MeanLevel(const std::vector<float>& mix, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to; ++i) sum += std::fabs(mix[i]);
  return to > from ? sum / static_cast<double>(2 * (to - from)) : 0.0;
}

TEST(ZAudioLoopback, ASoundAndASegmentAreHeard) {
  TempFolder folder;
  MainWindowScope window;
  ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
  // A segment of the stand-in is a WAV file; without its own chunk it is
  // named after the file.
  folder.Write("music/theme.sgt", WavFile(1, 22050, Level(22050, 8192)));
  const std::string boom = folder.Write("boom.wav", WavFile(1, 22050, Level(22050, 8192)));
  SaveSampleAndMusicBank(folder.PathOf("demo.aud"), "Boom", boom, folder.PathOf("music"));
  if (HasFatalFailure()) return;

  ZuvPtr<IZAudioManager> manager = NewAudioManager();
  ASSERT_TRUE(manager);
  ASSERT_EQ(manager->Initialize(), S_OK);
  float full = 1.0f;
  manager->SetVolume(kAudioVolumeSamples, &full);
  manager->SetVolume(kAudioVolumeMusic, &full);
  ZuvLogCapture log;  // the folder has no style: its loading says so
  ASSERT_EQ(manager->LoadSoundBank(folder.PathOf("demo.aud").c_str(), nullptr), S_OK);
  ZSoundBank* bank = static_cast<ZAudioManager*>(manager.Get())->GetBank(0);
  ASSERT_TRUE(bank->Contains("theme")) << log.Text();
  auto* player = static_cast<ZSamplePlayerDS2D*>(static_cast<ZAudioManager*>(manager.Get())->FindDevice(1));
  IDirectSound* output = player->GetDirectSound();

  std::vector<float> mix(2 * 4096);
  ASSERT_EQ(ZwinRenderAudio(output, mix.data(), 4096), DS_OK);
  EXPECT_EQ(MeanLevel(mix, 0, 4096), 0.0) << "silence before anything plays";

  EXPECT_EQ(manager->PlaySound("Boom", nullptr), S_OK);
  ASSERT_EQ(ZwinRenderAudio(output, mix.data(), 4096), DS_OK);
  const double sound = MeanLevel(mix, 1024, 4096);
  EXPECT_NEAR(sound, 0.25, 0.03);

  ZuvPtr<ZSoundInstance> theme(manager->PlaySoundByName("theme"));
  ASSERT_TRUE(theme);
  ASSERT_EQ(ZwinRenderAudio(output, mix.data(), 4096), DS_OK);
  EXPECT_TRUE(theme->IsPlaying());
  EXPECT_GT(MeanLevel(mix, 1024, 4096), sound + 0.1) << "the music joins the sound";

  ASSERT_EQ(manager->StopMusic(true), S_OK);
  ASSERT_EQ(manager->Shutdown(), S_OK);
  manager.Release();
  ZwinSetAudioOutput(ZwinAudioOutput::System);
}

}  // namespace

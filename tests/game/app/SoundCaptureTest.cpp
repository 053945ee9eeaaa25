// The sound of a run captured into a WAV file (GRUBSHAVOC_SOUND_CAPTURE):
// exactly the frames of the passes' summed time, a file that cannot be
// made, and the real sound library on the loopback output playing a sound
// and the music segment "seg start" through the audio resource manager
// while the main loop runs on the virtual clock, twice with the same bytes,
// from a bank the test makes and from the game music of the data set the
// build made in the run folder.
// Also the rules the stand-in audio manager of the other sound tests
// keeps, checked once against the real manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#ifdef DEMO_RUN_FOLDER
#include "DemoDataTestSupport.h"
#endif
#include "FakeAudioManager.h"
#include "app/AudioResourceManager.h"
#include "app/RunSwitches.h"
#include "app/Zuv3dAppBase.h"

using namespace audiotest;

namespace {

uint32_t Le32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}
uint16_t Le16At(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// The samples of a captured file after its header is checked: 22050 Hz,
// 16-bit stereo PCM, sizes that match the file.
std::vector<int16_t> CapturedSamples(const std::string& file) {
  std::vector<int16_t> samples;
  EXPECT_GE(file.size(), 44u);
  if (file.size() < 44) return samples;
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32At(file, 4), file.size() - 8);
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32At(file, 16), 16u);
  EXPECT_EQ(Le16At(file, 20), 1u) << "PCM";
  EXPECT_EQ(Le16At(file, 22), 2u);
  EXPECT_EQ(Le32At(file, 24), 22050u);
  EXPECT_EQ(Le32At(file, 28), 22050u * 4);
  EXPECT_EQ(Le16At(file, 32), 4u);
  EXPECT_EQ(Le16At(file, 34), 16u);
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(Le32At(file, 40), file.size() - 44);
  for (size_t at = 44; at + 1 < file.size(); at += 2) samples.push_back(static_cast<int16_t>(Le16At(file, at)));
  return samples;
}

double MeanLevel(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += std::fabs(static_cast<double>(s));
  return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

TEST(SoundCapture, TheFileHoldsExactlyTheFramesOfThePassesTime) {
  TempFolder folder;
  const std::string path = folder.PathOf("sound.wav");
  SoundCapture capture;
  ASSERT_TRUE(capture.Open(path.c_str()));
  EXPECT_TRUE(capture.IsOpen());
  // Passes of 20 ms hold 441 frames each; odd times add up before they are
  // cut to whole frames; a pass of no time (or a negative one) adds none.
  const struct {
    int ms;
    uint64_t total;
  } passes[] = {{20, 441}, {7, 595}, {7, 749}, {7, 904}, {0, 904}, {-5, 904}, {1000, 22954}};
  for (const auto& pass : passes) {
    capture.Pass(pass.ms);
    EXPECT_EQ(capture.GetFramesWritten(), pass.total) << "after a pass of " << pass.ms << " ms";
  }
  ASSERT_TRUE(capture.Close());
  EXPECT_FALSE(capture.IsOpen());
  const std::vector<int16_t> samples = CapturedSamples(folder.Read("sound.wav"));
  EXPECT_EQ(samples.size(), 2u * 22954);
  EXPECT_EQ(MeanLevel(samples), 0.0) << "nothing plays: exact silence";
}

TEST(SoundCapture, AFileThatCannotBeMadeIsRefused) {
  TempFolder folder;
  SoundCapture capture;
  for (const char* path : {static_cast<const char*>(nullptr), "", "/nonexistent-folder/sound.wav"}) {
    EXPECT_FALSE(capture.Open(path)) << (path ? path : "null");
    EXPECT_FALSE(capture.IsOpen());
  }
  capture.Pass(20);
  EXPECT_EQ(capture.GetFramesWritten(), 0u);
  EXPECT_TRUE(capture.Close()) << "nothing failed to be written";
}

// A bank of the sample "Boom" (one second of a constant level) and a music
// folder whose segment is "seg start".
std::string WriteBank(TempFolder& folder) {
  folder.Write("music/seg start.sgt", WavFile(1, 22050, Level(22050 * 2, 4096)));
  const std::string boom = folder.Write("boom.wav", WavFile(1, 22050, Level(22050, 8192)));
  const std::string path = folder.PathOf("game.aud");
  SaveSampleAndMusicBank(path, "Boom", boom, folder.PathOf("music"));
  return path;
}

// The main loop without a renderer: each update is the audio resource
// manager's.
class SoundLoopApp : public Zuv3dAppBase {
 public:
  explicit SoundLoopApp(AudioResourceManager& audio) : m_audio(audio) { LookUpEventClasses(); }
  void Draw(int) override {}
  void Update(int ms) override { m_audio.Update(ms); }

 private:
  AudioResourceManager& m_audio;
};

// A run of `passes` passes of 20 ms on the virtual clock with the capture
// on, playing the sample (when one is named) and the music segment "seg
// start" of the bank; the captured file.
std::string CaptureRun(TempFolder& folder, const std::string& bank, const char* sample, uint64_t passes) {
  const std::string path = folder.PathOf("run.wav");
  SoundCapture capture;
  EXPECT_TRUE(capture.Open(path.c_str()));
  {
    AudioResourceManager audio;
    audio.Init();
    EXPECT_TRUE(audio.HasSoundManager());
    EXPECT_TRUE(audio.LoadBank(bank.c_str()));
    int handle = 1;
    if (sample) {
      EXPECT_EQ(audio.PlaySound(sample), handle++);
    }
    const int music = audio.PlaySound("seg start");
    EXPECT_EQ(music, handle);
    SoundLoopApp app(audio);
    VirtualClock clock(20);
    app.SetPassHook([&clock] { clock.Advance(); });
    app.SetUpdateHook([&capture](int ms) { capture.Pass(ms); });
    app.SetPassLimit(passes);
    app.Run();
    EXPECT_TRUE(audio.IsCurrentMusicSegment(music)) << "the segment still plays";
    EXPECT_EQ(capture.GetFramesWritten(), passes * 441);
  }
  EXPECT_TRUE(capture.Close());
  return folder.Read("run.wav");
}

TEST(SoundCapture, TheRealLibraryIsHeardOnTheLoopbackOutputTheSameOnEveryRun) {
  TempFolder folder;
  MainWindowScope window;
  const std::string bank = WriteBank(folder);
  ASSERT_FALSE(HasFatalFailure());
  const std::string first = CaptureRun(folder, bank, "Boom", 25);
  const std::vector<int16_t> samples = CapturedSamples(first);
  ASSERT_EQ(samples.size(), 2u * 25 * 441);
  // The sample's level 8192 and the segment's 4096 are both heard.
  EXPECT_NEAR(MeanLevel(samples), 8192.0 + 4096.0, 400.0);
  EXPECT_EQ(CaptureRun(folder, bank, "Boom", 25), first) << "a second run writes the same bytes";
}

#ifdef DEMO_RUN_FOLDER
// The game's music of the data set the build made: "audio\music1.aud" of
// the run folder (the current folder and default storage, as for the game)
// and its music folder load on the loopback output, "seg start" starts on
// its own and is heard, the same on a second run.
TEST(SoundCapture, TheDataSetsGameMusicStartsAndIsHeardTheSameOnEveryRun) {
  TempFolder folder;
  MainWindowScope window;
  demotest::RunFolderScope runFolder;
  ZuvLogCapture log;
  const std::string first = CaptureRun(folder, "audio\\music1.aud", nullptr, 25);
  const std::vector<int16_t> samples = CapturedSamples(first);
  ASSERT_EQ(samples.size(), 2u * 25 * 441);
  EXPECT_GT(MeanLevel(samples), 500.0) << "not silent";
  EXPECT_EQ(CaptureRun(folder, "audio\\music1.aud", nullptr, 25), first) << "a second run writes the same bytes";
  EXPECT_EQ(log.Text().find("***"), std::string::npos) << log.Text();
}
#endif

// The rules FakeAudioManager keeps, run once against the real manager and
// once against the stand-in made under the same class id.
void CheckAudioManagerRules(const std::string& bank, const std::string& bankInCapitals) {
  ZuvPtr<IZAudioManager> manager = NewAudioManager();
  ASSERT_TRUE(manager);
  EXPECT_TRUE(FAILED(manager->LoadSoundBank(bank.c_str(), nullptr))) << "not started yet";
  EXPECT_EQ(manager->PlaySoundByName("Boom"), nullptr);
  ASSERT_EQ(manager->Initialize(), S_OK);
  EXPECT_TRUE(FAILED(manager->Initialize())) << "a second start";
  for (auto [given, kept] : {std::pair{1.5f, 1.0f}, std::pair{-0.5f, 0.0f}, std::pair{0.4f, 0.4f}}) {
    float volume = given;
    EXPECT_EQ(manager->SetVolume(kAudioVolumeMusic, &volume), S_OK);
    EXPECT_EQ(volume, kept) << "clamped in place";
  }
  float full = 1.0f;
  manager->SetVolume(kAudioVolumeMusic, &full);
  EXPECT_EQ(manager->LoadSoundBank(bank.c_str(), nullptr), S_OK);
  EXPECT_EQ(manager->LoadSoundBank(bank.c_str(), nullptr), S_OK) << "loaded already";
  EXPECT_EQ(manager->PlaySoundByName("Nothing"), nullptr);

  ZSoundInstance* raw = manager->PlaySoundByName("Boom");
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->GetRefCount(), 0) << "the caller takes the first reference";
  ZuvPtr<ZSoundInstance> boom(raw);
  int32_t base = 0;
  EXPECT_EQ(boom->GetIntProperty(kSoundPropertyBaseFrequency, &base), S_OK);
  EXPECT_EQ(base, 22050);
  ZuvPtr<ZSoundInstance> music(manager->PlaySoundByName("seg start"));
  ASSERT_TRUE(music);
  int32_t primary = 0;
  EXPECT_EQ(music->GetIntProperty(kSoundPropertyPrimarySegment, &primary), S_OK);
  EXPECT_EQ(primary, 1);
  EXPECT_EQ(manager->Update(20), S_OK);
  EXPECT_TRUE(boom->IsPlaying());

  EXPECT_EQ(manager->UnloadSoundBank(bankInCapitals.c_str()), S_OK) << "names compared ignoring case";
  EXPECT_FALSE(boom->IsPlaying()) << "the sounds of an unloaded bank stop";
  EXPECT_TRUE(FAILED(manager->UnloadSoundBank(bank.c_str())));
  EXPECT_EQ(manager->Shutdown(), S_OK);
}

TEST(AudioManagerStandIn, KeepsTheRulesOfTheRealManager) {
  TempFolder folder;
  MainWindowScope window;
  const std::string bank = WriteBank(folder);
  ASSERT_FALSE(HasFatalFailure());
  std::string capitals = bank;
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  {
    SCOPED_TRACE("the real manager");
    SoundCapture capture;  // the loopback output, so that no device is needed
    ASSERT_TRUE(capture.Open(folder.PathOf("rules.wav").c_str()));
    CheckAudioManagerRules(bank, capitals);
  }
  {
    SCOPED_TRACE("the stand-in");
    ScopedFakeAudioManager fake;
    fake.DefineBank(bank, {{"Boom", 1000, false, 22050}, {"seg start", 2000, true, 22050}});
    CheckAudioManagerRules(bank, capitals);
  }
}

}  // namespace

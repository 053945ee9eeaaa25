// The audio resource manager over the stand-in audio manager made under
// the real manager's class id: handles, pan and pitch arithmetic, finished
// sounds dropped one a frame, fades, volumes with their game values, banks
// with their log lines, release, and the silent manager after /NOSOUND or
// a failed start. The contract test runs one script of calls against the
// manager and against the recording double of the game's tests.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FakeAudioManager.h"
#include "FakeAudioResources.h"
#include "ScopedGameApp.h"
#include "ZuvLogCapture.h"
#include "app/AudioResourceManager.h"
#include "tasks/GameDataStore.h"
#include "win/dsound_output.h"
#include "win/objbase.h"

namespace {

// The two bank paths; the contract test also unloads the effects bank under an upper-case
// spelling.
constexpr char kEffects[] = "audio\\fx.aud";
constexpr char kMusic[] = "audio\\music.aud";

// The banks of both the stand-in and the double: effects of 300 and 2000
// ms, two music segments.
struct SoundRow {
  const char* bank;
  FakeSound sound;
};
const std::vector<SoundRow>& Sounds() {
  static const std::vector<SoundRow> rows = {
      {kEffects, {"Boom", 300, false}},
      {kEffects, {"Hiss", 2000, false}},
      {kMusic, {"seg start", 5000, true}},
      {kMusic, {"seg low", 5000, true}},
  };
  return rows;
}

void DefineBanks(ScopedFakeAudioManager& fake) {
  for (const char* bank : {kEffects, kMusic}) {
    std::vector<FakeSound> sounds;
    for (const SoundRow& row : Sounds())
      if (std::strcmp(row.bank, bank) == 0) sounds.push_back(row.sound);
    fake.DefineBank(bank, sounds);
  }
}

// The double is told each bank's names plus each sound's length and music flag separately, and
// "Nothing" is declared as held by no bank.
void DefineBanks(FakeAudioResources& audio) {
  for (const char* bank : {kEffects, kMusic}) {
    std::vector<std::string> names;
    for (const SoundRow& row : Sounds()) {
      if (std::strcmp(row.bank, bank) != 0) continue;
      names.push_back(row.sound.name);
      audio.SetSoundLength(row.sound.name, row.sound.lengthMs);
      if (row.sound.music) audio.SetMusicSound(row.sound.name);
    }
    audio.DefineBank(bank, names);
  }
  // No loaded bank holds it.
  audio.SetMissingSound("Nothing");
}

// The store with the two sound settings at their defaults, as the running
// game's for the scope.
struct SoundSettings {
  // The global store pointer is saved and replaced by this object's store with music level 5 and
  // effects volume 1; the destructor puts the saved pointer back, so a SoundSettings must not
  // outlive its scope's expectations.
  SoundSettings() : previous(g_GameDataStore) {
    const int32_t level = 5;
    const float volume = 1.0f;
    store.SetValue(GameDataStore::kKindInt, AudioResourceManager::kGameValueMusicLevel, true, &level);
    store.SetValue(GameDataStore::kKindFloat, AudioResourceManager::kGameValueSfxVolume, true, &volume);
    g_GameDataStore = &store;
  }
  ~SoundSettings() { g_GameDataStore = previous; }
  // -1 is what the result keeps if the store writes nothing.
  int MusicLevel() {
    int value = -1;
    store.GetInt(AudioResourceManager::kGameValueMusicLevel, &value);
    return value;
  }
  float SfxVolume() {
    float value = -1.0f;
    store.GetFloat(AudioResourceManager::kGameValueSfxVolume, &value);
    return value;
  }
  GameDataStore store;
  GameDataStore* previous;
};

class AudioResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { DefineBanks(fake); }

  // The manager started over the stand-in, with both banks loaded.
  FakeAudioManager* Start() {
    arm.Init();
    EXPECT_TRUE(arm.HasSoundManager());
    EXPECT_TRUE(arm.LoadBank(kEffects));
    EXPECT_TRUE(arm.LoadBank(kMusic));
    return FakeAudioManager::GetLast();
  }
  // The stand-in's instance behind the i-th sound still listed.
  FakeSoundInstance* Instance(size_t i) {
    FakeAudioManager* manager = FakeAudioManager::GetLast();
    return manager && i < manager->Instances().size() ? manager->Instances()[i] : nullptr;
  }

  ScopedFakeAudioManager fake;
  SoundSettings settings;
  AudioResourceManager arm;
};

// The rows fit a scale where ±320 reaches ±0.3 and anything further is held at ±0.3: 160 gives
// 0.15, 80 gives 0.075, 400 gives 0.3, compared exactly as floats.
TEST(PanFromScreenX, MapsTheScreenToAThirdOfTheRangeInSinglePrecision) {
  const struct {
    float x;
    float pan;
  } rows[] = {{160.0f, 0.15f}, {400.0f, 0.3f}, {-1000.0f, -0.3f}, {0.0f, 0.0f}, {-320.0f, -0.3f}, {80.0f, 0.075f}};
  for (const auto& row : rows) EXPECT_EQ(PanFromScreenX(row.x), row.pan) << "x " << row.x;
}

// Each 12 semitones doubles or halves; -12 from 22050 lands just under 11025 and truncates to
// 11024, 44100 down 12 gives 22049, and a huge shift is held at the largest int.
TEST(PitchedFrequency, UsesTheSinglePrecisionCentAndTruncates) {
  const struct {
    int base;
    int semitones;
    int frequency;
  } rows[] = {{22050, 12, 44100}, {22050, -12, 11024}, {22050, 0, 22050}, {44100, -12, 22049},
              {22050, 7, 33037}, {22050, 100000, 2147483647}};
  for (const auto& row : rows)
    EXPECT_EQ(PitchedFrequency(row.base, row.semitones), row.frequency) << row.base << " " << row.semitones;
}

// Start initialises once, sets both volume channels to 1, then loads both banks; the calls on 18
// follow the music level and those on 19 the effects volume, as the volume test shows.
TEST_F(AudioResourceManagerTest, StartsTheLibraryByClassIdAtFullVolume) {
  FakeAudioManager* manager = Start();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Calls(),
            (std::vector<std::string>{"Initialize", "SetVolume 19 1", "SetVolume 18 1",
                                      "LoadSoundBank audio\\fx.aud -> 0", "LoadSoundBank audio\\music.aud -> 0"}));
  arm.Init();
  EXPECT_EQ(manager->CallsOf("Initialize").size(), 1u) << "a running manager is kept";
  arm.Release();
  EXPECT_FALSE(arm.HasSoundManager());
  EXPECT_EQ(FakeAudioManager::GetLast(), nullptr) << "the last reference went";
}

// Handle 0 means failure; stopping handle 1 does not make its number free again.
TEST_F(AudioResourceManagerTest, HandlesCountFromOneAndAreNeverReused) {
  Start();
  EXPECT_EQ(arm.PlaySound("Nothing"), 0) << "no loaded bank holds it";
  EXPECT_EQ(arm.PlaySound("Boom"), 1);
  EXPECT_EQ(arm.PlaySound("Hiss"), 2);
  arm.StopSound(1);
  // A null name fails without using up a handle: the next play gets 3.
  EXPECT_EQ(arm.PlaySound(nullptr), 0);
  EXPECT_EQ(arm.PlaySound("Boom"), 3);
  EXPECT_EQ(arm.GetPlayingCount(), 2u);
  EXPECT_EQ(FakeAudioManager::GetLast()->Instances().size(), 2u) << "the stopped sound's instance was let go";
}

TEST_F(AudioResourceManagerTest, APositionPansTheSoundUnlessPanningIsOff) {
  Start();
  ZVector3 right(160.0f, 50.0f, 0.0f);
  const int panned = arm.PlaySound("Boom", &right);
  EXPECT_EQ(Instance(0)->GetPan(), 0.15f);
  arm.SetSoundPan(panned, ZVector3(-1000.0f, 0.0f, 0.0f));
  EXPECT_EQ(Instance(0)->GetPan(), -0.3f);
  // With panning off a new sound is played centred even when given a position.
  arm.SetPanEnabled(false);
  arm.PlaySound("Boom", &right);
  EXPECT_EQ(Instance(1)->GetPan(), 0.0f);
}

// Hiss reports 22050 as its base frequency, and pitch is applied from that base rather than
// stacked, so 12 then -12 gives 11024, not 22050.
TEST_F(AudioResourceManagerTest, PitchAndFrequencyGoThroughTheInstance) {
  Start();
  const int h = arm.PlaySound("Hiss");
  int frequency = 0;
  ASSERT_TRUE(arm.GetSoundBaseFrequency(h, &frequency));
  EXPECT_EQ(frequency, 22050);
  for (const auto& [semitones, expected] : std::vector<std::pair<int, int>>{{12, 44100}, {-12, 11024}, {0, 22050}}) {
    arm.SetSoundPitch(h, semitones);
    EXPECT_EQ(Instance(0)->GetFrequency(), expected) << semitones;
  }
  arm.SetSoundFrequency(h, 30000);
  ASSERT_TRUE(arm.GetSoundFrequency(h, &frequency));
  EXPECT_EQ(frequency, 30000);
  // A music segment has no frequency: the getters fail and leave the output.
  const int music = arm.PlaySound("seg start");
  frequency = 7;
  EXPECT_FALSE(arm.GetSoundFrequency(music, &frequency));
  EXPECT_FALSE(arm.GetSoundBaseFrequency(music, &frequency));
  arm.SetSoundPitch(music, 12);
  EXPECT_EQ(frequency, 7);
  // Groove level and tempo go to the music segment's instance, the second one listed.
  arm.SetGrooveLevel(music, 3);
  arm.SetMusicTempo(music, 0.95f);
  EXPECT_EQ(Instance(1)->GetGrooveLevel(), 3);
  EXPECT_EQ(Instance(1)->GetTempo(), 0.95f);
}

// Update drops at most one finished sound per call: after 6000 ms all four are past their lengths
// (at most 5000), yet the count falls 4, 3, 2, 1 over three updates.
TEST_F(AudioResourceManagerTest, FinishedSoundsAreDroppedOneAFrameAndTheCurrentMusicStays) {
  Start();
  arm.PlaySound("Boom");
  arm.PlaySound("Boom");
  arm.PlaySound("Hiss");
  const int music = arm.PlaySound("seg start");
  ASSERT_EQ(arm.GetPlayingCount(), 4u);
  arm.Update(6000);  // every sound has ended
  EXPECT_EQ(arm.GetPlayingCount(), 3u);
  arm.Update(10);
  EXPECT_EQ(arm.GetPlayingCount(), 2u);
  arm.Update(10);
  EXPECT_EQ(arm.GetPlayingCount(), 1u);
  for (int i = 0; i < 3; ++i) arm.Update(10);
  EXPECT_EQ(arm.GetPlayingCount(), 1u) << "the primary segment is kept although it has ended";
  EXPECT_FALSE(arm.IsSoundPlaying(music));
  EXPECT_FALSE(arm.IsCurrentMusicSegment(music)) << "only while it plays";
  // Playing seg low makes it the current segment, so the ended seg start is dropped on the next
  // update and seg low is the one left.
  arm.PlaySound("seg low");
  arm.Update(10);
  EXPECT_EQ(arm.GetPlayingCount(), 1u) << "once replaced it is dropped";
}

// The fade runs linearly from 0.8 to 0 over 1000 ms: at 500 ms it reads 0.4, at 900 ms the sound
// still plays, and at 1000 ms it is stopped and its fade removed.
TEST_F(AudioResourceManagerTest, AFadeLowersTheVolumeLinearlyAndStopsTheSound) {
  Start();
  const int h = arm.PlaySound("Hiss");
  arm.SetSoundVolume(h, 0.8f);
  arm.FadeOutSound(h, 1000);
  EXPECT_EQ(arm.GetFadeCount(), 1u);
  for (int i = 0; i < 5; ++i) arm.Update(100);
  EXPECT_FLOAT_EQ(arm.GetSoundVolume(h), 0.4f);
  for (int i = 0; i < 4; ++i) arm.Update(100);
  EXPECT_TRUE(arm.IsSoundPlaying(h));
  arm.Update(100);
  EXPECT_FALSE(arm.IsSoundPlaying(h)) << "the remaining time reached 0";
  EXPECT_EQ(Instance(0), nullptr) << "stopped and let go";
  EXPECT_EQ(arm.GetFadeCount(), 0u);

  // A fade of no time stops its sound at the next update.
  const int quick = arm.PlaySound("Hiss");
  arm.FadeOutSound(quick, 0);
  arm.Update(0);
  EXPECT_FALSE(arm.IsSoundPlaying(quick));
  // A fade on a sound that ends by itself just goes.
  const int boom = arm.PlaySound("Boom");
  // Boom lasts 300 ms, so after 400 ms it has ended on its own and its 5000 ms fade is removed
  // with it.
  arm.FadeOutSound(boom, 5000);
  arm.FadeOutSound(99, 100);
  EXPECT_EQ(arm.GetFadeCount(), 1u) << "unknown handles start no fade";
  arm.Update(400);
  EXPECT_EQ(arm.GetFadeCount(), 0u);
}

TEST_F(AudioResourceManagerTest, VolumeLevelsReachTheLibraryAndTheGameValues) {
  FakeAudioManager* manager = Start();
  arm.SetMusicVolumeLevel(3);
  EXPECT_EQ(settings.MusicLevel(), 3);
  EXPECT_FLOAT_EQ(arm.GetMusicVolume(), 0.6f);
  arm.DuckMusic();
  arm.DuckMusic();
  arm.SetSfxVolumeLevel(2);
  EXPECT_FLOAT_EQ(settings.SfxVolume(), 0.4f);
  arm.SetSfxVolume(0.7f);
  EXPECT_FLOAT_EQ(settings.SfxVolume(), 0.7f);
  arm.SetSfxVolumeLevel(9);
  EXPECT_FLOAT_EQ(settings.SfxVolume(), 1.0f) << "the library clamps the volume in place";
  EXPECT_EQ(manager->CallsOf("SetVolume"),
            (std::vector<std::string>{"SetVolume 19 1", "SetVolume 18 1", "SetVolume 18 0.6", "SetVolume 18 0.3",
                                      "SetVolume 18 0.3", "SetVolume 19 0.4", "SetVolume 19 0.7", "SetVolume 19 1"}))
      << "ducking twice halves once";
}

TEST_F(AudioResourceManagerTest, BanksPauseAndMusicAreForwardedWithTheirLogLines) {
  FakeAudioManager* manager = Start();
  ZuvLogCapture log;
  EXPECT_FALSE(arm.LoadBank("audio\\none.aud"));
  EXPECT_TRUE(arm.UnloadBank("AUDIO\\FX.AUD"));
  EXPECT_FALSE(arm.UnloadBank(kEffects));
  const std::string text = log.Text();
  EXPECT_NE(text.find("ARM unloading SFX bank: AUDIO\\FX.AUD\n"), std::string::npos);
  EXPECT_NE(text.find("ARM couldn't find bank to unload\n"), std::string::npos);
  arm.PauseAllSounds();
  arm.ResumeAllSounds();
  EXPECT_EQ(arm.StopMusic(1), 0);
  // Unloading all banks first sends PauseSamples, then UnloadAllSoundBanks.
  arm.UnloadAllBanks();
  EXPECT_NE(log.Text().find("ARM - unloading all banks\n"), std::string::npos);
  EXPECT_EQ(manager->Calls(),
            (std::vector<std::string>{"Initialize", "SetVolume 19 1", "SetVolume 18 1",
                                      "LoadSoundBank audio\\fx.aud -> 0", "LoadSoundBank audio\\music.aud -> 0",
                                      "LoadSoundBank audio\\none.aud -> -2147467259",
                                      "UnloadSoundBank AUDIO\\FX.AUD -> 0",
                                      "UnloadSoundBank audio\\fx.aud -> -2147467259", "PauseAll", "ResumeAll",
                                      "StopMusic 1", "PauseSamples", "UnloadAllSoundBanks"}));
}

// Release stops each playing sound once, music included, and afterwards nothing plays because
// there is no manager.
TEST_F(AudioResourceManagerTest, ReleaseStopsEverySoundAndShutsTheLibraryDown) {
  Start();
  arm.PlaySound("Boom");
  arm.PlaySound("seg start");
  FakeSoundInstance* boom = Instance(0);
  // The extra reference keeps the instance readable after the manager lets it go; it is dropped
  // again below.
  boom->AddRef();  // kept to look at after the release
  arm.Release();
  EXPECT_EQ(boom->GetStopCount(), 1);
  EXPECT_EQ(arm.GetPlayingCount(), 0u);
  EXPECT_EQ(FakeAudioManager::GetLast(), nullptr);
  boom->Release();
  EXPECT_EQ(arm.PlaySound("Boom"), 0);
}

// Without a sound manager everything is a harmless no-op: after /NOSOUND
// (nothing is made) and after a failed start (logged, let go).
TEST_F(AudioResourceManagerTest, WithoutASoundManagerEveryOperationDoesNothing) {
  for (bool failedStart : {false, true}) {
    SCOPED_TRACE(failedStart ? "failed start" : "/NOSOUND");
    ZuvLogCapture log;
    AudioResourceManager silent;
    {
      // The game app exists only while Init runs; the checks after it need no app.
      ScopedGameApp game;
      game.app.m_NoSound = failedStart ? 0 : 1;
      fake.SetInitializeResult(failedStart ? E_FAIL : 0);
      silent.Init();
    }
    EXPECT_FALSE(silent.HasSoundManager());
    EXPECT_EQ(FakeAudioManager::GetLast(), nullptr);
    EXPECT_EQ(log.Text().find("Error init of audio manager\n") != std::string::npos, failedStart);
    EXPECT_EQ(silent.PlaySound("Boom"), 0);
    EXPECT_FALSE(silent.LoadBank(kEffects));
    EXPECT_FALSE(silent.UnloadBank(kEffects));
    EXPECT_EQ(silent.StopMusic(1), 0);
    EXPECT_FALSE(silent.IsSoundPlaying(1));
    EXPECT_FALSE(silent.IsCurrentMusicSegment(1));
    EXPECT_EQ(silent.GetSoundVolume(1), 0.0f);
    int frequency = 5;
    EXPECT_FALSE(silent.GetSoundFrequency(1, &frequency));
    EXPECT_EQ(frequency, 5);
    silent.FadeOutSound(1, 100);
    silent.DuckMusic();
    silent.PauseAllSounds();
    silent.ResumeAllSounds();
    silent.UnloadAllBanks();
    silent.Update(40);
    silent.SetMusicVolumeLevel(2);
    // A level set with no manager is still written to the game values.
    EXPECT_EQ(settings.MusicLevel(), 2) << "the setting is still kept";
    EXPECT_EQ(silent.GetFadeCount(), 0u);
    // The Initialize result is reset so the next pass and later tests start normally.
    fake.SetInitializeResult(0);
  }
}

// A start that failed because the platform's DirectSound found no device
// to open says so in one line on standard error and in the log; a start
// that failed otherwise (the device opened) claims no missing device.
TEST_F(AudioResourceManagerTest, AStartWithoutASoundDeviceSaysSoInOneLine) {
  const std::string line = "GrubsHavoc: no sound device could be opened; the game plays without sound.\n";
  for (bool deviceMissing : {true, false}) {
    SCOPED_TRACE(deviceMissing ? "no device" : "a device opened");
    // The platform's DirectSound as the sound library starts it.
    CoInitialize(nullptr);
    if (deviceMissing) {
      ZwinSetAudioOutput(ZwinAudioOutput::System, "no such output device");
    } else {
      ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
    }
    IDirectSound* directSound = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                               reinterpret_cast<void**>(&directSound)),
              S_OK);
    EXPECT_EQ(directSound->Initialize(nullptr), deviceMissing ? DSERR_NODRIVER : DS_OK);
    directSound->Release();
    // The default output is restored before the manager is started.
    ZwinSetAudioOutput(ZwinAudioOutput::System);
    CoUninitialize();

    ZuvLogCapture log;
    AudioResourceManager failed;
    // Initialize fails in both passes; only whether a device could open decides if the line goes
    // to standard error and the log.
    fake.SetInitializeResult(E_FAIL);
    ::testing::internal::CaptureStderr();
    {
      ScopedGameApp game;
      failed.Init();
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    fake.SetInitializeResult(0);
    EXPECT_FALSE(failed.HasSoundManager());
    EXPECT_EQ(errors, deviceMissing ? line : "");
    EXPECT_EQ(log.Text().find(line) != std::string::npos, deviceMissing) << log.Text();
  }
}

// --- The contract: the manager and the double answer one script alike ---

// The script's answers, one line each.
std::vector<std::string> RunContract(IAudioResources& audio, const std::function<void(int)>& frame,
                                     SoundSettings& settings) {
  std::vector<std::string> out;
  // Answers print through std::to_string, so bools read 1 or 0 and floats carry six decimals, as
  // in "volume 0.800000".
  auto say = [&out](const std::string& what, auto answer) { out.push_back(what + " " + std::to_string(answer)); };
  say("has sound manager", audio.HasSoundManager());
  say("play before its bank", audio.PlaySound("Boom"));
  say("load missing bank", audio.LoadBank("audio\\missing.aud"));
  say("load effects", audio.LoadBank(kEffects));
  // Loading a bank that is already loaded still succeeds.
  say("load effects again", audio.LoadBank(kEffects));
  // The name sits in a writable buffer that is overwritten after the call, so an implementation
  // must keep its own copy of the name.
  char name[] = "Boom";
  const ZVector3 position(160.0f, 0.0f, 0.0f);
  say("play Boom", audio.PlaySound(name, &position));
  std::strcpy(name, "Hiss");
  say("play nothing", audio.PlaySound("Nothing"));
  say("play Hiss", audio.PlaySound("Hiss"));
  // Boom received handle 1 and Hiss handle 2; the failed "Nothing" used none.
  say("Boom plays", audio.IsSoundPlaying(1));
  int frequency = -1;
  say("base frequency found", audio.GetSoundBaseFrequency(2, &frequency));
  say("base frequency", frequency);
  for (int semitones : {12, -12, 0}) {
    audio.SetSoundPitch(2, semitones);
    audio.GetSoundFrequency(2, &frequency);
    say("pitched " + std::to_string(semitones), frequency);
  }
  // A failing getter must leave the output at 7; handle 99 is unknown and handle 0 is never valid.
  frequency = 7;
  say("frequency of unknown", audio.GetSoundFrequency(99, &frequency));
  say("output left", frequency);
  say("frequency of 0", audio.GetSoundFrequency(0, &frequency));
  say("volume of unknown", audio.GetSoundVolume(99));
  audio.SetSoundVolume(2, 0.8f);
  say("volume", audio.GetSoundVolume(2));
  // A 1000 ms fade from 0.8: after 500 ms Hiss reads 0.4 and the 300 ms Boom has ended; after
  // another 500 ms Hiss is stopped.
  audio.FadeOutSound(2, 1000);
  frame(500);
  say("faded half way", audio.GetSoundVolume(2));
  say("Boom ended", audio.IsSoundPlaying(1));
  say("Hiss fading", audio.IsSoundPlaying(2));
  frame(500);
  say("Hiss faded out", audio.IsSoundPlaying(2));
  // Handle 3 follows; stopping it twice and stopping handle 0 must do nothing harmful.
  say("next handle", audio.PlaySound("Boom"));
  audio.StopSound(3);
  audio.StopSound(3);
  audio.StopSound(0);
  say("stopped", audio.IsSoundPlaying(3));
  say("load music", audio.LoadBank(kMusic));
  // Handles 4 and 5; starting seg low stops seg start and makes seg low the current segment, and
  // an effect handle is never a segment.
  say("play seg start", audio.PlaySound("seg start"));
  say("seg start current", audio.IsCurrentMusicSegment(4));
  say("play seg low", audio.PlaySound("seg low"));
  say("seg start replaced", audio.IsSoundPlaying(4));
  say("seg start current after", audio.IsCurrentMusicSegment(4));
  say("seg low current", audio.IsCurrentMusicSegment(5));
  say("an effect is no segment", audio.IsCurrentMusicSegment(3));
  // StopMusic answers 0 and seg low no longer plays afterwards.
  say("stop music", audio.StopMusic(1));
  say("seg low stopped", audio.IsSoundPlaying(5));
  say("unload any case", audio.UnloadBank("AUDIO\\FX.AUD"));
  say("unload again", audio.UnloadBank(kEffects));
  say("play unloaded", audio.PlaySound("Boom"));
  // Level 3 and level 2 reach the store as 3 and 0.4.
  audio.SetMusicVolumeLevel(3);
  audio.SetSfxVolumeLevel(2);
  say("music level kept", settings.MusicLevel());
  say("effect volume kept", settings.SfxVolume());
  audio.UnloadAllBanks();
  // With every bank unloaded even a music segment cannot be played.
  say("play after unloading all", audio.PlaySound("seg start"));
  return out;
}

TEST_F(AudioResourceManagerTest, TheManagerAndTheDoubleAnswerTheContractAlike) {
  arm.Init();
  // The manager runs the script with Update as its frame step and the double with Advance, each
  // writing to its own store; both answer lists must match each other and the written list.
  const std::vector<std::string> real = RunContract(arm, [this](int ms) { arm.Update(ms); }, settings);
  FakeAudioResources audio;
  DefineBanks(audio);
  SoundSettings doubleSettings;
  const std::vector<std::string> fromDouble =
      RunContract(audio, [&audio](int ms) { audio.Advance(ms); }, doubleSettings);
  EXPECT_EQ(real, fromDouble);
  const std::vector<std::string> expected = {
      "has sound manager 1",  "play before its bank 0", "load missing bank 0",
      "load effects 1",       "load effects again 1",   "play Boom 1",
      "play nothing 0",       "play Hiss 2",            "Boom plays 1",
      "base frequency found 1", "base frequency 22050", "pitched 12 44100",
      "pitched -12 11024",    "pitched 0 22050",        "frequency of unknown 0",
      "output left 7",        "frequency of 0 0",       "volume of unknown 0.000000",
      "volume 0.800000",      "faded half way 0.400000", "Boom ended 0",
      "Hiss fading 1",        "Hiss faded out 0",       "next handle 3",
      "stopped 0",            "load music 1",           "play seg start 4",
      "seg start current 1",  "play seg low 5",         "seg start replaced 0",
      "seg start current after 0", "seg low current 1", "an effect is no segment 0",
      "stop music 0",         "seg low stopped 0",      "unload any case 1",
      "unload again 0",       "play unloaded 0",        "music level kept 3",
      "effect volume kept 0.400000", "play after unloading all 0"};
  EXPECT_EQ(real, expected);
  // The double keeps copies of what it is given.
  ASSERT_GE(audio.Plays().size(), 2u);
  EXPECT_EQ(audio.Plays()[1].name, "Boom");
  EXPECT_EQ(audio.Plays()[1].position.x, 160.0f);
}

// The double with no sound manager must give the same refusals as a manager that never ran Init.
TEST(AudioResourceDouble, WithoutASoundManagerItAnswersAsTheSilentManager) {
  SoundSettings settings;
  FakeAudioResources audio;
  DefineBanks(audio);
  audio.SetNoSoundManager(true);
  AudioResourceManager silent;  // never started
  for (IAudioResources* each : {static_cast<IAudioResources*>(&audio), static_cast<IAudioResources*>(&silent)}) {
    EXPECT_FALSE(each->HasSoundManager());
    EXPECT_FALSE(each->LoadBank(kEffects));
    EXPECT_EQ(each->PlaySound("Hiss"), 0);
    EXPECT_EQ(each->StopMusic(0), 0);
    EXPECT_FALSE(each->UnloadBank(kEffects));
  }
}

}  // namespace

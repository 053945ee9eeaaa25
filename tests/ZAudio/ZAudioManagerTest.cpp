// The audio manager: creation by class id, initialisation with its
// configuration and properties, volumes, banks loaded and unloaded by name,
// the random choice among same-named entries, music through the banks, and
// shutdown; against the DirectSound and DirectMusic doubles.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "AudioTestSupport.h"
#include "IZAudioManager.h"
#include "ZAudioManager.h"
#include "ZCdaData.h"
#include "ZConfigDb.h"
#include "ZDirectMusicDescriptor.h"
#include "ZDirectMusicDevice.h"
#include "ZInternalSampleData.h"
#include "ZSampleSoundInstance.h"
#include "ZSamplePlayerDS2D.h"
#include "ZSamplePlayerDS3D.h"
#include "ZSoundBank.h"
#include "ZStreamedSampleDescriptor.h"
#include "ZuvConfig.h"
#include "win/dmusic_doubles.h"
#include "win/kernel.h"

using namespace audiotest;

namespace {

// Builds an in-memory sample entry, so banks in these tests need no WAV file on disk: 200 frames
// of the constant level give 400 bytes of 16-bit PCM, tagged with 22050 Hz.
ZuvPtr<ZSampleData> NamedSample(const char* name, int32_t priority = 20, bool looping = false) {
  ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
  sample->SetName(name);
  sample->SetPriority(priority);
  sample->SetLooping(looping);
  sample->SetFrequency(22050);
  ZuvPtr<ZInternalSampleData> data = Make<ZInternalSampleData>();
  const std::string pcm = Samples(Level(200));
  data->SetData(static_cast<uint32_t>(pcm.size()), pcm.data());
  sample->SetSampleData(data);
  return sample;
}

// Each test gets a fresh manager made by class id, over the DirectSound double and a DirectMusic
// double that writes into the same call log, so calls from both can be counted and ordered
// together.
class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Initialize writes its defaults back to the config store, so the two settings are removed
    // before and after each test to keep one test's values from reaching the next.
    ForgetSettings();
    // The music double is filled before the manager is made; the motif list is keyed by style
    // file, putting "Fanfare" under harbour.sty, and these names are what the music tests below
    // expect to find in a loaded bank.
    music.segments = {{"Theme", "theme.sgt"}, {"Chase", "chase.sgt"}};
    music.styles = {{"Harbour", "harbour.sty"}};
    music.motifs = {{"harbour.sty", {"Fanfare"}}};
    manager = NewManager();
  }
  void TearDown() override {
    // The manager is released explicitly here; after TearDown the members are destroyed in reverse
    // declaration order, so the folder and both doubles outlive it.
    manager.Release();
    ForgetSettings();
  }
  static void ForgetSettings() {
    ZConfigDb::GetStore()->Remove("sound.mastervolume");
    ZConfigDb::GetStore()->Remove("sound.cda_enable");
  }
  static ZuvPtr<IZAudioManager> NewManager() { return NewAudioManager(); }
  ZAudioManager* Impl() const { return static_cast<ZAudioManager*>(manager.Get()); }
  // FindDevice(1) is how these tests reach the sample player; the static cast relies on the
  // default setup choosing the 2D player.
  ZSamplePlayerDS2D* Player() const {
    ZSoundDevice* device = Impl()->FindDevice(1);
    return device ? static_cast<ZSamplePlayerDS2D*>(device) : nullptr;
  }
  // Writes the bank into the folder; returns its file name.
  std::string SaveBank(const std::string& file, std::initializer_list<ZSoundDescriptor*> entries) {
    // The stored name is written but never seen by the tests below, because loading replaces it
    // with the path the bank was loaded under; the value returned is the full path inside the
    // temporary folder.
    ZuvPtr<ZSoundBank> bank = Make<ZSoundBank>();
    bank->SetName("stored name");
    for (ZSoundDescriptor* entry : entries) bank->AddEntry(entry);
    const std::string path = folder.PathOf(file);
    EXPECT_EQ(ZSoundBank::Save(bank, path.c_str(), nullptr), S_OK);
    return path;
  }

  // Declaration order matters: the main window is set before any double exists, and the music
  // double takes the sound double's shared log, so sound must be declared above music.
  MainWindowScope window;
  ZwinDirectSoundDouble sound;
  ZwinDirectMusicDouble music{sound.SharedLog()};
  TempFolder folder;
  ZuvPtr<IZAudioManager> manager;
};

// Before Initialize each call fails or gives null; after it, the defaults are written back as the
// strings "1.000000" and "0", the player comes first and the music device second, and the music is
// set up once on the player's DirectSound object.
TEST_F(AudioManagerTest, InitializeCreatesThePlayerAndTheMusicDevice) {
  EXPECT_STREQ(manager->GetClass()->GetClassName(), "ZAudioManager");
  EXPECT_EQ(manager->Update(16), E_FAIL) << "nothing before Initialize";
  EXPECT_EQ(manager->PlaySoundByName("Boom"), nullptr);
  EXPECT_EQ(manager->PlaySound("Boom", nullptr), E_FAIL);
  EXPECT_EQ(manager->LoadSoundBank("x.aud", nullptr), E_FAIL);

  ASSERT_EQ(manager->Initialize(), S_OK);
  EXPECT_EQ(ZuvGetConfigVar("sound.mastervolume"), ZString("1.000000")) << "defaults are written back";
  EXPECT_EQ(ZuvGetConfigVar("sound.cda_enable"), ZString("0"));
  EXPECT_EQ(manager->GetMasterVolume(), 1.0f);
  EXPECT_FALSE(Impl()->IsCdAudioEnabled());
  ASSERT_EQ(Impl()->GetDeviceCount(), 2);
  EXPECT_EQ(Impl()->GetDevice(0)->GetClass(), &ZSamplePlayerDS2D::c_class);
  EXPECT_EQ(Impl()->GetDevice(1)->GetClass(), &ZDirectMusicDevice::c_class);
  EXPECT_EQ(sound.Log().Count("performance1.InitAudio(shared,window,1,64,0x3F)"), 1u)
      << "the music shares the player's DirectSound object";
  EXPECT_EQ(manager->GetListener()->GetClass(), &ZListener::c_class) << "the 2D player's listener is its own";
  EXPECT_EQ(manager->Update(16), S_OK);

  ZuvLogCapture log;
  // A second Initialize is refused and logged rather than building the devices again.
  EXPECT_EQ(manager->Initialize(), E_FAIL);
  EXPECT_TRUE(Logged(log, "Error attempt to initialise already initialised Audio Manager"));
}

// Settings already present are read, not replaced: "true" enables CD audio, and 0.25 keeps its own
// spelling instead of being rewritten with six decimals.
TEST_F(AudioManagerTest, SettingsThatExistAreRead) {
  ZuvSetConfigVar("sound.mastervolume", ZString("0.25"));
  ZuvSetConfigVar("sound.cda_enable", ZString("true"));
  ASSERT_EQ(manager->Initialize(), S_OK);
  EXPECT_EQ(manager->GetMasterVolume(), 0.25f);
  EXPECT_TRUE(Impl()->IsCdAudioEnabled());
  EXPECT_EQ(ZuvGetConfigVar("sound.mastervolume"), ZString("0.25"));
  EXPECT_EQ(manager->SetMasterVolume(0.75f), S_OK);
  EXPECT_EQ(manager->GetMasterVolume(), 0.75f);
}

TEST_F(AudioManagerTest, PropertiesChooseTheDevices) {
  // Each row is a property id, a value and the expected result; 1 is a result distinct from S_OK,
  // expected for id 20 with 5, the unknown id 99 and id 22 with 1, while out-of-range values give
  // E_FAIL.
  const struct {
    int32_t id;
    int32_t value;
    HRESULT result;
  } cases[] = {{20, 5, 1},  {20, -1, E_FAIL}, {21, 2, E_FAIL}, {22, 7, E_FAIL}, {23, -1, E_FAIL},
               {99, 1, 1},  {21, 1, S_OK},    {23, 0, S_OK},   {22, 1, 1}};
  for (const auto& c : cases) {
    int32_t value = c.value;
    EXPECT_EQ(manager->SetProperty(c.id, &value), c.result) << c.id << " " << c.value;
  }
  EXPECT_EQ(manager->SetProperty(21, nullptr), E_POINTER);

  struct Choice {
    int32_t samples, music, threeD;
    std::vector<ZuvClass*> devices;
  };
  // Each row sets samples (id 22), music (id 21) and 3D (id 23) on a new manager, then lists the
  // device classes Initialize must create, in order.
  const std::vector<Choice> choices = {
      {0, 1, 0, {&ZDirectMusicDevice::c_class}},
      {1, 0, 0, {&ZSamplePlayerDS2D::c_class}},
      {1, 0, 1, {&ZSamplePlayerDS3D::c_class}},
  };
  for (const Choice& c : choices) {
    ZuvPtr<IZAudioManager> other = NewManager();
    int32_t samples = c.samples, musicOn = c.music, threeD = c.threeD;
    EXPECT_EQ(other->SetProperty(22, &samples), 1);
    EXPECT_EQ(other->SetProperty(21, &musicOn), S_OK);
    EXPECT_EQ(other->SetProperty(23, &threeD), S_OK);
    sound.Log().Clear();
    ASSERT_EQ(other->Initialize(), S_OK);
    auto* impl = static_cast<ZAudioManager*>(other.Get());
    ASSERT_EQ(impl->GetDeviceCount(), static_cast<int32_t>(c.devices.size()));
    for (size_t i = 0; i < c.devices.size(); ++i) EXPECT_EQ(impl->GetDevice(i)->GetClass(), c.devices[i]);
    // Without a sample player the music is initialised with no shared DirectSound object, which
    // the double logs as "InitAudio(none,".
    if (!c.samples) {
      EXPECT_EQ(sound.Log().Count("InitAudio(none,"), 1u);
    }
    if (!c.music) {
      EXPECT_EQ(other->StopMusic(true), E_FAIL);
    }
    if (c.threeD) {
      EXPECT_EQ(other->GetListener()->GetClass(), &ZListenerDS3D::c_class);
    }
    int32_t setting = 0;
    if (c.samples) {
      EXPECT_EQ(other->SetProperty(20, &setting), E_NOTIMPL) << "the players take no setting";
    }
    other->Shutdown();
    // After Shutdown the listener falls back to a plain ZListener, so the 3D listener checked
    // above belonged to the player.
    EXPECT_EQ(other->GetListener()->GetClass(), &ZListener::c_class) << "the player's listener went with it";
  }
}

TEST_F(AudioManagerTest, VolumesAreClampedAndGoToTheirDevice) {
  ASSERT_EQ(manager->Initialize(), S_OK);
  // Volume kind 19 reaches the sample player and kind 18 the music performance; out-of-range
  // values are clamped in place, as 1.7 becoming 1.0 and -3.0 becoming 0.0 show.
  float volume = 1.7f;
  EXPECT_EQ(manager->SetVolume(19, &volume), S_OK);
  EXPECT_EQ(volume, 1.0f) << "clamped in the caller's float";
  EXPECT_EQ(Player()->GetVolume(), 1.0f);
  volume = 0.5f;
  // Kind 17 and the unknown kind 5 both return 1 rather than an error code, the first because no
  // device of its kind exists.
  EXPECT_EQ(manager->SetVolume(17, &volume), 1) << "no device of kind 2";
  EXPECT_EQ(manager->SetVolume(18, &volume), S_OK);
  // The expected -604 for a volume of 0.5 comes through the player's table.
  EXPECT_EQ(music.Performances().back()->MasterVolume(), -604) << "through the player's table";
  volume = -3.0f;
  EXPECT_EQ(manager->SetVolume(19, &volume), S_OK);
  EXPECT_EQ(volume, 0.0f);
  EXPECT_EQ(manager->SetVolume(5, &volume), 1);
  EXPECT_EQ(manager->SetVolume(19, nullptr), E_POINTER);
}

TEST_F(AudioManagerTest, BanksAreLoadedByExactNameAndUnloadedIgnoringCase) {
  ASSERT_EQ(manager->Initialize(), S_OK);
  // Loading compares names exactly, so the same path twice loads once, while an upper-case
  // spelling of the path counts as a second bank.
  const std::string path = SaveBank("effects.aud", {NamedSample("Boom")});
  ASSERT_EQ(manager->LoadSoundBank(path.c_str(), nullptr), S_OK);
  EXPECT_STREQ(Impl()->GetBank(0)->GetName(), path.c_str()) << "the name loaded under replaces the stored one";
  ASSERT_EQ(manager->LoadSoundBank(path.c_str(), nullptr), S_OK);
  EXPECT_EQ(Impl()->GetBankCount(), 1) << "the same name is not loaded again";
  const std::string upper = folder.PathOf("EFFECTS.AUD");
  ASSERT_EQ(manager->LoadSoundBank(upper.c_str(), nullptr), S_OK);
  EXPECT_EQ(Impl()->GetBankCount(), 2) << "another case is another name";

  // The log capture keeps the failed load's error output out of the test output; the failure
  // returns a negative result and adds no bank.
  ZuvLogCapture quiet;
  EXPECT_LT(manager->LoadSoundBank(folder.PathOf("missing.aud").c_str(), nullptr), 0);
  EXPECT_EQ(Impl()->GetBankCount(), 2);

  // Unloading ignores case and removes the first match, so the upper-case path removes the bank
  // loaded first, leaving the one named with the upper-case spelling.
  ASSERT_EQ(manager->UnloadSoundBank(upper.c_str()), S_OK);
  ASSERT_EQ(Impl()->GetBankCount(), 1);
  EXPECT_STREQ(Impl()->GetBank(0)->GetName(), upper.c_str()) << "the first match went, whatever its case";
  EXPECT_EQ(manager->UnloadSoundBank("no such bank"), E_FAIL);
  EXPECT_EQ(manager->UnloadAllSoundBanks(), S_OK);
  EXPECT_EQ(Impl()->GetBankCount(), 0);
}

TEST_F(AudioManagerTest, SameNamedEntriesInARowAreChosenAtRandom) {
  ASSERT_EQ(manager->Initialize(), S_OK);
  // Three "Hit" entries in a row, then "Other", then a fourth "Hit": only the run at the first
  // match is chosen from, as index 4 never appears.
  const std::string path = SaveBank("hits.aud", {NamedSample("Hit"), NamedSample("Hit"), NamedSample("Hit"),
                                                 NamedSample("Other"), NamedSample("Hit")});
  ASSERT_EQ(manager->LoadSoundBank(path.c_str(), nullptr), S_OK);
  ZSoundBank* bank = Impl()->GetBank(0);
  std::map<ZSampleData*, int> index;
  // Maps each entry back to its position so the sample an instance plays turns into the index
  // compared with rand() % 3.
  for (int32_t i = 0; i < bank->GetEntryCount(); ++i) index[static_cast<ZSampleData*>(bank->GetEntry(i))] = i;

  // The choice is the runtime's rand() % 3, so a seed repeats it exactly.
  zwin_srand(11);
  std::vector<int> expected;
  for (int i = 0; i < 60; ++i) expected.push_back(zwin_rand() % 3);
  // Reseeding with the same value before playing makes the two sequences line up only if each
  // PlaySoundByName draws exactly one rand() and nothing else draws in between.
  zwin_srand(11);
  std::vector<int> chosen;
  for (int i = 0; i < 60; ++i) {
    ZuvPtr<ZSoundInstance> instance(manager->PlaySoundByName("Hit"));
    ASSERT_TRUE(instance);
    chosen.push_back(index[static_cast<ZSampleSoundInstance*>(instance.Get())->GetSample()]);
    instance->Stop();
  }
  EXPECT_EQ(chosen, expected);
  // With seed 11 and 60 draws, each of the three variants is expected at least once.
  for (int variant : {0, 1, 2}) EXPECT_NE(std::count(chosen.begin(), chosen.end(), variant), 0) << variant;
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), 4), 0) << "a variant further down is never chosen";
  EXPECT_EQ(manager->PlaySoundByName("hit"), nullptr) << "names compare with case";
  EXPECT_EQ(manager->PlaySoundByName(nullptr), nullptr);
}

// The first bank's CD track and streamed entry have no device in the default setup, so their names
// fall through to the fx bank; the later bank's Theme at priority 5 is never reached because fx
// already matched.
TEST_F(AudioManagerTest, EntriesWithoutADeviceLeaveTheNameToLaterBanks) {
  ASSERT_EQ(manager->Initialize(), S_OK);
  ZuvPtr<ZCdaData> track = Make<ZCdaData>();
  track->SetName("Theme");
  ZuvPtr<ZStreamedSampleDescriptor> stream = Make<ZStreamedSampleDescriptor>();
  stream->SetName("Waves");
  ASSERT_EQ(manager->LoadSoundBank(SaveBank("cd.aud", {track, stream}).c_str(), nullptr), S_OK);
  ASSERT_EQ(manager->LoadSoundBank(SaveBank("fx.aud", {NamedSample("Theme"), NamedSample("Waves")}).c_str(), nullptr),
            S_OK);
  ASSERT_EQ(manager->LoadSoundBank(SaveBank("later.aud", {NamedSample("Theme", 5)}).c_str(), nullptr), S_OK);
  for (const char* name : {"Theme", "Waves"}) {
    ZuvPtr<ZSoundInstance> instance(manager->PlaySoundByName(name));
    ASSERT_TRUE(instance) << name;
    // Bank 1 is fx.aud; Theme is its entry 0 and Waves its entry 1, chosen here by the name's
    // first letter.
    EXPECT_EQ(static_cast<ZSampleSoundInstance*>(instance.Get())->GetSample(), Impl()->GetBank(1)->GetEntry(name[0] == 'T' ? 0 : 1))
        << "the first bank with a device for the entry";
  }
}

// PlaySound keeps no instance, yet channel 0 goes on playing the looping sample and holds the
// given position, checked through its z of 4.
TEST_F(AudioManagerTest, PlaySoundLetsGoOfTheInstanceAndTheSoundPlaysOn) {
  ASSERT_EQ(manager->Initialize(), S_OK);
  ASSERT_EQ(manager->LoadSoundBank(SaveBank("fx.aud", {NamedSample("Engine", 20, true)}).c_str(), nullptr), S_OK);
  const ZVector3 at(3, 0, 4);
  EXPECT_EQ(manager->PlaySound("Engine", &at), S_OK);
  EXPECT_TRUE(Player()->GetInstances().empty());
  ZSampleChannel* channel = Player()->GetChannel(0);
  EXPECT_TRUE(channel->IsPlaying());
  const auto& position = static_cast<ZSampleChannelDS2D*>(channel)->GetPosition();
  ASSERT_TRUE(position.has_value());
  EXPECT_EQ(position->z, 4.0f);
  EXPECT_EQ(manager->PlaySound("Nothing", nullptr), E_FAIL);

  // Pausing holds looping samples; the music is left alone.
  ASSERT_EQ(manager->PauseAll(), S_OK);
  // PauseAll and PauseSamples each raise the channel's pause count to 1; ResumeAll brings it back
  // to 0.
  EXPECT_EQ(channel->GetPauseCount(), 1);
  ASSERT_EQ(manager->ResumeAll(), S_OK);
  EXPECT_EQ(channel->GetPauseCount(), 0);
  ASSERT_EQ(manager->PauseSamples(), S_OK);
  EXPECT_EQ(channel->GetPauseCount(), 1);
}

TEST_F(AudioManagerTest, MusicComesWithItsBankAndGoesWithIt) {
  ASSERT_EQ(manager->Initialize(), S_OK);
  ZuvPtr<ZDirectMusicDescriptor> folderEntry = Make<ZDirectMusicDescriptor>();
  folderEntry->SetName("Music");
  folderEntry->SetDirectory("demo\\music");
  ASSERT_EQ(manager->LoadSoundBank(SaveBank("music.aud", {folderEntry, NamedSample("Boom")}).c_str(), nullptr), S_OK);
  ZSoundBank* bank = Impl()->GetBank(0);
  // Loading the bank with a music folder entry adds the double's segments and motif, giving five
  // entries in all.
  ASSERT_EQ(bank->GetEntryCount(), 5) << "segments and motifs join the bank";
  EXPECT_TRUE(bank->Contains("Fanfare"));

  ZuvPtr<ZSoundInstance> theme(manager->PlaySoundByName("Theme"));
  ASSERT_TRUE(theme);
  EXPECT_TRUE(theme->IsPlaying());
  sound.Log().Clear();
  // StopMusic(true) stops the current segment with flags 0x0 and StopMusic(false) with 0x2000;
  // after a stop there is no current segment, so StopMusic fails until another one plays.
  ASSERT_EQ(manager->StopMusic(true), S_OK);
  EXPECT_EQ(sound.Log().Calls().back(), "performance2.StopEx(Theme,0,0x0)");
  EXPECT_EQ(manager->StopMusic(false), E_FAIL) << "no current segment";
  // Assigning the new instance releases the test's hold on the Theme instance.
  theme = manager->PlaySoundByName("Chase");
  ASSERT_EQ(manager->StopMusic(false), S_OK);
  EXPECT_EQ(sound.Log().Calls().back(), "performance2.StopEx(Chase,0,0x2000)");

  sound.Log().Clear();
  std::string upper = folder.PathOf("music.aud");
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Unloading the music bank releases three objects through the loader, closes the performance
  // down and stops the held segment instance.
  ASSERT_EQ(manager->UnloadSoundBank(upper.c_str()), S_OK) << "names compare ignoring case";
  EXPECT_EQ(sound.Log().Count("ReleaseObjectByUnknown"), 3u);
  EXPECT_EQ(sound.Log().Count("performance2.CloseDown()"), 1u);
  EXPECT_FALSE(theme->IsPlaying());
}

// Shutdown unloads every bank and drops every device; an instance the test still holds stops and
// loses its sample, and the manager cannot be initialised again.
TEST_F(AudioManagerTest, ShutdownUnloadsEverythingAndDropsTheDevices) {
  ASSERT_EQ(manager->Initialize(), S_OK);
  ASSERT_EQ(manager->LoadSoundBank(SaveBank("fx.aud", {NamedSample("Boom", 20, true)}).c_str(), nullptr), S_OK);
  ZuvPtr<ZSoundInstance> held(manager->PlaySoundByName("Boom"));
  ASSERT_EQ(manager->Shutdown(), S_OK);
  EXPECT_EQ(Impl()->GetBankCount(), 0);
  EXPECT_EQ(Impl()->GetDeviceCount(), 0);
  EXPECT_FALSE(held->IsPlaying());
  EXPECT_EQ(static_cast<ZSampleSoundInstance*>(held.Get())->GetSample(), nullptr);
  EXPECT_EQ(manager->Initialize(), E_FAIL) << "a shut-down manager is not started again";
  EXPECT_EQ(manager->PlaySoundByName("Boom"), nullptr);
}

// A scripted DSERR_NODRIVER from the player ends Initialize with E_FAIL, not the driver's code,
// leaving no devices and the manager uninitialised.
TEST_F(AudioManagerTest, DeviceFailuresEndInitializeWithTheirResult) {
  {
    sound.Log().Script("IDirectSound::Initialize", {DSERR_NODRIVER});
    ZuvLogCapture log;
    EXPECT_EQ(manager->Initialize(), E_FAIL);
    EXPECT_TRUE(Logged(log, "**** Error initialising sample player:"));
    EXPECT_EQ(Impl()->GetDeviceCount(), 0);
    EXPECT_FALSE(Impl()->IsInitialized());
  }
  {
    ZuvPtr<IZAudioManager> other = NewManager();
    // A music loader failure is returned as its own code, E_OUTOFMEMORY, and the player already
    // made is kept.
    sound.Log().Script("CoCreateInstance::DirectMusicLoader", {E_OUTOFMEMORY});
    ZuvLogCapture log;
    EXPECT_EQ(other->Initialize(), E_OUTOFMEMORY);
    EXPECT_TRUE(Logged(log, "**** Error initialising DMusic Device:"));
    EXPECT_EQ(static_cast<ZAudioManager*>(other.Get())->GetDeviceCount(), 1) << "the player stays";
  }
}

}  // namespace

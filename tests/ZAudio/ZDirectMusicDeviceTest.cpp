// The DirectMusic device against the DirectMusic double: a music folder
// loaded into its bank (segments, style motifs, collection, audio path),
// primary and secondary starts, stopping, the performance's volume, tempo
// and groove, unloading, and each failure the loading can meet.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "ZDirectMusicDescriptor.h"
#include "ZDirectMusicDevice.h"
#include "ZLinearVolConvert.h"
#include "ZSoundBank.h"
#include "win/dmusic_doubles.h"
#include "win/objbase.h"

using namespace audiotest;

namespace {

// Pairs CoInitialize with CoUninitialize for the lifetime of the fixture, so the device's COM
// creations run inside an initialised apartment.
struct ComScope {
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
};

class MusicDeviceTest : public ::testing::Test {
 protected:
  // Scripts the double's music folder: two segment files, one style file, and the two motifs that
  // style yields.
  void SetUp() override {
    music.segments = {{"Theme", "theme.sgt"}, {"Chase", "chase.sgt"}};
    music.styles = {{"Harbour", "harbour.sty"}};
    music.motifs = {{"harbour.sty", {"Fanfare", "Drum Roll"}}};
  }
  void TearDown() override {
    // The bank goes before the device, so its entries are let go while the device that loaded them
    // still exists.
    bank.Release();
    device.Release();
  }

  // A device initialised on the double and a bank holding a music folder.
  void MakeDevice() {
    // Initialize makes the first loader and performance; the folder entry is added to a new bank
    // so Prepare can fill that bank.
    device = Make<ZDirectMusicDevice>();
    ASSERT_EQ(device->Initialize(), S_OK);
    bank = Make<ZSoundBank>();
    folder = Make<ZDirectMusicDescriptor>();
    folder->SetName("Music");
    folder->SetDirectory("demo\\music");
    bank->AddEntry(folder);
  }
  void Prepare() {
    MakeDevice();
    ASSERT_EQ(device->Prepare(folder), S_OK);
    // The log is cleared after Prepare, so tests that use this helper see only the calls made by
    // their own steps.
    music.Log().Clear();
  }
  ZSoundDescriptor* Entry(const char* name) const { return bank->GetEntry(bank->IndexOf(name)); }
  // Prepare makes a new performance, so the latest one made is the one the device is using.
  ZwinFakePerformance* Performance() const { return music.Performances().back(); }

  ComScope com;
  MainWindowScope window;
  ZwinDirectMusicDouble music;
  ZuvPtr<ZDirectMusicDevice> device;
  ZuvPtr<ZSoundBank> bank;
  ZuvPtr<ZDirectMusicDescriptor> folder;
};

TEST_F(MusicDeviceTest, InitializeMakesTheLoaderAndThePerformance) {
  MakeDevice();
  // Exact order matters: the loader is created and its cache enabled before the performance is
  // created and its audio initialised against the main window.
  EXPECT_EQ(music.Log().Calls(),
            (std::vector<std::string>{"CoCreateInstance(DirectMusicLoader)", "loader1.EnableCache(all,1)",
                                      "CoCreateInstance(DirectMusicPerformance)",
                                      "performance1.InitAudio(none,window,1,64,0x3F)"}));
  EXPECT_EQ(device->GetKind(), 4);
  EXPECT_EQ(ZDirectMusicDevice::GetCurrent(), device.Get());
}

TEST_F(MusicDeviceTest, AFolderFillsItsBankWithSegmentsAndMotifs) {
  MakeDevice();
  music.Log().Clear();
  ASSERT_EQ(device->Prepare(folder), S_OK);
  // Five entries: the folder itself first with priority 100, the two segments with priority 0, and
  // the two motifs with priority 2.
  ASSERT_EQ(bank->GetEntryCount(), 5);
  const char* names[] = {"Music", "Theme", "Chase", "Fanfare", "Drum Roll"};
  const int32_t priorities[] = {100, 0, 0, 2, 2};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(bank->GetEntry(i)->GetName(), names[i]);
    EXPECT_EQ(bank->GetEntry(i)->GetPriority(), priorities[i]) << names[i];
  }
  EXPECT_EQ(bank->GetEntry(1)->GetKind(), 4);
  // A motif entry holds a loaded segment object, so it can be started like a segment.
  EXPECT_NE(static_cast<ZDirectMusicSegment*>(bank->GetEntry(4))->GetSegment(), nullptr);
  const std::vector<std::string> calls = music.Log().Calls();
  // The folder replaces what was loaded before: a new loader and performance.
  for (const char* expected :
       {"loader2.SetSearchDirectory(all,demo\\music,1)", "loader2.LoadObjectFromFile(collection,icons0.pjs)",
        "loader2.ScanDirectory(segment,*)", "loader2.LoadObjectFromFile(segment,theme.sgt)",
        "Theme.Download(performance)", "loader2.ScanDirectory(style,*)",
        "loader2.LoadObjectFromFile(style,harbour.sty)", "harbour.sty.GetMotif(Drum Roll)",
        "Drum Roll.Download(performance)", "loader2.LoadObjectFromFile(audiopathconfig,audiopath0.aud)",
        "performance2.CreateAudioPath(config,1)", "performance2.SetDefaultAudioPath(path)"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << expected;
  // Once icons0.pjs loads, no further collection file is tried.
  EXPECT_EQ(music.Log().Count("icons1.pjs"), 0u) << "the first collection that loads is kept";
}

TEST_F(MusicDeviceTest, SegmentsPlayAsPrimaryAndMotifsAsSecondary) {
  Prepare();
  ZuvPtr<ZSoundInstance> theme(device->Play(Entry("Theme")));
  ASSERT_TRUE(theme);
  // A segment starts as primary; a motif below starts with the 0x80 bit also set in its flags.
  EXPECT_EQ(music.Log().Calls().back(), "performance2.PlaySegmentEx(Theme,0x4000,0,default)");
  EXPECT_TRUE(theme->IsPlaying());
  int32_t primary = -1;
  ASSERT_EQ(theme->GetIntProperty(kSoundPropertyPrimarySegment, &primary), S_OK);
  EXPECT_EQ(primary, 1);

  // The playing primary segment is not started again.
  music.Log().Clear();
  // Asking for the primary segment that is already playing returns its existing instance and sends
  // no new start.
  EXPECT_EQ(device->Play(Entry("Theme")), theme.Get());
  EXPECT_EQ(music.Log().Count("PlaySegmentEx"), 0u);

  ZuvPtr<ZSoundInstance> fanfare(device->Play(Entry("Fanfare")));
  ASSERT_TRUE(fanfare);
  EXPECT_EQ(music.Log().Calls().back(), "performance2.PlaySegmentEx(Fanfare,0x4080,0,default)");
  ASSERT_EQ(fanfare->GetIntProperty(kSoundPropertyPrimarySegment, &primary), S_OK);
  EXPECT_EQ(primary, 0);
  ASSERT_EQ(theme->GetIntProperty(kSoundPropertyPrimarySegment, &primary), S_OK);
  EXPECT_EQ(primary, 1) << "a motif leaves the primary segment as it is";
  ASSERT_EQ(fanfare->GetIntProperty(kSoundPropertySecondarySegment, &primary), S_OK);
  EXPECT_EQ(primary, 0) << "nothing sets the secondary flag";

  // A segment that ended starts again through its instance.
  Performance()->Finish("Fanfare");
  EXPECT_FALSE(fanfare->IsPlaying());
  const size_t before = device->GetInstances().size();
  ASSERT_EQ(fanfare->Play(), S_OK);
  // A restart through an instance registers a new start in the device's own instance list.
  EXPECT_EQ(device->GetInstances().size(), before + 1) << "the new start is the device's";
  EXPECT_TRUE(fanfare->IsPlaying());

  // A failed start forgets the primary segment.
  music.Log().Script("IDirectMusicPerformance8::PlaySegmentEx", {E_FAIL});
  EXPECT_EQ(device->Play(Entry("Chase")), nullptr);
  EXPECT_EQ(device->GetCurrentPrimarySegment(), nullptr);
}

TEST_F(MusicDeviceTest, StoppingTheMusicAtOnceOrAtTheNextMeasure) {
  Prepare();
  ZuvPtr<ZSoundInstance> theme(device->Play(Entry("Theme")));
  // false stops at the next measure (the 0x2000 flag in StopEx), true stops at once with flags 0;
  // once stopped, a second StopDevice finds no current segment and fails.
  device->SetStopImmediately(false);
  ASSERT_EQ(device->StopDevice(), S_OK);
  EXPECT_EQ(music.Log().Calls().back(), "performance2.StopEx(Theme,0,0x2000)");
  EXPECT_EQ(device->StopDevice(), E_FAIL) << "no current segment is left";
  theme = device->Play(Entry("Chase"));
  device->SetStopImmediately(true);
  ASSERT_EQ(device->StopDevice(), S_OK);
  EXPECT_EQ(music.Log().Calls().back(), "performance2.StopEx(Chase,0,0x0)");
  EXPECT_EQ(device->PauseDevice(), E_NOTIMPL);
  EXPECT_EQ(device->SetSetting(nullptr), E_NOTIMPL);
}

TEST_F(MusicDeviceTest, VolumeTempoAndGrooveArePerformanceWide) {
  Prepare();
  // Each case gives a linear volume, whether the linear-volume table is in use, and the master
  // volume in millibels expected on the performance.
  const struct {
    float volume;
    bool table;
    LONG millibels;
  } volumes[] = {{0.0f, false, -20000}, {1.0f, false, 0},  {0.5f, false, -5000},
                 {0.0f, true, -20000},  {0.5f, true, -604}, {1.0f, true, 0}};
  for (const auto& c : volumes) {
    ZLinearVolConvert table;
    table.Build(100);
    device->SetVolumeTable(c.table ? &table : nullptr);
    ASSERT_EQ(device->SetVolume(c.volume), S_OK);
    EXPECT_EQ(Performance()->MasterVolume(), c.millibels) << c.volume << " " << c.table;
    // GetVolume reads the millibels back as (mb + 10000) / 10000: -604 gives 0.9396, and -20000
    // gives -1.
    EXPECT_FLOAT_EQ(device->GetVolume(), (c.millibels + 10000) * 0.0001f);
  }
  device->SetVolume(0.0f);
  // At master volume 0 Play hands out nothing and starts nothing.
  EXPECT_EQ(device->Play(Entry("Theme")), nullptr) << "nothing starts at master volume 0";
  device->SetVolume(1.0f);
  ZuvPtr<ZSoundInstance> theme(device->Play(Entry("Theme")));
  ASSERT_TRUE(theme);
  for (int32_t id : {1, 13, 14, 15}) EXPECT_TRUE(theme->IsPropertySupported(id)) << id;
  EXPECT_FALSE(theme->IsPropertySupported(16));
  const struct {
    float tempo;
    float stored;
  } tempos[] = {{500.0f, 100.0f}, {0.001f, 0.01f}, {1.5f, 1.5f}};
  for (const auto& c : tempos) {
    ASSERT_EQ(theme->SetFloatProperty(kSoundPropertyMasterTempo, c.tempo), S_OK);
    EXPECT_EQ(Performance()->MasterTempo(), c.stored);
    float read = 0;
    ASSERT_EQ(theme->GetFloatProperty(kSoundPropertyMasterTempo, &read), S_OK);
    EXPECT_EQ(read, c.stored);
  }
  ASSERT_EQ(theme->SetIntProperty(kSoundPropertyGrooveLevel, 300), S_OK);
  int32_t groove = 0;
  ASSERT_EQ(theme->GetIntProperty(kSoundPropertyGrooveLevel, &groove), S_OK);
  // Only the low byte of the groove level is kept: 300 is 256 + 44.
  EXPECT_EQ(groove, 44) << "the low byte of 300";
  ASSERT_EQ(theme->SetFloatProperty(kSoundPropertyVolume, 0.5f), S_OK);
  // An instance's volume property sets the device's master volume, not a per-instance level.
  EXPECT_EQ(device->GetMasterVolume(), 0.5f);
  EXPECT_EQ(theme->SetFloatProperty(kSoundPropertyPan, 0.5f), E_FAIL);
  ZVector3 v;
  EXPECT_EQ(theme->SetVectorProperty(kSoundPropertyPosition, &v), E_NOTIMPL);
  EXPECT_EQ(theme->Pause(), E_NOTIMPL);
}

TEST_F(MusicDeviceTest, UnloadingSegmentsAndTheFolder) {
  Prepare();
  ZuvPtr<ZSoundInstance> theme(device->Play(Entry("Theme")));
  ZuvPtr<ZSoundInstance> chase(device->Play(Entry("Chase")));
  // Chase started last, so it is the current primary segment; unloading it stops it, releases it
  // from the loader and forgets it as the current primary segment.
  ASSERT_EQ(device->Unload(Entry("Chase")), S_OK);
  EXPECT_FALSE(chase->IsPlaying());
  EXPECT_EQ(chase->Stop(), E_FAIL) << "an unloaded segment's instance is inactive";
  int32_t value = 0;
  EXPECT_EQ(chase->GetIntProperty(kSoundPropertyPrimarySegment, &value), E_FAIL);
  for (const char* expected : {"Chase.Unload(performance)", "loader2.ReleaseObjectByUnknown(Chase)",
                               "performance2.StopEx(Chase,0,0x0)", "loader2.CollectGarbage()"})
    EXPECT_EQ(music.Log().Count(expected), 1u) << expected;
  EXPECT_EQ(device->GetCurrentPrimarySegment(), nullptr) << "the unloaded segment is forgotten";

  // Unloading the folder empties its bank link and closes the performance, after which the device
  // has no performance to use.
  ASSERT_EQ(device->Unload(folder), S_OK);
  EXPECT_EQ(folder->GetBank(), nullptr);
  EXPECT_EQ(device->GetPerformance(), nullptr);
  EXPECT_EQ(music.Log().Count("performance2.CloseDown()"), 1u);
  ASSERT_EQ(theme->GetIntProperty(kSoundPropertyPrimarySegment, &value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(device->Play(Entry("Theme")), nullptr);
  EXPECT_FALSE(theme->IsPlaying());
  // With no performance, SetVolume fails and the getters answer their defaults: volume 1, tempo 1,
  // groove level 1.
  EXPECT_EQ(device->SetVolume(0.5f), E_FAIL);
  EXPECT_EQ(device->GetVolume(), 1.0f);
  EXPECT_EQ(device->GetMasterTempo(), 1.0f);
  EXPECT_EQ(device->GetGrooveLevel(), 1);
}

TEST_F(MusicDeviceTest, InstancesOutlivingTheDeviceAnswerFailure) {
  Prepare();
  ZuvPtr<ZSoundInstance> theme(device->Play(Entry("Theme")));
  // The returned instance is not kept, so only the device's own list holds it, and it goes with
  // the device.
  device->Play(Entry("Fanfare"));  // never taken: freed with the device
  bank.Release();
  device.Release();
  // An instance held past its device's release answers E_FAIL to commands and false to IsPlaying.
  EXPECT_EQ(theme->Play(), E_FAIL);
  EXPECT_FALSE(theme->IsPlaying());
  EXPECT_EQ(theme->SetFloatProperty(kSoundPropertyVolume, 1.0f), E_FAIL);
}

TEST_F(MusicDeviceTest, InitializeFailuresAreLoggedAndReturned) {
  const struct {
    const char* method;
    const char* message;
  } cases[] = {{"CoCreateInstance::DirectMusicLoader", "Error creating DMusic Loader"},
               {"IDirectMusicPerformance8::InitAudio", "Error initialising DirectMusic"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // The scripted error is returned by Initialize unchanged, and the matching message is logged.
    music.Log().Script(c.method, {E_OUTOFMEMORY});
    ZuvLogCapture log;
    ZuvPtr<ZDirectMusicDevice> failing = Make<ZDirectMusicDevice>();
    EXPECT_EQ(failing->Initialize(), E_OUTOFMEMORY);
    EXPECT_TRUE(Logged(log, c.message)) << log.Text();
  }
  // With no main window Initialize still succeeds, logging that the window handle was null.
  ZuvSetMainHwnd(nullptr);
  ZuvLogCapture log;
  ZuvPtr<ZDirectMusicDevice> windowless = Make<ZDirectMusicDevice>();
  EXPECT_EQ(windowless->Initialize(), S_OK);
  EXPECT_TRUE(Logged(log, "ZuvGetMainHwnd returned NULL!"));
}

TEST_F(MusicDeviceTest, LoadingFailuresOfAFolder) {
  // Each case gives the double's scripted answers, its segment list, the result Prepare must
  // return, the bank size afterwards and a message to find in the log.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<HRESULT>>> scripts;
    std::vector<ZwinFakeMusicLoader::Entry> segments;
    HRESULT result;
    int32_t entries;
    const char* message;
  };
  // A failing folder path aborts at once, leaving only the folder entry; a nameless segment fails
  // Prepare after the rest of the folder is loaded, leaving 4 entries.
  const std::vector<Case> cases = {
      {"a bad folder", {{"IDirectMusicLoader8::SetSearchDirectory", {DMUS_E_LOADER_BADPATH}}}, music.segments,
       DMUS_E_LOADER_BADPATH, 1, nullptr},
      {"a segment without a name", {}, {{"Theme", "theme.sgt"}, {"", "nameless.sgt"}}, E_FAIL, 4,
       "Error couldn't find DirectMusic Segment name!"},
      {"a segment that does not load", {{"IDirectMusicLoader8::LoadObjectFromFile", {S_OK, S_OK, E_FAIL}}},
       music.segments, S_OK, 4, nullptr},
      {"a style that does not load",
       {{"IDirectMusicLoader8::LoadObjectFromFile", {S_OK, S_OK, S_OK, DMUS_E_LOADER_FAILEDOPEN}}},
       music.segments, E_FAIL, 3, "Error loading DMusic Style"},
      {"a motif that cannot be read", {{"IDirectMusicStyle8::EnumMotif", {S_OK, E_FAIL}}}, music.segments, E_FAIL,
       4, "Error reading motif from direct music style"},
      {"an audio path that cannot be made", {{"IDirectMusicPerformance8::CreateAudioPath", {E_FAIL}}},
       music.segments, S_OK, 5, "Error creating audio path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before MakeDevice, so the double's directory scan for this case sees this segment list.
    music.segments = c.segments;
    MakeDevice();
    for (const auto& [method, results] : c.scripts) music.Log().Script(method, results);
    ZuvLogCapture log;
    EXPECT_EQ(device->Prepare(folder), c.result);
    EXPECT_EQ(bank->GetEntryCount(), c.entries);
    if (c.message) {
      EXPECT_TRUE(Logged(log, c.message)) << log.Text();
    }
    // Each script is emptied before the next case, so leftover answers cannot reach a later case's
    // calls.
    for (const auto& [method, results] : c.scripts) music.Log().Script(method, {});
    bank.Release();
    device.Release();
  }
  // With no style files in the folder the missing style is logged; the result is not checked here.
  music.styles.clear();
  MakeDevice();
  ZuvLogCapture log;
  device->Prepare(folder);
  EXPECT_TRUE(Logged(log, "Error - couldn't find DMusic style!"));
}

}  // namespace

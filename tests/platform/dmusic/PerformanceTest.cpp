/*
 * Drives a DirectMusic performance over a loopback DirectSound object, so music advances only when
 * a test calls sound.Render, and levels and stop points can be checked to the frame. The fixture
 * makes a loader and a performance, has InitAudio adopt the fixture's DirectSound object, and
 * points the loader at a temporary folder. Segment writes a WAVE segment there, loads it and
 * downloads it, and the fixture keeps each segment for release in TearDown. Tests cover replacing
 * the primary segment, mixing secondaries, stopping at beat and measure boundaries, master volume
 * and other global parameters, audio paths, CloseDown, and a performance that opens its own
 * device.
 */
#include <gtest/gtest.h>

#include "AudioProbe.h"
#include "MusicFiles.h"
#include "win/dmusic.h"
#include "win/objbase.h"

namespace {

using music::Folder;

// A performance sharing a loopback DirectSound object, as the system's music
// device shares the sample player's.
class Performance : public testing::Test {
 protected:
  // sound is declared first, so its constructor has already initialized COM and chosen the
  // loopback output before these CoCreateInstance calls run.
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC,
                               IID_IDirectMusicLoader8, reinterpret_cast<void**>(&loader)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                               IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&performance)),
              S_OK);
    IDirectSound* shared = sound.ds;
    // shared goes in holding the fixture's object; the check below expects InitAudio to keep it
    // rather than make its own.
    ASSERT_EQ(performance->InitAudio(&directMusic, &shared, probe::TestWindow(),
                                     DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, DMUS_AUDIOF_ALL,
                                     nullptr),
              S_OK);
    EXPECT_EQ(shared, sound.ds);
    std::u16string path = folder.Wide();
    // With this search directory, the bare file names that Segment passes to LoadObjectFromFile
    // resolve inside the test folder.
    ASSERT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, path.data(), TRUE), S_OK);
  }
  void TearDown() override {
    // TearDown runs before the member destructors, so every COM object is released before sound
    // calls CoUninitialize. The null checks cover a SetUp stopped early by an ASSERT.
    for (IDirectMusicSegment8* s : segments) s->Release();
    if (performance) {
      // CloseDown comes before the final Release, and it also runs here after a test that already
      // closed the performance.
      performance->CloseDown();
      performance->Release();
    }
    if (directMusic) directMusic->Release();
    if (loader) loader->Release();
  }
  // Writes a segment file, loads it and downloads it to the performance.
  IDirectMusicSegment8* Segment(const std::string& file, const std::vector<uint8_t>& bytes) {
    folder.Write(file, bytes);
    std::u16string name = music::W(file);
    IDirectMusicSegment8* segment = nullptr;
    EXPECT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                         name.data(), reinterpret_cast<void**>(&segment)),
              S_OK);
    EXPECT_EQ(segment->Download(performance), S_OK);
    // The fixture owns this reference; callers use the pointer without releasing it.
    segments.push_back(segment);
    return segment;
  }
  IDirectMusicSegment8* Looping(const std::string& file, int16_t left, int16_t right,
                                uint32_t frames = 100000, uint32_t milliBpm = 120000,
                                uint16_t beats = 4) {
    // A stereo constant level marked to loop and named after its file; the default 100000 frames
    // last about 4.5 seconds at 22050 Hz.
    return Segment(file, music::Wave(2, frames, music::Level(left, right),
                                     music::Info(file, milliBpm, beats, true)));
  }
  HRESULT Play(IDirectMusicSegment8* segment, DWORD flags = DMUS_SEGF_DEFAULT) {
    // Unless flags contains DMUS_SEGF_SECONDARY, the segment plays as the primary segment.
    return performance->PlaySegmentEx(segment, nullptr, nullptr, flags, 0, nullptr, nullptr,
                                      nullptr);
  }
  // The volume is in millibels, hundredths of a decibel, passed as a 4-byte LONG.
  HRESULT SetVolume(LONG millibels) {
    return performance->SetGlobalParam(GUID_PerfMasterVolume, &millibels, sizeof(millibels));
  }

  probe::LoopbackSound sound;
  Folder folder;
  IDirectMusicLoader8* loader = nullptr;
  IDirectMusicPerformance8* performance = nullptr;
  IDirectMusic* directMusic = nullptr;
  std::vector<IDirectMusicSegment8*> segments;
};

TEST_F(Performance, PrimarySegmentIsReplacedAndSecondariesMixOverIt) {
  IDirectMusicSegment8* first = Looping("first.sgt", 16384, 0);
  IDirectMusicSegment8* second = Looping("second.sgt", 0, 8192);
  IDirectMusicSegment8* motif =
      Segment("motif.sgt", music::Wave(2, 2205, music::Level(0, 4096), music::Info("motif")));
  ASSERT_EQ(Play(first), S_OK);
  probe::Mix mix = sound.Render(500);
  // 16384 on the left renders as 0.5, and the right channel stays exactly 0.
  EXPECT_NEAR(mix.Level(0, 0, 500), 0.5, 1e-6);
  EXPECT_EQ(mix.Level(1, 0, 500), 0.0);

  ASSERT_EQ(Play(second), S_OK);
  // The second primary replaces the first at once: the left level is 0 across all 500 frames, and
  // 8192 on the right gives 0.25.
  mix = sound.Render(500);
  EXPECT_EQ(mix.Level(0, 0, 500), 0.0);
  EXPECT_NEAR(mix.Level(1, 0, 500), 0.25, 1e-6);
  EXPECT_EQ(performance->IsPlaying(first, nullptr), S_FALSE);
  EXPECT_EQ(performance->IsPlaying(second, nullptr), S_OK);

  ASSERT_EQ(Play(motif, DMUS_SEGF_DEFAULT | DMUS_SEGF_SECONDARY), S_OK);
  // The motif's 4096 renders as 0.125 and adds to the 0.25 beneath it, giving 0.375 over exactly
  // its 2205 frames; after that only the primary is heard.
  mix = sound.Render(2205);
  EXPECT_NEAR(mix.Level(1, 0, 2205), 0.375, 1e-6);
  EXPECT_EQ(performance->IsPlaying(second, nullptr), S_OK);
  mix = sound.Render(500);
  EXPECT_NEAR(mix.Level(1, 0, 500), 0.25, 1e-6);
  EXPECT_EQ(performance->IsPlaying(motif, nullptr), S_FALSE);
}

// One stop case: a looping half-scale segment is stopped after played frames. An end of 0 means
// the stop takes effect at once.
struct BoundaryCase {
  const char* what;
  DWORD flags;
  uint32_t milliBpm;
  uint16_t beats;
  uint32_t frames;  // of the looping segment
  float tempo;      // master tempo
  uint32_t played;  // output frames before the stop
  size_t end;       // output frames after the stop until silence
};

class StopAtBoundary : public Performance, public testing::WithParamInterface<BoundaryCase> {};

TEST_P(StopAtBoundary, EndsTheSegmentThere) {
  const BoundaryCase c = GetParam();
  IDirectMusicSegment8* segment = Looping("loop.sgt", 16384, 16384, c.frames, c.milliBpm, c.beats);
  float tempo = c.tempo;
  // The master tempo is set before Play, so the whole segment runs at it.
  ASSERT_EQ(performance->SetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof(tempo)), S_OK);
  ASSERT_EQ(Play(segment), S_OK);
  sound.Render(c.played);
  ASSERT_EQ(performance->StopEx(segment, 0, c.flags), S_OK);
  // While a boundary is still ahead, the segment counts as playing; a stop with end 0 has already
  // taken effect.
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), c.end ? S_OK : S_FALSE);
  const probe::Mix mix = sound.Render(80000);
  // One four-beat measure is 44100 frames, so after 30000 frames the next measure is 14100 away,
  // and the next beat, at 33075, is 3075 away. At 60 beats per minute in threes, a measure is
  // 66150 frames, leaving 36150. Double master tempo halves the measure to 22050, leaving 12050
  // after 10000. In a 50000-frame loop, the loop end comes before the measure at 88200, leaving
  // 4000.
  EXPECT_EQ(mix.End(), c.end);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);
}

// At 22050 Hz, 120 beats per minute make 11025 frames a beat.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, StopAtBoundary,
    testing::Values(
        BoundaryCase{"at once", 0, 120000, 4, 100000, 1.0f, 30000, 0},
        BoundaryCase{"next measure", DMUS_SEGF_MEASURE, 120000, 4, 100000, 1.0f, 30000, 14100},
        BoundaryCase{"next beat", DMUS_SEGF_BEAT, 120000, 4, 100000, 1.0f, 30000, 3075},
        BoundaryCase{"slow three four", DMUS_SEGF_MEASURE, 60000, 3, 100000, 1.0f, 30000, 36150},
        BoundaryCase{"double master tempo", DMUS_SEGF_MEASURE, 120000, 4, 100000, 2.0f, 10000,
                     12050},
        BoundaryCase{"measure cut by the loop end", DMUS_SEGF_MEASURE, 120000, 4, 50000, 1.0f,
                     46000, 4000}),
    [](const testing::TestParamInfo<BoundaryCase>& i) { return probe::NameOf(i.param.what); });

TEST_F(Performance, MasterVolumeScalesTheMusicAndSilencesItAtMinus20000) {
  IDirectMusicSegment8* segment = Looping("loop.sgt", 16384, 16384);
  ASSERT_EQ(Play(segment), S_OK);
  struct {
    LONG millibels;
    double level;
  } const cases[] = {{-20000, 0.0}, {0, 0.5}, {-600, 0.5 * 0.501187}, {-10000, 0.0}};
  for (const auto& c : cases) {
    ASSERT_EQ(SetVolume(c.millibels), S_OK);
    // The kSettle frames let the ramp to the new gain finish before the level is measured.
    sound.Render(probe::kSettle);
    const probe::Mix mix = sound.Render(1000);
    EXPECT_NEAR(mix.Level(0, 0, 1000), c.level, 1e-5) << c.millibels;
    if (c.level == 0.0) {
      EXPECT_TRUE(mix.Silent(0, 1000)) << c.millibels;
    }
    // Starting at 1, a value no case sets, shows that the Get call really wrote the value.
    LONG back = 1;
    ASSERT_EQ(performance->GetGlobalParam(GUID_PerfMasterVolume, &back, sizeof(back)), S_OK);
    EXPECT_EQ(back, c.millibels);
  }
}

TEST_F(Performance, GlobalParametersAreKeptAndChecked) {
  float tempo = 500.0f;
  // The tempo is clamped to [0.01, 100]: 500 reads back as 100, and 0.001 reads back as 0.01.
  ASSERT_EQ(performance->SetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof(tempo)), S_OK);
  ASSERT_EQ(performance->GetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof(tempo)), S_OK);
  EXPECT_EQ(tempo, 100.0f);
  tempo = 0.001f;
  ASSERT_EQ(performance->SetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof(tempo)), S_OK);
  ASSERT_EQ(performance->GetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof(tempo)), S_OK);
  EXPECT_EQ(tempo, 0.01f);
  signed char groove = -3;
  // The groove level is one signed byte and is kept as given, -3 here.
  ASSERT_EQ(performance->SetGlobalParam(GUID_PerfMasterGrooveLevel, &groove, 1), S_OK);
  groove = 0;
  ASSERT_EQ(performance->GetGlobalParam(GUID_PerfMasterGrooveLevel, &groove, 1), S_OK);
  EXPECT_EQ(groove, -3);
  LONG volume = 0;
  // Sizes must match each known parameter: 8 bytes for the 4-byte volume and 4 bytes for the
  // 1-byte groove level are refused, and null data gives E_POINTER.
  EXPECT_EQ(performance->SetGlobalParam(GUID_PerfMasterVolume, &volume, 8), E_INVALIDARG);
  EXPECT_EQ(performance->GetGlobalParam(GUID_PerfMasterGrooveLevel, &volume, 4), E_INVALIDARG);
  EXPECT_EQ(performance->SetGlobalParam(GUID_PerfMasterVolume, nullptr, 4), E_POINTER);
  // Other parameters are kept as given.
  const GUID other = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  uint16_t value = 0xBEEF, back = 0;
  // An unknown GUID has no value until it is set, so the first read fails; after a set, its 2
  // bytes come back unchanged.
  EXPECT_EQ(performance->GetGlobalParam(other, &back, 2), E_INVALIDARG);
  ASSERT_EQ(performance->SetGlobalParam(other, &value, 2), S_OK);
  ASSERT_EQ(performance->GetGlobalParam(other, &back, 2), S_OK);
  EXPECT_EQ(back, 0xBEEF);
}

TEST_F(Performance, AudioPathsAreHeldAndChangeNothing) {
  IDirectMusicAudioPath* path = nullptr;
  ASSERT_EQ(performance->GetDefaultAudioPath(&path), S_OK);
  path->Release();
  // The configuration file holds arbitrary bytes, yet loading it, creating a path from it and
  // making that path the default all succeed, and the output stays as before.
  folder.Write("audiopath0.aud", std::string("whatever"));
  std::u16string file = u"audiopath0.aud";
  IUnknown* config = nullptr;
  ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicAudioPathConfig, IID_IUnknown, file.data(),
                                       reinterpret_cast<void**>(&config)),
            S_OK);
  ASSERT_EQ(performance->CreateAudioPath(config, TRUE, &path), S_OK);
  ASSERT_EQ(performance->SetDefaultAudioPath(path), S_OK);
  path->Release();
  config->Release();
  IDirectMusicSegment8* segment = Looping("loop.sgt", 16384, 16384);
  ASSERT_EQ(Play(segment), S_OK);
  EXPECT_NEAR(sound.Render(500).Level(0, 0, 500), 0.5, 1e-6);
  // Stop with a null segment stops everything that is playing.
  ASSERT_EQ(performance->Stop(nullptr, nullptr, 0, 0), S_OK);
  EXPECT_TRUE(sound.Render(500).Silent(0, 500));
}

TEST_F(Performance, AfterCloseDownNothingPlays) {
  IDirectMusicSegment8* segment = Looping("loop.sgt", 16384, 16384);
  ASSERT_EQ(Play(segment), S_OK);
  // CloseDown silences the output at once; after it, Play, IsPlaying, GetGlobalParam and Download
  // all return E_FAIL.
  ASSERT_EQ(performance->CloseDown(), S_OK);
  EXPECT_TRUE(sound.Render(500).Silent(0, 500));
  EXPECT_EQ(Play(segment), E_FAIL);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), E_FAIL);
  LONG volume = 0;
  EXPECT_EQ(performance->GetGlobalParam(GUID_PerfMasterVolume, &volume, sizeof(volume)), E_FAIL);
  EXPECT_EQ(segment->Download(performance), E_FAIL);
}

// With no shared DirectSound object, InitAudio makes its own. On the loopback output it returns
// one that renders silence. With a missing system device it returns DSERR_NODRIVER, leaves both
// out pointers null, and SetGlobalParam then fails with E_FAIL, while CloseDown still succeeds.
TEST(PerformanceAlone, OpensItsOwnDeviceOrFailsCleanlyWithoutOne) {
  CoInitialize(nullptr);
  for (bool device : {true, false}) {
    if (device)
      ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
    else
      ZwinSetAudioOutput(ZwinAudioOutput::System, "no such output device");
    IDirectMusicPerformance8* performance = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                               IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&performance)),
              S_OK);
    IDirectSound* ds = nullptr;
    IDirectMusic* dm = nullptr;
    const HRESULT hr = performance->InitAudio(&dm, &ds, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB,
                                              64, DMUS_AUDIOF_ALL, nullptr);
    if (device) {
      ASSERT_EQ(hr, S_OK);
      ASSERT_NE(ds, nullptr);
      EXPECT_TRUE(probe::Render(ds, 10).Silent(0, 10));
      ds->Release();
      dm->Release();
    } else {
      EXPECT_EQ(hr, DSERR_NODRIVER);
      EXPECT_EQ(ds, nullptr);
      EXPECT_EQ(dm, nullptr);
      float tempo = 1.0f;
      EXPECT_EQ(performance->SetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof(tempo)), E_FAIL);
    }
    EXPECT_EQ(performance->CloseDown(), S_OK);
    performance->Release();
  }
  // Restores the system output so that later tests start from the default.
  ZwinSetAudioOutput(ZwinAudioOutput::System);
  CoUninitialize();
}

}  // namespace

/*
 * Checks a scripted DirectMusic double: a ZwinDirectMusicDouble is given segment and motif lists,
 * and the loader, performance and style obtained through CoCreateInstance answer from them while
 * logging each call as a line of text. Loader and performance are created, then InitAudio, listing
 * and loading run, then playback. A scripted result replaces a call's answer, and the log is
 * cleared before playback so that only the performance calls are compared.
 */
#include <gtest/gtest.h>

#include "win/dmusic_doubles.h"
#include "win/objbase.h"

namespace {

TEST(DirectMusicDouble, ListsScriptedObjectsAndRecordsThePlay) {
  // COM is set up before any object is made. The inner block ends, destroying the double, before
  // CoUninitialize.
  CoInitialize(nullptr);
  {
    ZwinDirectMusicDouble music;
    music.segments = {{"Main Theme", "theme.sgt"}};
    music.motifs["harbour.sty"] = {"Fanfare"};
    IDirectMusicLoader8* loader = nullptr;
    IDirectMusicPerformance8* performance = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC,
                               IID_IDirectMusicLoader8, reinterpret_cast<void**>(&loader)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                               IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&performance)),
              S_OK);
    ASSERT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB,
                                     64, DMUS_AUDIOF_ALL, nullptr),
              S_OK);
    DMUS_OBJECTDESC desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(loader->EnumObject(CLSID_DirectMusicSegment, 0, &desc), S_OK);
    EXPECT_EQ(std::u16string(desc.wszName), u"Main Theme");
    EXPECT_EQ(loader->EnumObject(CLSID_DirectMusicSegment, 1, &desc), S_FALSE);
    IDirectMusicSegment8* segment = nullptr;
    ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                         desc.wszFileName, reinterpret_cast<void**>(&segment)),
              S_OK);
    IDirectMusicStyle8* style = nullptr;
    std::u16string styleFile = u"harbour.sty";
    // The partial-load result is scripted for LoadObjectFromFile, so the style load below returns
    // DMUS_S_PARTIALLOAD.
    music.Log().Script("IDirectMusicLoader8::LoadObjectFromFile", {DMUS_S_PARTIALLOAD});
    ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicStyle, IID_IDirectMusicStyle8,
                                         styleFile.data(), reinterpret_cast<void**>(&style)),
              DMUS_S_PARTIALLOAD);
    WCHAR name[DMUS_MAX_NAME];
    ASSERT_EQ(style->EnumMotif(0, name), S_OK);
    IDirectMusicSegment* motif = nullptr;
    ASSERT_EQ(style->GetMotif(name, &motif), S_OK);

    music.Log().Clear();
    ASSERT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_DEFAULT, 0, nullptr,
                                         nullptr, nullptr),
              S_OK);
    ASSERT_EQ(performance->PlaySegmentEx(motif, nullptr, nullptr,
                                         DMUS_SEGF_DEFAULT | DMUS_SEGF_SECONDARY, 0, nullptr,
                                         nullptr, nullptr),
              S_OK);
    EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_OK);
    ASSERT_EQ(performance->StopEx(segment, 0, DMUS_SEGF_MEASURE), S_OK);
    // After StopEx the main segment no longer plays, leaving only the secondary motif in
    // PlayingNames.
    EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);
    LONG volume = -20000;
    ASSERT_EQ(performance->SetGlobalParam(GUID_PerfMasterVolume, &volume, sizeof(volume)), S_OK);
    // Each line names the performance, the method and its arguments, with segments given by their
    // scripted names. The two PlaySegmentEx lines differ only by DMUS_SEGF_SECONDARY in the flags.
    EXPECT_EQ(music.Log().Calls(),
              (std::vector<std::string>{
                  "performance1.PlaySegmentEx(Main Theme,0x4000,0,default)",
                  "performance1.PlaySegmentEx(Fanfare,0x4080,0,default)",
                  "performance1.IsPlaying(Main Theme)", "performance1.StopEx(Main Theme,0,0x2000)",
                  "performance1.IsPlaying(Main Theme)", "performance1.SetGlobalParam(volume,-20000)"}));
    EXPECT_EQ(music.Performances()[0]->MasterVolume(), -20000);
    EXPECT_EQ(music.Performances()[0]->PlayingNames(), (std::set<std::string>{"Fanfare"}));

    // Every object obtained above is released before the block ends and the double goes away.
    motif->Release();
    style->Release();
    segment->Release();
    performance->Release();
    loader->Release();
  }
  CoUninitialize();
}

}  // namespace

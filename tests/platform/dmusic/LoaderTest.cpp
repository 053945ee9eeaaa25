/*
 * Tests the DirectMusic loader against a folder of files written in SetUp: a named and an unnamed
 * segment, a broken segment, a wave, a text style naming three motifs and a file of arbitrary
 * bytes. Each test first points the loader at that folder with SetSearchDirectory, then scans,
 * enumerates or loads from it. Caching is switched on for all types in SetUp, which the caching
 * test relies on. LoadObject reuses the same fixture for a table of class, interface and file
 * cases.
 */
#include <gtest/gtest.h>

#include "AudioProbe.h"
#include "MusicFiles.h"
#include "win/dmusic.h"
#include "win/objbase.h"

namespace {

using music::Folder;
using music::W;

class Loader : public testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC,
                               IID_IDirectMusicLoader8, reinterpret_cast<void**>(&loader)),
              S_OK);
    // With caching on for every type, loading one file twice returns the same object until it is
    // released from the cache.
    ASSERT_EQ(loader->EnableCache(GUID_DirectMusicAllTypes, TRUE), S_OK);
    folder.Write("b_theme.sgt", music::Wave(1, 100, music::Level(1, 1), music::Info("Main Theme")));
    folder.Write("A_calm.SGT", music::Wave(1, 100, music::Level(1, 1)));
    folder.Write("broken.sgt", std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 0, 0, 0});
    folder.Write("motif1.wav", music::Wave(1, 50, music::Level(2, 2)));
    // Of the three motifs, only Fanfare's file exists inside the folder. The loader is expected to
    // skip the missing file and the one reached through "..".
    folder.Write("harbour.sty", std::string("zuvstyle 1\nname Harbour\n"
                                            "motif Fanfare = motif1.wav\n"
                                            "motif Missing = nowhere.wav\n"
                                            "motif Escape = ../motif1.wav\n"));
    // The bytes are arbitrary, yet the cases below load this file as a collection and as an audio
    // path configuration with S_OK.
    folder.Write("icons0.pjs", std::string("any bytes"));
    path = folder.Wide();
  }
  void TearDown() override {
    if (loader) loader->Release();
    CoUninitialize();
  }
  // Lists the scanned objects of a class as "name|file".
  std::vector<std::string> Listed(REFGUID classId) {
    std::vector<std::string> out;
    DMUS_OBJECTDESC desc{};
    desc.dwSize = sizeof(desc);
    // Indexes are walked until EnumObject stops returning S_OK, which past the end is S_FALSE.
    // Every listed object must carry both a name and a file name.
    for (DWORD i = 0; loader->EnumObject(classId, i, &desc) == S_OK; ++i) {
      EXPECT_EQ(desc.dwValidData & (DMUS_OBJ_NAME | DMUS_OBJ_FILENAME),
                DMUS_OBJ_NAME | DMUS_OBJ_FILENAME);
      // Each char16_t is narrowed to a char, which keeps ASCII names intact.
      std::string name(desc.wszName, desc.wszName + std::char_traits<char16_t>::length(desc.wszName));
      std::string file(desc.wszFileName,
                       desc.wszFileName + std::char_traits<char16_t>::length(desc.wszFileName));
      out.push_back(name + "|" + file);
    }
    return out;
  }

  Folder folder;
  std::u16string path;
  IDirectMusicLoader8* loader = nullptr;
};

TEST_F(Loader, ScansSegmentsAndStylesOfItsSearchFolder) {
  ASSERT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, path.data(), TRUE), S_OK);
  std::u16string all = u"*";
  ASSERT_EQ(loader->ScanDirectory(CLSID_DirectMusicSegment, all.data(), nullptr), S_OK);
  // By file name; the chunk's name, else the file's stem; broken files left out.
  EXPECT_EQ(Listed(CLSID_DirectMusicSegment),
            (std::vector<std::string>{"A_calm|A_calm.SGT", "Main Theme|b_theme.sgt"}));
  ASSERT_EQ(loader->ScanDirectory(CLSID_DirectMusicStyle, all.data(), nullptr), S_OK);
  EXPECT_EQ(Listed(CLSID_DirectMusicStyle), (std::vector<std::string>{"Harbour|harbour.sty"}));
  std::u16string wav = u"wav";
  // A scan with an extension lists only files with that extension and replaces the segments from
  // the previous scan. An extension matching no file returns S_FALSE.
  ASSERT_EQ(loader->ScanDirectory(CLSID_DirectMusicSegment, wav.data(), nullptr), S_OK);
  EXPECT_EQ(Listed(CLSID_DirectMusicSegment), (std::vector<std::string>{"motif1|motif1.wav"}));
  std::u16string none = u"mid";
  EXPECT_EQ(loader->ScanDirectory(CLSID_DirectMusicSegment, none.data(), nullptr), S_FALSE);

  DMUS_OBJECTDESC desc{};
  desc.dwSize = 848;  // the 32-bit size is not this layout
  EXPECT_EQ(loader->EnumObject(CLSID_DirectMusicStyle, 0, &desc), E_INVALIDARG);
  desc.dwSize = sizeof(desc);
  // With the correct size, index 1 lies past the single scanned style.
  EXPECT_EQ(loader->EnumObject(CLSID_DirectMusicStyle, 1, &desc), S_FALSE);
}

TEST_F(Loader, RefusesAFolderThatIsNotThere) {
  std::u16string missing = path + u"/nowhere";
  // Both a missing path and a path naming a file are refused with DMUS_E_LOADER_BADPATH.
  EXPECT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, missing.data(), TRUE),
            DMUS_E_LOADER_BADPATH);
  std::u16string file = path + u"/icons0.pjs";
  EXPECT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, file.data(), TRUE),
            DMUS_E_LOADER_BADPATH);
}

TEST_F(Loader, LoadsAStyleWithTheMotifsItCanRead) {
  ASSERT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, path.data(), TRUE), S_OK);
  IDirectMusicStyle8* style = nullptr;
  std::u16string file = u"harbour.sty";
  // One motif file is missing and one lies outside the style's folder.
  ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicStyle, IID_IDirectMusicStyle8, file.data(),
                                       reinterpret_cast<void**>(&style)),
            DMUS_S_PARTIALLOAD);
  WCHAR name[DMUS_MAX_NAME];
  ASSERT_EQ(style->EnumMotif(0, name), S_OK);
  EXPECT_EQ(std::u16string(name), u"Fanfare");
  // Only Fanfare is listed, so index 1 is already past the end.
  EXPECT_EQ(style->EnumMotif(1, name), S_FALSE);
  IDirectMusicSegment* motif = nullptr;
  ASSERT_EQ(style->GetMotif(name, &motif), S_OK);
  IDirectMusicSegment8* motif8 = nullptr;
  // A motif handed out as IDirectMusicSegment also answers for IDirectMusicSegment8.
  EXPECT_EQ(motif->QueryInterface(IID_IDirectMusicSegment8, reinterpret_cast<void**>(&motif8)), S_OK);
  motif8->Release();
  motif->Release();
  std::u16string other = u"Missing";
  // A motif the style does not hold gives S_FALSE and sets the out pointer to null.
  EXPECT_EQ(style->GetMotif(other.data(), &motif), S_FALSE);
  EXPECT_EQ(motif, nullptr);
  style->Release();
}

struct LoadCase {
  const char* what;
  const CLSID* classId;
  const IID* iid;
  const char16_t* file;
  HRESULT expected;
};

class LoadObject : public Loader, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadObject, AnswersByClassAndFile) {
  const LoadCase c = GetParam();
  ASSERT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, path.data(), TRUE), S_OK);
  std::u16string file = c.file;
  IUnknown* object = nullptr;
  EXPECT_EQ(loader->LoadObjectFromFile(*c.classId, *c.iid, file.data(),
                                       reinterpret_cast<void**>(&object)),
            c.expected);
  // A result that is a success code, partial ones included, must come with an object; a failure
  // must leave the pointer null.
  EXPECT_EQ(object != nullptr, SUCCEEDED(c.expected));
  if (object) object->Release();
}

// Each case is named from its what text, so a failing case reports which file and class it was.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadObject,
    testing::Values(
        LoadCase{"segment", &CLSID_DirectMusicSegment, &IID_IDirectMusicSegment8, u"b_theme.sgt", S_OK},
        LoadCase{"segment in any case", &CLSID_DirectMusicSegment, &IID_IDirectMusicSegment8,
                 u"B_THEME.sgt", S_OK},
        LoadCase{"broken segment", &CLSID_DirectMusicSegment, &IID_IDirectMusicSegment8,
                 u"broken.sgt", DMUS_E_LOADER_FORMATNOTSUPPORTED},
        LoadCase{"missing segment", &CLSID_DirectMusicSegment, &IID_IDirectMusicSegment8,
                 u"none.sgt", DMUS_E_LOADER_FAILEDOPEN},
        LoadCase{"segment as a style", &CLSID_DirectMusicSegment, &IID_IDirectMusicStyle8,
                 u"b_theme.sgt", E_NOINTERFACE},
        LoadCase{"style that is a segment", &CLSID_DirectMusicStyle, &IID_IDirectMusicStyle8,
                 u"b_theme.sgt", DMUS_E_LOADER_FORMATNOTSUPPORTED},
        LoadCase{"collection", &CLSID_DirectMusicCollection, &IID_IDirectMusicCollection,
                 u"icons0.pjs", S_OK},
        LoadCase{"missing collection", &CLSID_DirectMusicCollection, &IID_IDirectMusicCollection,
                 u"icons1.pjs", DMUS_E_LOADER_FAILEDOPEN},
        LoadCase{"audio path configuration", &CLSID_DirectMusicAudioPathConfig, &IID_IUnknown,
                 u"icons0.pjs", S_OK},
        LoadCase{"missing audio path configuration", &CLSID_DirectMusicAudioPathConfig,
                 &IID_IUnknown, u"audiopath0.aud", DMUS_E_LOADER_FAILEDOPEN}),
    [](const testing::TestParamInfo<LoadCase>& i) { return probe::NameOf(i.param.what); });

TEST_F(Loader, CachesObjectsUntilReleased) {
  ASSERT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, path.data(), TRUE), S_OK);
  std::u16string file = u"b_theme.sgt";
  IDirectMusicSegment8 *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                       file.data(), reinterpret_cast<void**>(&a)),
            S_OK);
  ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                       file.data(), reinterpret_cast<void**>(&b)),
            S_OK);
  // Both loads of one file return the same cached pointer. ReleaseObjectByUnknown drops the cache
  // entry once, and the second call finds nothing and returns S_FALSE. The third load therefore
  // makes a new object.
  EXPECT_EQ(a, b);
  EXPECT_EQ(loader->ReleaseObjectByUnknown(a), S_OK);
  EXPECT_EQ(loader->ReleaseObjectByUnknown(a), S_FALSE);
  ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                       file.data(), reinterpret_cast<void**>(&c)),
            S_OK);
  EXPECT_NE(c, a);
  // CollectGarbage runs while a, b and c still hold references. Each is released afterwards.
  loader->CollectGarbage();
  a->Release();
  b->Release();
  c->Release();
}

}  // namespace

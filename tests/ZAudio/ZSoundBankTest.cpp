// Sound banks as object archives: what a bank writes and reads back, the
// entries' own payloads, shared sample data, the bank back pointer of
// streamed samples and music folders, and damaged archives.
#include <gtest/gtest.h>

#include <cstring>

#include "AudioTestSupport.h"
#include "IZObjectStream.h"
#include "ZCdaData.h"
#include "ZDirectMusicDescriptor.h"
#include "ZDirectMusicSegment.h"
#include "ZInternalSampleData.h"
#include "ZSampleData.h"
#include "ZSoundBank.h"
#include "ZStreamedSampleDescriptor.h"
#include "ZuvStorage.h"
#include "win/dmusic_doubles.h"

using namespace audiotest;

namespace {

// Puts the bytes in an internal sample data object and gives it to a new sample under the given
// name. The size comes from the string, so a string built with an explicit length keeps every byte
// it was given.
ZuvPtr<ZSampleData> SampleWithBytes(const char* name, const std::string& bytes) {
  ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
  ZuvPtr<ZInternalSampleData> data = Make<ZInternalSampleData>();
  data->SetData(static_cast<uint32_t>(bytes.size()), bytes.data());
  sample->SetSampleData(data);
  sample->SetName(name);
  return sample;
}

// Loads the bank at path and, when asked, hands the HRESULT back through result. raw starts as a
// non-null value so that a failed load shows whether Load cleared its out pointer. On failure the
// returned pointer is empty.
ZuvPtr<ZSoundBank> LoadBank(const std::string& path, HRESULT* result = nullptr) {
  ZSoundBank* raw = reinterpret_cast<ZSoundBank*>(1);
  HRESULT hr = ZSoundBank::Load(path.c_str(), &raw, nullptr);
  if (result) *result = hr;
  ZuvPtr<ZSoundBank> bank;
  if (SUCCEEDED(hr)) {
    bank.Attach(raw);
  } else {
    EXPECT_EQ(raw, nullptr);
  }
  return bank;
}

// A bank of every entry kind that an archive stores.
ZuvPtr<ZSoundBank> FullBank() {
  ZuvPtr<ZSoundBank> bank = Make<ZSoundBank>();
  bank->SetName("Harbour");
  // The length is given so the string holds exactly these six bytes, which the read-back compares
  // with memcmp.
  ZuvPtr<ZSampleData> splash = SampleWithBytes("Splash", std::string("\x01\x02\x03\x04\x05\x06", 6));
  splash->SetLooping(true);
  splash->SetChannels(2);
  splash->SetMaxDistance(250.0f);
  splash->SetMinDistance(2.5f);
  splash->SetFrequency(22050);
  splash->SetPriority(7);
  splash->SetFrequencyRandomisation(0.1f);
  splash->SetVolumeRandomisation(0.25f);
  splash->SetVolume(0.75f);
  splash->SetFarVolume(0.125f);
  // Set only so that the read-back can show it comes back as 0.
  splash->SetUserValue(99);
  bank->AddEntry(splash);
  // echo is a separate sample with the same name as splash. The read-back expects it to share
  // splash's data object and frequency but to keep the fresh priority of 20, so CopyFrom is not
  // expected to carry the priority over.
  ZuvPtr<ZSampleData> echo = Make<ZSampleData>();
  echo->SetName("Splash");
  EXPECT_TRUE(echo->CopyFrom(splash));
  bank->AddEntry(echo);
  bank->AddEntry(SampleWithBytes("Gull", "gull"));
  ZuvPtr<ZDirectMusicDescriptor> music = Make<ZDirectMusicDescriptor>();
  music->SetName("Music");
  music->SetDirectory("demo\\music");
  music->SetPriority(3);
  bank->AddEntry(music);
  ZuvPtr<ZStreamedSampleDescriptor> stream = Make<ZStreamedSampleDescriptor>();
  stream->SetName("Waves");
  stream->SetPath("DEMO\\WAVES.MIC");
  stream->SetPriority(4);
  stream->SetFrequency(32000);
  stream->SetLoop(1);
  stream->SetChannelCount(2);
  stream->SetVolume(0.5f);
  stream->SetFadeIn(1.5f);
  stream->SetFadeOut(2.5f);
  stream->SetBufferSize(4096);
  bank->AddEntry(stream);
  ZuvPtr<ZCdaData> track = Make<ZCdaData>();
  track->SetName("Theme");
  track->SetTrack(3);
  track->SetStart(75);
  track->SetEnd(200);
  track->SetLooping(true);
  bank->AddEntry(track);
  return bank;
}

TEST(ZSoundBank, EveryEntryKindReadsBackAsWritten) {
  TempFolder folder;
  const std::string path = folder.PathOf("harbour.aud");
  ZuvPtr<ZSoundBank> written = FullBank();
  ASSERT_EQ(ZSoundBank::Save(written, path.c_str(), nullptr), S_OK);

  ZuvPtr<ZSoundBank> bank = LoadBank(path);
  ASSERT_TRUE(bank);
  EXPECT_STREQ(bank->GetName(), "Harbour");
  // Six entries: the second "Splash" stays a separate entry rather than replacing the first.
  ASSERT_EQ(bank->GetEntryCount(), 6);
  const char* names[] = {"Splash", "Splash", "Gull", "Music", "Waves", "Theme"};
  // The kind codes line up by position with the entries FullBank adds: the three samples 1, the
  // music folder 3, the stream 2 and the CD track 5.
  const int32_t kinds[] = {1, 1, 1, 3, 2, 5};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_STREQ(bank->GetEntry(i)->GetName(), names[i]) << i;
    EXPECT_EQ(bank->GetEntry(i)->GetKind(), kinds[i]) << i;
  }

  auto* splash = static_cast<ZSampleData*>(bank->GetEntry(0));
  EXPECT_TRUE(splash->IsLooping());
  EXPECT_EQ(splash->GetChannels(), 2);
  EXPECT_EQ(splash->GetMaxDistance(), 250.0f);
  EXPECT_EQ(splash->GetMinDistance(), 2.5f);
  EXPECT_EQ(splash->GetFrequency(), 22050);
  EXPECT_EQ(splash->GetPriority(), 7);
  EXPECT_EQ(splash->GetFrequencyRandomisation(), 0.1f);
  EXPECT_EQ(splash->GetVolumeRandomisation(), 0.25f);
  EXPECT_EQ(splash->GetVolume(), 0.75f);
  EXPECT_EQ(splash->GetFarVolume(), 0.125f);
  EXPECT_EQ(splash->GetUserValue(), 0) << "the user value is not stored";
  ASSERT_EQ(splash->GetDataSize(), 6u);
  EXPECT_EQ(std::memcmp(splash->GetDataBytes(), "\x01\x02\x03\x04\x05\x06", 6), 0);
  // The copy shares the bytes: one data object in the archive, one after.
  auto* echo = static_cast<ZSampleData*>(bank->GetEntry(1));
  EXPECT_EQ(echo->GetSampleData(), splash->GetSampleData());
  EXPECT_EQ(echo->GetFrequency(), 22050);
  EXPECT_EQ(echo->GetPriority(), 20) << "a fresh sample's priority";

  auto* music = static_cast<ZDirectMusicDescriptor*>(bank->GetEntry(3));
  EXPECT_STREQ(music->GetDirectory(), "demo\\music");
  EXPECT_EQ(music->GetPriority(), 3);
  // The load fills in the back pointer, and it points at the bank that now holds the entry, not at
  // the one that was saved.
  EXPECT_EQ(music->GetBank(), bank.Get());

  auto* stream = static_cast<ZStreamedSampleDescriptor*>(bank->GetEntry(4));
  EXPECT_STREQ(stream->GetPath(), "DEMO\\WAVES.MIC");
  EXPECT_EQ(stream->GetPriority(), 4);
  EXPECT_EQ(stream->GetFrequency(), 32000);
  EXPECT_EQ(stream->GetLoop(), 1);
  EXPECT_EQ(stream->GetChannelCount(), 2);
  EXPECT_EQ(stream->GetVolume(), 0.5f);
  EXPECT_EQ(stream->GetFadeIn(), 1.5f);
  EXPECT_EQ(stream->GetFadeOut(), 2.5f);
  EXPECT_EQ(stream->GetBufferSize(), 4096);
  EXPECT_EQ(stream->GetBank(), bank.Get());

  auto* track = static_cast<ZCdaData*>(bank->GetEntry(5));
  EXPECT_EQ(track->GetTrack(), 3);
  EXPECT_EQ(track->GetStart(), 75);
  EXPECT_EQ(track->GetEnd(), 200);
  EXPECT_TRUE(track->IsLooping());

  // Saving what was read gives the same bytes.
  const std::string again = folder.PathOf("again.aud");
  ASSERT_EQ(ZSoundBank::Save(bank, again.c_str(), nullptr), S_OK);
  // Equal files also show that the shared data object is written a single time again, since a
  // second copy would change the bytes.
  EXPECT_EQ(folder.Read("again.aud"), folder.Read("harbour.aud"));
}

TEST(ZSoundBank, MusicSegmentsAreNotStored) {
  TempFolder folder;
  auto log = std::make_shared<ZwinCallLog>();
  // The fake segment is handed to the entry and the test's reference is released, so the entry is
  // left holding it.
  auto* fake = new ZwinFakeSegment(log, "Theme");
  ZuvPtr<ZDirectMusicSegment> segment = Make<ZDirectMusicSegment>();
  segment->SetName("Theme");
  segment->SetPriority(0);
  segment->SetSegment(fake);
  fake->Release();
  ZuvPtr<ZSoundBank> bank = Make<ZSoundBank>();
  bank->AddEntry(segment);
  const std::string path = folder.PathOf("segments.aud");
  ASSERT_EQ(ZSoundBank::Save(bank, path.c_str(), nullptr), S_OK);

  ZuvPtr<ZSoundBank> loaded = LoadBank(path);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->GetEntryCount(), 1);
  auto* read = static_cast<ZDirectMusicSegment*>(loaded->GetEntry(0));
  // What comes back is an entry of the same class with none of its state: no segment, an empty
  // name and priority 100, unlike the name and the 0 that were set.
  EXPECT_EQ(read->GetClass(), &ZDirectMusicSegment::c_class);
  EXPECT_EQ(read->GetSegment(), nullptr);
  EXPECT_STREQ(read->GetName(), "");
  EXPECT_EQ(read->GetPriority(), 100);
}

TEST(ZSoundBank, LookupsByName) {
  ZuvPtr<ZSoundBank> bank = FullBank();
  EXPECT_TRUE(bank->Contains("Gull"));
  EXPECT_FALSE(bank->Contains("gull")) << "names compare with case";
  // IndexOf gives the first match, so "Splash" finds 0 even though index 1 bears the same name.
  EXPECT_EQ(bank->IndexOf("Gull"), 2);
  EXPECT_EQ(bank->IndexOf("Splash"), 0);
  EXPECT_EQ(bank->IndexOf("Absent"), 0) << "an absent name gives the first index";

  ZuvLogCapture log;
  // The count itself is one past the last valid index. It and -1 both give null and log the error
  // checked below.
  EXPECT_EQ(bank->GetEntry(bank->GetEntryCount()), nullptr);
  EXPECT_EQ(bank->GetEntry(-1), nullptr);
  EXPECT_TRUE(Logged(log, "Error sound index beyond limits of bank"));
}

TEST(ZSoundBank, EntriesLetGoOfTheirBankWhenItGoes) {
  // The stream is held outside the block so that it outlives the bank.
  ZuvPtr<ZStreamedSampleDescriptor> stream = Make<ZStreamedSampleDescriptor>();
  {
    ZuvPtr<ZSoundBank> bank = Make<ZSoundBank>();
    bank->AddEntry(stream);
    EXPECT_EQ(stream->GetBank(), bank.Get());
  }
  // Destroying the bank clears the back pointer of an entry it no longer holds, rather than
  // leaving it dangling.
  EXPECT_EQ(stream->GetBank(), nullptr);
}

TEST(ZSoundBank, AnArchiveWhoseRootIsNoBankIsRefused) {
  TempFolder folder;
  const std::string path = folder.PathOf("sample.aud");
  {
    // An archive is written by hand with a sample, not a bank, as its root object. The block ends,
    // releasing writer and stream, before the load reads the file.
    ZuvPtr<ZSampleData> sample = SampleWithBytes("Lonely", "abcd");
    IZStream* raw = nullptr;
    ASSERT_EQ(ZuvGetDefaultStorage()->CreateStream(path.c_str(), kZuvModeWrite | kZuvModeFlag4, &raw),
              S_OK);
    ZuvPtr<IZStream> stream;
    stream.Attach(raw);
    ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
    ASSERT_EQ(writer->SetStream(stream), S_OK);
    ASSERT_EQ(writer->WriteObject(sample), S_OK);
  }
  ZuvLogCapture log;
  HRESULT hr = S_OK;
  // A readable archive with the wrong root type fails with E_FAIL and a log line, and LoadBank
  // also checks that the out pointer is null.
  EXPECT_FALSE(LoadBank(path, &hr));
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_TRUE(Logged(log, "is not a sound bank"));

  // A file that does not exist fails differently, with kZuvCannotOpenFile.
  EXPECT_FALSE(LoadBank(folder.PathOf("missing.aud"), &hr));
  EXPECT_EQ(hr, kZuvCannotOpenFile);
}

// Every cut of a bank archive fails its load, and every damaged byte either
// fails it or gives a bank whose entries are all there: never a crash or an
// overrun.
TEST(ZSoundBank, DamagedArchivesFailCleanly) {
  TempFolder folder;
  ZuvPtr<ZSoundBank> bank = FullBank();
  ASSERT_EQ(ZSoundBank::Save(bank, folder.PathOf("good.aud").c_str(), nullptr), S_OK);
  const std::string good = folder.Read("good.aud");
  ASSERT_GT(good.size(), 64u);

  ZuvLogCapture quiet;  // the loader's error lines are expected
  const std::string path = folder.PathOf("bad.aud");
  // Every proper prefix must fail, from the empty file up to one byte short. The whole file is not
  // tried here.
  for (size_t size = 0; size < good.size(); ++size) {
    folder.Write("bad.aud", good.substr(0, size));
    HRESULT hr = S_OK;
    EXPECT_FALSE(LoadBank(path, &hr)) << "cut at " << size;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    // Each byte is set in turn to three values. A value equal to the original is skipped, since it
    // would leave the archive undamaged.
    for (char value : {'\xFF', '\x00', '\x7F'}) {
      std::string damaged = good;
      if (damaged[at] == value) continue;
      damaged[at] = value;
      folder.Write("bad.aud", damaged);
      ZuvPtr<ZSoundBank> loaded = LoadBank(path);
      // A damaged archive may still load, but then every index below the count must give an entry.
      if (!loaded) continue;
      for (int32_t i = 0; i < loaded->GetEntryCount(); ++i)
        ASSERT_NE(loaded->GetEntry(i), nullptr) << "byte " << at;
    }
  }
}

}  // namespace

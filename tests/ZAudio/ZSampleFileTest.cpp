// Sample bytes from WAV and VAG files, a corpus of broken files that must be
// refused without touching the sample, and samples that share their bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "AudioTestSupport.h"
#include "ZSampleData.h"

using namespace audiotest;

namespace {

// One WAV file in bytes and the format a successful load must report; for refused files the last
// three fields are unused.
struct WavCase {
  const char* what;
  std::string bytes;
  bool loads;
  int32_t frequency;
  uint8_t channels;
  uint32_t size;
};

std::vector<WavCase> WavCorpus() {
  const std::string fmtMono = Chunk("fmt ", PcmFormat(1, 22050));
  const std::string fmtStereo = Chunk("fmt ", PcmFormat(2, 44100));
  const std::string data = Chunk("data", Samples({1, -2, 3, -4}));
  // A data chunk of 64 samples with its last 10 bytes cut, so the declared data size runs past the
  // end of the file.
  std::string cut = Riff("WAVE", fmtMono + Chunk("data", Samples(Level(64))));
  cut.resize(cut.size() - 10);
  std::string longRiff = Riff("WAVE", fmtMono + data);
  // Bytes 4 to 7 hold the RIFF size; 100000 claims more than the file holds.
  longRiff.replace(4, 4, Le32(100000));
  // A data chunk declaring 1000 bytes but followed by only two samples.
  std::string longData = Riff("WAVE", fmtMono + "data" + Le32(1000) + Samples({1, 2}));
  return {
      {"mono", Riff("WAVE", fmtMono + data), true, 22050, 1, 8},
      {"stereo with an odd data size", Riff("WAVE", fmtStereo + Chunk("data", "abcde")), true, 44100, 2, 5},
      {"a chunk between format and data", Riff("WAVE", fmtMono + Chunk("LIST", "INFOxxxx") + data), true, 22050, 1, 8},
      {"an extended format chunk", Riff("WAVE", Chunk("fmt ", PcmFormat(1, 11025) + Le16(0)) + data), true, 11025, 1, 8},
      {"a 12-byte format and empty data", Riff("WAVE", Chunk("fmt ", PcmFormat(1, 22050).substr(0, 12)) + Chunk("data", "")), false, 0, 0, 0},
      {"a format too short to hold the rate", Riff("WAVE", Chunk("fmt ", PcmFormat(1, 22050).substr(0, 6)) + data), false, 0, 0, 0},
      {"data cut short by the end of the file", cut, false, 0, 0, 0},
      {"a data size past the end of the file", longData, false, 0, 0, 0},
      {"a RIFF size past the end of the file", longRiff, false, 0, 0, 0},
      {"another RIFF form", Riff("AVI ", fmtMono + data), false, 0, 0, 0},
      {"no format chunk", Riff("WAVE", data), false, 0, 0, 0},
      {"no data chunk", Riff("WAVE", fmtMono), false, 0, 0, 0},
      {"data before the format", Riff("WAVE", data + fmtMono), false, 0, 0, 0},
      {"no RIFF header", "this is not a wave file at all", false, 0, 0, 0},
      {"an empty file", "", false, 0, 0, 0},
      {"a header alone", "RIFF", false, 0, 0, 0},
  };
}

TEST(ZSampleFiles, WavFilesGiveTheirFormatAndData) {
  TempFolder folder;
  for (const WavCase& c : WavCorpus()) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.Write("case.wav", c.bytes);
    ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
    // A preset frequency of 8000 shows whether a refused file touched the sample.
    sample->SetFrequency(8000);
    EXPECT_EQ(sample->LoadWav(path.c_str()), c.loads);
    if (!c.loads) {
      EXPECT_EQ(sample->GetFrequency(), 8000) << "a refused file leaves the sample as it was";
      EXPECT_EQ(sample->GetSampleData(), nullptr);
      continue;
    }
    EXPECT_EQ(sample->GetFrequency(), c.frequency);
    EXPECT_EQ(sample->GetChannels(), c.channels);
    EXPECT_EQ(sample->GetDataSize(), c.size);
  }
  ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
  // A missing file and a null path are both refused.
  EXPECT_FALSE(sample->LoadWav(folder.PathOf("missing.wav").c_str()));
  EXPECT_FALSE(sample->LoadWav(nullptr));
}

TEST(ZSampleFiles, AWavFileReplacesTheDataBefore) {
  TempFolder folder;
  const std::string first = folder.Write("a.wav", WavFile(1, 22050, {5, 6, 7}));
  const std::string second = folder.Write("b.wav", WavFile(2, 44100, {1, 2, 3, 4}));
  ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
  ASSERT_TRUE(sample->LoadWav(first.c_str()));
  // Holding the first data object shows that a second load replaces it, leaving the old bytes
  // unchanged.
  ZuvPtr<IZInternalSampleData> old(sample->GetSampleData());
  ASSERT_TRUE(sample->LoadWav(second.c_str()));
  EXPECT_NE(sample->GetSampleData(), old.Get());
  // Three 16-bit samples are 6 bytes; the new file's four are 8.
  EXPECT_EQ(old->GetSize(), 6u) << "the old data is not changed, only let go";
  ASSERT_EQ(sample->GetDataSize(), 8u);
  EXPECT_EQ(std::memcmp(sample->GetDataBytes(), Samples({1, 2, 3, 4}).data(), 8), 0);
}

TEST(ZSampleFiles, VagFilesGiveTheirFrequencyAsStored) {
  TempFolder folder;
  struct VagCase {
    const char* what;
    std::string bytes;
    bool loads;
    int32_t frequency;
  };
  // The four frequency bytes are read as a little-endian 32-bit value, so the reversed bytes give
  // a large frequency that is also accepted as is.
  const std::string good = VagFile(std::string("\x44\xAC\x00\x00", 4));
  const std::vector<VagCase> cases = {
      {"44100 little-endian", good, true, 44100},
      {"the bytes of a big-endian 44100", VagFile(std::string("\x00\x00\xAC\x44", 4)), true, 1152122880},
      {"twenty bytes", good.substr(0, 20), true, 44100},
      {"nineteen bytes", good.substr(0, 19), false, 0},
      {"no signature", "VOG" + good.substr(3), false, 0},
      {"an empty file", "", false, 0},
  };
  for (const VagCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.Write("case.vag", c.bytes);
    ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
    // Channels preset to 2 show whether a refused file touched the sample; a load always sets 1.
    sample->SetChannels(2);
    ASSERT_EQ(sample->LoadVag(path.c_str()), c.loads);
    if (!c.loads) {
      EXPECT_EQ(sample->GetChannels(), 2);
      EXPECT_EQ(sample->GetSampleData(), nullptr);
      continue;
    }
    EXPECT_EQ(sample->GetFrequency(), c.frequency);
    EXPECT_EQ(sample->GetChannels(), 1);
    // The stored data is the whole file byte for byte, not only what follows the header.
    ASSERT_EQ(sample->GetDataSize(), c.bytes.size()) << "the whole file, header and all";
    EXPECT_EQ(std::memcmp(sample->GetDataBytes(), c.bytes.data(), c.bytes.size()), 0);
  }
  ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
  EXPECT_FALSE(sample->LoadVag(folder.PathOf("missing.vag").c_str()));
}

TEST(ZSampleFiles, AVagFileGivesASilentSampleFullVolume) {
  TempFolder folder;
  const std::string path = folder.Write("x.vag", VagFile(Le32(22050)));
  for (float volume : {0.0f, 0.5f}) {
    ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
    sample->SetVolume(volume);
    sample->SetFarVolume(0.25f);
    ASSERT_TRUE(sample->LoadVag(path.c_str()));
    // A volume of 0 is raised to 1 and the far volume set to 0; a non-zero volume leaves both as
    // set.
    EXPECT_EQ(sample->GetVolume(), volume == 0.0f ? 1.0f : 0.5f);
    EXPECT_EQ(sample->GetFarVolume(), volume == 0.0f ? 0.0f : 0.25f);
  }
}

TEST(ZSampleFiles, CopiesShareTheBytes) {
  TempFolder folder;
  const std::string path = folder.Write("a.wav", WavFile(2, 11025, {9, 9}));
  ZuvPtr<ZSampleData> first = Make<ZSampleData>();
  ASSERT_TRUE(first->LoadWav(path.c_str()));
  ZuvPtr<ZSampleData> second = Make<ZSampleData>();
  second->SetVolume(0.3f);
  EXPECT_FALSE(second->CopyFrom(nullptr));
  // CopyFrom refuses null; otherwise the same data object is shared, not duplicated.
  ASSERT_TRUE(second->CopyFrom(first));
  EXPECT_EQ(second->GetSampleData(), first->GetSampleData());
  EXPECT_EQ(second->GetFrequency(), 11025);
  EXPECT_EQ(second->GetChannels(), 2);
  // The copy keeps its own volume: only the data, frequency and channels are taken.
  EXPECT_EQ(second->GetVolume(), 0.3f) << "only the bytes, the frequency and the channels";
}

}  // namespace

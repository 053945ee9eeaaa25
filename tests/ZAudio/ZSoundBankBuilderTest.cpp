// The bank builder: both definition forms made into archives, the defaults
// of fields that are not there, shared sample data, stream headers, music
// folders, and broken definitions that fail without writing an archive.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "ZBankDefinitionReader.h"
#include "ZDirectMusicDescriptor.h"
#include "ZSampleData.h"
#include "ZSampleFileReader.h"
#include "ZSoundBank.h"
#include "ZSoundBankBuilder.h"
#include "ZStreamedSampleDescriptor.h"

using namespace audiotest;

namespace {

// Each test gets a fresh builder from the component factory, whose reference Attach takes over. It
// also gets two sources: boom.wav with one channel at 22050 Hz and hit.wav with two channels at
// 11025 Hz.
class BankBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IZSoundBankBuilder* raw = nullptr;
    ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZSoundBankBuilder, IID_IZSoundBankBuilder,
                                            reinterpret_cast<void**>(&raw)),
              S_OK);
    builder.Attach(raw);
    boom = folder.Write("boom.wav", WavFile(1, 22050, Level(100)));
    hit = folder.Write("hit.wav", WavFile(2, 11025, Level(50)));
  }

  // Builds the text in the given form into "out.aud"; the bank read back,
  // or null.
  ZuvPtr<ZSoundBank> Build(const std::string& text, bool newer, HRESULT* result) {
    const std::string definition = folder.Write("bank.txt", text);
    const std::string out = folder.PathOf("out.aud");
    // The old archive is removed first, so any archive found afterwards was written by this build.
    // A failed build returns a null bank, which the broken cases below rely on.
    std::remove(out.c_str());
    *result = newer ? builder->BuildBank2(out.c_str(), definition.c_str())
                    : builder->BuildBank(out.c_str(), definition.c_str());
    ZuvPtr<ZSoundBank> bank;
    if (!folder.Exists("out.aud")) return bank;
    ZSoundBank* raw = nullptr;
    EXPECT_EQ(ZSoundBank::Load(out.c_str(), &raw, nullptr), S_OK);
    bank.Attach(raw);
    return bank;
  }

  // A wrong kind of entry is reported as a test failure before the cast.
  static ZSampleData* Sample(ZSoundBank* bank, int32_t index) {
    ZSoundDescriptor* entry = bank->GetEntry(index);
    EXPECT_TRUE(entry && entry->GetClass() == &ZSampleData::c_class);
    return static_cast<ZSampleData*>(entry);
  }

  TempFolder folder;
  ZuvPtr<IZSoundBankBuilder> builder;
  std::string boom, hit;
};

// In the older form, fields are split by white space, so a sample may spread over lines as Boom
// does or sit on one line as Hit does. The numbers after LOOP or ONCE are volume, far volume, max
// distance and min distance, so 300 comes before 2.
TEST_F(BankBuilderTest, OlderFormReadsSamplesAndStreams) {
  const std::string text = "SAMPLE:\n" "Boom " + boom + " 5 LOOP\n0.5 0.1 300 2 0\n"
                           "DMUSIC ignored\n"
                           "STREAM\tWaves\tdemo\\waves.str\t1\t1\t0.5\t1.5\t2.5\n"
                           "SAMPLE Hit " + hit + " 3 ONCE 1 0 200 1 0\n";
  HRESULT hr = E_FAIL;
  ZuvPtr<ZSoundBank> bank = Build(text, false, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(bank);
  EXPECT_STREQ(bank->GetName(), folder.PathOf("out.aud").c_str());
  ASSERT_EQ(bank->GetEntryCount(), 3) << "DMUSIC and the words after it add nothing";

  ZSampleData* boomSample = Sample(bank, 0);
  EXPECT_STREQ(boomSample->GetName(), "Boom");
  EXPECT_EQ(boomSample->GetPriority(), 5);
  EXPECT_TRUE(boomSample->IsLooping());
  EXPECT_EQ(boomSample->GetVolume(), 0.5f);
  EXPECT_EQ(boomSample->GetFarVolume(), 0.1f);
  EXPECT_EQ(boomSample->GetMaxDistance(), 300.0f);
  EXPECT_EQ(boomSample->GetMinDistance(), 2.0f);
  EXPECT_EQ(boomSample->GetFrequency(), 22050);
  EXPECT_EQ(boomSample->GetDataSize(), 200u);

  // The stream's path is stored upper-cased. The older form gives a stream one channel and a
  // frequency of 0, and its last number, 2.5, is the fade-out.
  auto* waves = static_cast<ZStreamedSampleDescriptor*>(bank->GetEntry(1));
  ASSERT_EQ(waves->GetKind(), 2);
  EXPECT_STREQ(waves->GetName(), "Waves");
  EXPECT_STREQ(waves->GetPath(), "DEMO\\WAVES.STR");
  EXPECT_EQ(waves->GetPriority(), 1);
  EXPECT_EQ(waves->GetLoop(), 1);
  EXPECT_EQ(waves->GetFadeOut(), 2.5f);
  EXPECT_EQ(waves->GetChannelCount(), 1);
  EXPECT_EQ(waves->GetFrequency(), 0);
  EXPECT_EQ(waves->GetBank(), bank.Get());

  ZSampleData* hitSample = Sample(bank, 2);
  EXPECT_FALSE(hitSample->IsLooping());
  EXPECT_EQ(hitSample->GetChannels(), 2);
}

// Where the priority should be there is a word and nothing follows it. The build still succeeds,
// keeping priority 1, no loop, volume 1.0, max 200 and min 1.
TEST_F(BankBuilderTest, OlderFormFieldsThatAreNotNumbersKeepTheirDefaults) {
  HRESULT hr = E_FAIL;
  ZuvPtr<ZSoundBank> bank = Build("SAMPLE Boom " + boom + " soon\n", false, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(bank);
  ASSERT_EQ(bank->GetEntryCount(), 1);
  ZSampleData* sample = Sample(bank, 0);
  EXPECT_EQ(sample->GetPriority(), 1);
  EXPECT_FALSE(sample->IsLooping());
  EXPECT_EQ(sample->GetVolume(), 1.0f);
  EXPECT_EQ(sample->GetMaxDistance(), 200.0f);
  EXPECT_EQ(sample->GetMinDistance(), 1.0f);
}

TEST_F(BankBuilderTest, AnEmptyDefinitionGivesAnEmptyBank) {
  // The newer form skips its first line as a header, so one header line is an empty definition
  // there, as an empty file is in the older form. Both give a bank with no entries, named after
  // its path.
  for (bool newer : {false, true}) {
    HRESULT hr = E_FAIL;
    ZuvPtr<ZSoundBank> bank = Build(newer ? "header line\n" : "", newer, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->GetEntryCount(), 0);
    EXPECT_STREQ(bank->GetName(), folder.PathOf("out.aud").c_str());
  }
}

TEST_F(BankBuilderTest, NewerFormReadsEveryDefinition) {
  // The stream header is "MIC!", four 32-bit little-endian fields and 44 zero bytes. The second to
  // fourth fields are read back below as 2 channels, 32000 Hz and a buffer size of 8192.
  const std::string mic = "MIC!" + Le32(0) + Le32(2) + Le32(32000) + Le32(8192) + std::string(44, '\0');
  folder.Write("demo/waves.mic", mic);
  // Newer-form fields are tab-separated in the order the header line names, and here lines end in
  // CR LF. A source that names an earlier SAMPLE entry reuses its data. A line starting with
  // SAMPLES matches no keyword and adds no entry, which leaves four.
  const std::string text =
      "Name\tSource\tFreq\tPriority\tLoop\tFreqRand\tVol\tFar\tVolRand\tMin\tMax\r\n"
      "SAMPLE\tBoom\t" + boom + "\t0\t5\t1\t0.1\t0.8\t0.2\t0.3\t2\t500\r\n"
      "SAMPLE\tBoomHigh\tBoom\t44100\t6\t0\t0\t1\t0\t0\t1\t600\r\n"
      "SAMPLES\tnot a keyword\r\n"
      "DMUSIC\tMusic\tdemo\\music\r\n"
      "STREAM\tWaves\t" + folder.PathOf("demo/waves.mic") + "\t2\t1\t0.5\t1\t2\r\n";
  testing::internal::CaptureStdout();
  HRESULT hr = E_FAIL;
  ZuvPtr<ZSoundBank> bank = Build(text, true, &hr);
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(bank);
  ASSERT_EQ(bank->GetEntryCount(), 4);
  EXPECT_NE(printed.find("SAMPLE:\nSuccessfully created sample - Boom\n"), std::string::npos);
  EXPECT_NE(printed.find("Direct Music:\n"), std::string::npos);
  EXPECT_NE(printed.find("Reading PS2 MIC file.. "), std::string::npos);

  ZSampleData* first = Sample(bank, 0);
  EXPECT_EQ(first->GetFrequency(), 22050) << "an override of 0 keeps the file's frequency";
  EXPECT_EQ(first->GetPriority(), 5);
  EXPECT_TRUE(first->IsLooping());
  EXPECT_EQ(first->GetFrequencyRandomisation(), 0.1f);
  EXPECT_EQ(first->GetVolume(), 0.8f);
  EXPECT_EQ(first->GetFarVolume(), 0.2f);
  EXPECT_EQ(first->GetVolumeRandomisation(), 0.3f);
  EXPECT_EQ(first->GetMinDistance(), 2.0f);
  EXPECT_EQ(first->GetMaxDistance(), 500.0f);

  ZSampleData* second = Sample(bank, 1);
  // BoomHigh names Boom as its source, so it points at the same bytes and only its own fields,
  // such as the 44100 override, differ.
  EXPECT_EQ(second->GetSampleData(), first->GetSampleData()) << "the bytes are shared";
  EXPECT_EQ(second->GetFrequency(), 44100);
  EXPECT_FALSE(second->IsLooping());

  auto* music = static_cast<ZDirectMusicDescriptor*>(bank->GetEntry(2));
  ASSERT_EQ(music->GetKind(), 3);
  EXPECT_STREQ(music->GetName(), "Music");
  // Unlike the older form's stream path, the music directory keeps its case.
  EXPECT_STREQ(music->GetDirectory(), "demo\\music");
  EXPECT_EQ(music->GetPriority(), 0);
  EXPECT_EQ(music->GetBank(), bank.Get());

  auto* waves = static_cast<ZStreamedSampleDescriptor*>(bank->GetEntry(3));
  ASSERT_EQ(waves->GetKind(), 2);
  // The channel count, frequency and buffer size come from the stream's header file, not from the
  // definition line.
  EXPECT_EQ(waves->GetChannelCount(), 2);
  EXPECT_EQ(waves->GetFrequency(), 32000);
  EXPECT_EQ(waves->GetBufferSize(), 8192);
  EXPECT_EQ(waves->GetVolume(), 0.5f);
  EXPECT_NE(std::string(waves->GetPath()).find("WAVES.MIC"), std::string::npos);
}

TEST_F(BankBuilderTest, NewerFormSamplesFromVagFiles) {
  const std::string vag = folder.Write("voice.vag", VagFile(Le32(44100)));
  HRESULT hr = E_FAIL;
  // With an override of 0, the frequency comes from the VAG header, 44100, and the fifth number,
  // 0.7, is the volume.
  ZuvPtr<ZSoundBank> bank = Build("header\nSAMPLE\tVoice\t" + vag + "\t0\t1\t0\t0\t0.7\t0\t0\t1\t100\n", true, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(bank);
  ZSampleData* voice = Sample(bank, 0);
  EXPECT_EQ(voice->GetFrequency(), 44100);
  EXPECT_EQ(voice->GetVolume(), 0.7f);
}

// Broken definitions: the build fails, names the fault in the log and writes
// no archive.
// A file of `size` bytes that begins with `head`, without writing them all.
void WriteSparse(const std::string& path, const std::string& head, uint64_t size) {
  // The ofstream is a temporary, so it flushes and closes at the end of this statement, before
  // resize_file extends the file with zero bytes to the full size.
  std::ofstream(path, std::ios::binary) << head;
  std::filesystem::resize_file(path, size);
}

TEST_F(BankBuilderTest, BrokenDefinitionsFailWithTheirMessage) {
  folder.Write("short.mic", "MIC!1234");
  // Refused before anything is allocated for them: a folder (which stdio
  // would open as a file of 4 GiB) and a sample larger than a sound buffer.
  std::filesystem::create_directories(folder.PathOf("folder.vag"));
  WriteSparse(folder.PathOf("huge.vag"), VagFile(Le32(22050)), uint64_t{kZuvMaxSampleBytes} + 1);
  const std::string format = Chunk("fmt ", PcmFormat(1, 22050));
  const uint32_t dataBytes = kZuvMaxSampleBytes + 1;
  // The header declares a data chunk of kZuvMaxSampleBytes + 1 bytes and a RIFF size to match: 4
  // for "WAVE", the fmt chunk, 8 for the data tag and length, and the data. The file then runs one
  // byte past all of it.
  WriteSparse(folder.PathOf("huge.wav"),
              "RIFF" + Le32(static_cast<uint32_t>(4 + format.size() + 8 + dataBytes)) + "WAVE" +
                  format + "data" + Le32(dataBytes),
              12 + format.size() + 8 + dataBytes + 1);
  struct Broken {
    const char* what;
    std::string text;
    bool newer;
    const char* message;
  };
  // These nine numbers make a valid tail for a newer-form sample: override 0, priority 1, no loop,
  // no frequency randomisation, volume 1, far 0, no volume randomisation, min 1 and max 100.
  const std::string numbers = "\t0\t1\t0\t0\t1\t0\t0\t1\t100\n";
  // Each case names what is broken and the message the log must hold. The older-form cases have no
  // message and check only the result and the missing archive.
  const std::vector<Broken> cases = {
      {"a source defined later", "h\nSAMPLE\tA\tB" + numbers + "SAMPLE\tB\t" + boom + numbers, true,
       "Error seeking - B not found in this bank!"},
      {"a source that is no sample", "h\nDMUSIC\tM\tdir\nSAMPLE\tA\tM" + numbers, true,
       "Error - bank entry - M is NOT a SAMPLE!!!"},
      {"a missing wav file", "h\nSAMPLE\tA\t" + folder.PathOf("none.wav") + numbers, true,
       "Error creating sample from wavfile - "},
      {"a missing vag file", "h\nSAMPLE\tA\t" + folder.PathOf("none.vag") + numbers, true,
       "Error creating sample from vagfile - "},
      {"a folder as its vag file", "h\nSAMPLE\tA\t" + folder.PathOf("folder.vag") + numbers, true,
       "Error creating sample from vagfile - "},
      {"a vag file larger than a sound buffer", "h\nSAMPLE\tA\t" + folder.PathOf("huge.vag") + numbers,
       true, "Error creating sample from vagfile - "},
      {"a wav file larger than a sound buffer", "h\nSAMPLE\tA\t" + folder.PathOf("huge.wav") + numbers,
       true, "Error creating sample from wavfile - "},
      {"no name", "h\nSAMPLE\t", true, "Error EOF - whilst attempting to get text ID for sample"},
      {"no source", "h\nSAMPLE\tA\t", true, "Error reading filename for sample named: A"},
      {"no numbers", "h\nSAMPLE\tA\t" + boom + "\t", true,
       "Error reading FreqOverride, Priority, Loop or Freq Randomisation - Unexpected EOF"},
      {"half the numbers", "h\nSAMPLE\tA\t" + boom + "\t0\t1\t0\t0\t", true,
       "Error in Vol or Distance read - unexpected EOF"},
      {"a missing stream header", "h\nSTREAM\tS\t" + folder.PathOf("none.mic") + "\t0\t0\t1\t0\t0\n", true,
       "Error locating:"},
      {"a stream header too short", "h\nSTREAM\tS\t" + folder.PathOf("short.mic") + "\t0\t0\t1\t0\t0\n",
       true, "Error reading PS2 MIC header: "},
      {"a stream without numbers", "h\nSTREAM\tS\tpath\t", true,
       "Error reading Priority, Loop, Vol, Fadein or FadeOut - Unexpected EOF"},
      {"a stream without a path", "h\nSTREAM\tS", true, "Error getting streamedsample directory"},
      {"a music folder without a directory", "h\nDMUSIC\tM", true, "Error getting DMusic directory"},
      {"a music folder without a name", "h\nDMUSIC\t", true, "Error getting name of DMusic"},
      {"an older sample cut before its volumes", "SAMPLE A " + boom + " 1 LOOP\n", false, nullptr},
      {"an older sample without its numbers", "SAMPLE A " + boom, false, nullptr},
      {"an older sample whose file is missing", "SAMPLE A none.wav 1 LOOP 1 0 2 1 0\n", false, nullptr},
  };
  // Each case gets its own log capture, and stdout is captured and thrown away. hr starts at S_OK,
  // so only the build can set E_FAIL.
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    ZuvLogCapture log;
    testing::internal::CaptureStdout();
    HRESULT hr = S_OK;
    ZuvPtr<ZSoundBank> bank = Build(c.text, c.newer, &hr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_FALSE(bank) << "no archive is written";
    if (c.message) {
      EXPECT_TRUE(Logged(log, c.message)) << log.Text();
    }
  }
}

TEST_F(BankBuilderTest, FilesThatCannotBeOpenedOrWritten) {
  // A definition that does not exist gives the same code from both forms.
  EXPECT_EQ(builder->BuildBank(folder.PathOf("out.aud").c_str(), folder.PathOf("none.txt").c_str()),
            static_cast<HRESULT>(0x90000004u));
  EXPECT_EQ(builder->BuildBank2(folder.PathOf("out.aud").c_str(), folder.PathOf("none.txt").c_str()),
            static_cast<HRESULT>(0x90000004u));
  // A folder is no definition; nor is a file larger than any definition.
  std::filesystem::create_directories(folder.PathOf("folder.txt"));
  WriteSparse(folder.PathOf("huge.txt"), "SAMPLE:\n", uint64_t{ZBankDefinitionReader::kMaxFileBytes} + 1);
  {
    ZuvLogCapture quiet;
    // The log is captured here only to keep it quiet. A folder gives the same code as a missing
    // file, while a file over kMaxFileBytes gives E_OUTOFMEMORY.
    EXPECT_EQ(builder->BuildBank2(folder.PathOf("out.aud").c_str(), folder.PathOf("folder.txt").c_str()),
              static_cast<HRESULT>(0x90000004u));
    EXPECT_EQ(builder->BuildBank(folder.PathOf("out.aud").c_str(), folder.PathOf("huge.txt").c_str()),
              E_OUTOFMEMORY);
  }
  // A bank that cannot be written is not reported as built.
  const std::string definition = folder.Write("empty.txt", "");
  ZuvLogCapture quiet;
  // Any failure HRESULT has its top bit set and so is negative. The test accepts whichever failure
  // comes back for an output folder that does not exist.
  EXPECT_LT(builder->BuildBank(folder.PathOf("no/such/folder/out.aud").c_str(), definition.c_str()), 0);
}

}  // namespace

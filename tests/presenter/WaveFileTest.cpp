// Playable sounds: WAVE headers walked by chunk, PCM and the two codings
// played from memory, streamed from the disk or from a resource container,
// loops, the padded end, volume and pan, and the shared memory copies.
#include <gtest/gtest.h>

#include "CFileSystem.h"
#include "WaveTestSupport.h"

namespace {

using namespace wave_test;

constexpr size_t kBlockSamples = 2204;  // one block of 16-bit mono 22050 Hz sound

// Where the sound's file lies and how it is read.
enum class Source { Memory, Streamed, Container };

// Every test gets a fresh manual wave-out back end, a capture file and an empty memory cache from
// CSoundTest. Place and Play let one test body run the same file through each source and both
// loading modes.
class CWaveFileTest : public CSoundTest {
 public:
  // Writes the file as Q:\name (or into Q:\SOUNDS.BIG, made current) and
  // returns the name to open it by.
  std::string Place(const std::string& name, const std::string& bytes, Source source) {
    // Memory and Streamed write the same plain file on Q:. They differ only in the memory flag the
    // caller later passes to Play.
    if (source != Source::Container) {
      Put(name, bytes);
      return "Q:\\" + name;
    }
    // A container with one SFX directory holding the file is written as SOUNDS.BIG and installed
    // as the current file system, so the returned name is relative to the container and carries no
    // drive.
    media_test::FixtureDir root;
    root.dirs = {media_test::FixtureDir{"SFX", {{name, bytes}}, {}}};
    Put("SOUNDS.BIG", media_test::WriteContainer(media_test::LayOut(root)));
    InstallFileSystem(std::make_unique<CFileSystem>("Q:\\SOUNDS.BIG", nullptr));
    // Checks that the installed file system is not a pass-through one, so the Container cases
    // really read through the container.
    EXPECT_FALSE(CurrentFileSystem().IsPassThrough());
    return "SFX\\" + name;
  }

  // Plays the file on a fresh device of the format to its end; returns what
  // was captured.
  std::vector<int16_t> Play(const std::string& name, bool memory, uint16_t deviceChannels = 1, bool loop = false,
                            int rounds = 400) {
    // The device always runs at 22050 Hz and 16 bits. Coded stereo files pass deviceChannels 2, so
    // both channels appear interleaved in the capture.
    auto device = OpenDevice(22050, 16, deviceChannels);
    EXPECT_TRUE(device);
    // Returning an empty capture makes the caller's comparison fail instead of using a null
    // device.
    if (!device) return {};
    CPlayWave sound(name, device, 1.0f, memory);
    if (loop) sound.EnableLoop();
    EXPECT_TRUE(sound.Start(0)) << name;
    // A looping sound never ends, so it simply uses up all its rounds. Only non-looping sounds
    // must finish before rounds runs out.
    const int taken = PlayToEnd(sound, *device, rounds);
    if (!loop) {
      EXPECT_LT(taken, rounds) << name << " never ended";
    }
    // The capture holds everything the device consumed, including any padding after the sound,
    // which is why callers compare only the head and then check the rest.
    return CapturedSamples();
  }
};

// n is clamped to the sample count, so a short capture yields a shorter vector that fails the
// comparison rather than reading past the end.
std::vector<int16_t> Head(const std::vector<int16_t>& samples, size_t n) {
  return std::vector<int16_t>(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(std::min(n, samples.size())));
}

// A start past the end gives an empty range, which counts as all zero.
bool AllZeroFrom(const std::vector<int16_t>& samples, size_t from) {
  return std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(std::min(from, samples.size())), samples.end(),
                     [](int16_t s) { return s == 0; });
}

TEST_F(CWaveFileTest, HeadersAreWalkedByChunkAndOnlyPlayableFormatsAccepted) {
  auto device = OpenDevice();
  const std::string pcm = Bytes16(Ramp(100, 1, 3));
  // A data tag hidden inside the LIST chunk must be skipped by the chunk size, never taken as the
  // real data chunk.
  const std::string fake = "data" + Le32(4) + "oops";  // chunk-like text inside another chunk
  struct Case {
    const char* name;
    std::string file;
    bool valid;
    // The expected ratio is 1 for PCM, 4 for average 2 (IMA) and 2 for average 1 (delta). dataSize
    // is always the 200 raw bytes of 100 samples, since memory holds the undecoded file data.
    uint32_t ratio;
    uint32_t dataSize;
  };
  std::string truncated = WaveFile(Pcm(1, 22050, 16), pcm);
  // The four bytes after the first data tag are its size. Setting them to 0x7FFFFFFF declares data
  // far past the file's end.
  truncated.replace(truncated.find("data") + 4, 4, Le32(0x7FFFFFFF));
  // Here the format follows the data, and the 3-byte JUNK chunk needs its pad byte skipped to
  // reach the fmt chunk.
  const std::string formatAfterData =
      Chunk("RIFF", "WAVE" + Chunk("data", pcm) + Chunk("JUNK", "xyz") + FmtChunk(Pcm(1, 22050, 16)));
  // Rejected cases include real codec tags, the average-based codings at 8 bits, three channels,
  // and a fmt chunk of 14 bytes, shorter than the 16 that FmtChunk writes.
  const Case cases[] = {
      {"plain PCM", WaveFile(Pcm(1, 22050, 16), pcm), true, 1, 200},
      {"LIST between fmt and data", WaveFile(Pcm(1, 22050, 16), pcm, Chunk("LIST", "INFOISFT" + fake)), true, 1, 200},
      {"odd chunk with its pad byte", WaveFile(Pcm(1, 22050, 16), pcm, Chunk("note", "abc")), true, 1, 200},
      {"format after the data", formatAfterData, true, 1, 200},
      {"average 2: IMA", WaveFile(Coded(1, 2), pcm), true, 4, 200},
      {"average 1: 8-bit delta", WaveFile(Coded(2, 1), pcm), true, 2, 200},
      {"8-bit stereo PCM", WaveFile(Pcm(2, 22050, 8), pcm), true, 1, 200},
      {"data size past the end", truncated, false, 0, 0},
      {"standard IMA", WaveFile({0x11, 1, 22050, 11100, 512, 4}, pcm), false, 0, 0},
      {"MS ADPCM", WaveFile({0x02, 1, 22050, 11155, 512, 4}, pcm), false, 0, 0},
      {"float", WaveFile({0x03, 1, 22050, 88200, 4, 32}, pcm), false, 0, 0},
      {"A-law", WaveFile({0x06, 1, 22050, 22050, 1, 8}, pcm), false, 0, 0},
      {"coded 8-bit", WaveFile({0x01, 1, 22050, 1, 1, 8}, pcm), false, 0, 0},
      {"three channels", WaveFile(Pcm(3, 22050, 16), pcm), false, 0, 0},
      {"short fmt", Chunk("RIFF", "WAVE" + Chunk("fmt ", std::string(14, '\1')) + Chunk("data", pcm)), false, 0, 0},
      {"no data", Chunk("RIFF", "WAVE" + FmtChunk(Pcm(1, 22050, 16))), false, 0, 0},
      {"no RIFF", "JUNK" + WaveFile(Pcm(1, 22050, 16), pcm), false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own name, H0 to H17, so no case can open an earlier case's file or cache
    // entry.
    const std::string name = "Q:\\H" + std::to_string(n++) + ".WAV";
    // Put takes the name without its Q: prefix, which substr(3) strips.
    Put(name.substr(3), c.file);
    CPlayWave sound(name, device, 1.0f, true);
    EXPECT_EQ(sound.IsValid(), c.valid) << c.name;
    // Also checking IsValid keeps the getters from running on a sound that failed unexpectedly.
    if (!c.valid || !sound.IsValid()) continue;
    EXPECT_EQ(sound.GetRatio(), c.ratio) << c.name;
    ASSERT_EQ(sound.GetDataSize(), c.dataSize) << c.name;
    EXPECT_EQ(AsString(*sound.GetMemoryData()), pcm) << c.name;
  }
  CPlayWave missing("Q:\\NONE.WAV", device, 1.0f, false);
  EXPECT_FALSE(missing.Start(0));
  EXPECT_FALSE(missing.IsValid());
}

TEST_F(CWaveFileTest, PcmPlaysExactlyFromMemoryDiskAndContainer) {
  // The ramp covers 6612 samples, exactly three blocks. It climbs from -30000 by 9 to 29499, so no
  // sample wraps.
  const std::vector<int16_t> ramp = Ramp(3 * kBlockSamples, -30000, 9);
  // The LIST chunk's text contains "data", which must not be taken as the data chunk.
  const std::string file = WaveFile(Pcm(1, 22050, 16), Bytes16(ramp), Chunk("LIST", "INFOdata"));
  const struct {
    Source source;
    bool memory;
    const char* name;
  } cases[] = {{Source::Memory, true, "memory"}, {Source::Streamed, false, "disk"}, {Source::Container, false, "container"},
               {Source::Container, true, "container, memory"}};
  for (const auto& c : cases) {
    const std::string name = Place("RAMP.WAV", file, c.source);
    const std::vector<int16_t> played = Play(name, c.memory);
    EXPECT_EQ(Head(played, ramp.size()), ramp) << c.name;
    EXPECT_TRUE(AllZeroFrom(played, ramp.size())) << c.name;
    // The cache is cleared and any container file system is removed, so the next case opens its
    // file the way its own source says.
    CWaveCache::Get().Clear();
    ResetFileSystems();
  }
}

TEST_F(CWaveFileTest, CodedFilesPlayAsTheReferenceDecodersDecodeThem) {
  // 1500 bytes decode to 3000 IMA samples (two nibbles a byte) but only 1500 delta samples (one
  // byte each), in both mono and stereo.
  const std::vector<uint8_t> data = Noise(1500, 7);  // not a whole number of blocks
  struct Case {
    const char* name;
    uint32_t average;
    uint16_t channels;
    std::vector<int16_t> expected;
  };
  const Case cases[] = {
      {"IMA mono", 2, 1, DecodeImaReference(data, 1)},
      {"IMA stereo", 2, 2, DecodeImaReference(data, 2)},
      {"delta mono", 1, 1, DecodeDelta8Reference(data, 1)},
      {"delta stereo", 1, 2, DecodeDelta8Reference(data, 2)},
  };
  for (const Case& c : cases) {
    for (Source source : {Source::Memory, Source::Streamed}) {
      const std::string name = Place("CODED.WAV", WaveFile(Coded(c.channels, c.average), AsString(data)), source);
      const std::vector<int16_t> played = Play(name, source == Source::Memory, c.channels);
      EXPECT_EQ(Head(played, c.expected.size()), c.expected) << c.name;
      EXPECT_TRUE(AllZeroFrom(played, c.expected.size())) << c.name;
      CWaveCache::Get().Clear();
    }
  }
}

TEST_F(CWaveFileTest, LoopsRestartTheDataAndTheDecoder) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<int16_t> once;
  };
  // 3306 samples, one and a half blocks, so each loop restart falls in the middle of a block.
  const std::vector<int16_t> ramp = Ramp(kBlockSamples * 3 / 2, 5, 7);
  // 734 coded bytes give 1468 IMA samples. Each repetition can only match the reference if the
  // predictor and index restart from zero at the loop.
  const std::vector<uint8_t> coded = Noise(kBlockSamples / 3, 3);
  const Case cases[] = {
      {"PCM", WaveFile(Pcm(1, 22050, 16), Bytes16(ramp)), ramp},
      {"IMA", WaveFile(Coded(1, 2), AsString(coded)), DecodeImaReference(coded, 1)},
  };
  for (const Case& c : cases) {
    for (bool memory : {true, false}) {
      const std::string name = Place("LOOP.WAV", c.file, Source::Streamed);
      // Twelve rounds are enough for four repetitions: 4 x 3306 samples is about six blocks.
      const std::vector<int16_t> played = Play(name, memory, 1, true, 12);
      // This assert keeps std::equal from reading past the capture.
      ASSERT_GE(played.size(), 4 * c.once.size()) << c.name;
      for (size_t rep = 0; rep < 4; ++rep)
        EXPECT_TRUE(std::equal(c.once.begin(), c.once.end(), played.begin() + static_cast<std::ptrdiff_t>(rep * c.once.size())))
            << c.name << " repetition " << rep;
      CWaveCache::Get().Clear();
    }
  }
}

TEST_F(CWaveFileTest, RawFilesAreSixteenBitMonoSamples) {
  // 2221 samples, one block plus 17, from 100 down by 5 to -11000, with no header in the file.
  const std::vector<int16_t> ramp = Ramp(kBlockSamples + 17, 100, -5);
  Put("VOICE.PCM", Bytes16(ramp));
  for (bool memory : {false, true}) {
    const std::vector<int16_t> played = Play("Q:\\VOICE.PCM", memory);
    EXPECT_EQ(Head(played, ramp.size()), ramp) << (memory ? "memory" : "streamed");
  }
}

TEST_F(CWaveFileTest, TheLastBlockIsPaddedAndTheSoundEndsAfterEighteenBlocksComeBack) {
  // 5408 bytes are two full 8-bit blocks plus 1000 bytes of a third. Three blocks are 6612 bytes,
  // so 1204 bytes of padding follow.
  const std::string data(2 * 2204 + 1000, static_cast<char>(200));  // 8-bit mono: 2204 bytes a block
  Put("SHORT.WAV", WaveFile(Pcm(1, 22050, 8), data));
  auto device = OpenDevice(22050, 8, 1);
  CPlayWave sound("Q:\\SHORT.WAV", device, 1.0f, false);
  ASSERT_TRUE(sound.Start(0));
  int returned = 0;
  // The loop is bounded at 60 rounds. returned adds up the blocks the device hands back in each
  // round.
  for (int round = 0; round < 60 && sound.IsPlaying() && !sound.HasEnded(); ++round) {
    sound.Update();
    returned += static_cast<int>(zwin::WaveOutAdvance(device->GetHandle(), 1));
    if (returned < 18) {
      EXPECT_TRUE(sound.IsPlaying()) << "ended after only " << returned << " blocks";
      EXPECT_FALSE(sound.HasEnded());
    }
  }
  EXPECT_TRUE(!sound.IsPlaying() || sound.HasEnded());
  EXPECT_LE(returned, 20);
  const std::string played = Captured();
  ASSERT_GE(played.size(), 3 * 2204u);
  EXPECT_EQ(played.substr(0, data.size()), data);
  EXPECT_EQ(played.substr(data.size(), 3 * 2204 - data.size()), std::string(3 * 2204 - data.size(), '\x7F'))
      << "padded with the 8-bit silence";
}

TEST_F(CWaveFileTest, VolumeAndPanKeepBothHalvesInRange) {
  Put("V.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(10, 0, 1))));
  auto device = OpenDevice();
  auto halves = [](const CPlayWave& s) {
    return std::pair<uint32_t, uint32_t>(s.GetVolumeWord() >> 16, s.GetVolumeWord() & 0xFFFF);
  };
  using Halves = std::pair<uint32_t, uint32_t>;  // high (left), low (right)
  {
    CPlayWave sound("Q:\\V.WAV", device, 1.0f, true);
    EXPECT_EQ(halves(sound), Halves(65535, 65535));
    sound.SetPan(50);
    // Pan 50 scales the left half to 50% of 65535, which is 32767.
    EXPECT_EQ(halves(sound), Halves(32767, 65535));
    sound.SetVolume(50);
    // Left was 32767 of 65535, which is 49 whole percent, and 49% of the new 32767 is 16055.
    EXPECT_EQ(halves(sound), Halves(16055, 32767)) << "the quieter half keeps its whole-percent ratio";
    sound.SetPan(-50);
    EXPECT_EQ(halves(sound), Halves(16055, 16383));
    sound.SetPan(0);
    EXPECT_EQ(halves(sound), Halves(16383, 16383));
    sound.SetPan(250);
    EXPECT_EQ(halves(sound), Halves(0, 16383)) << "pan is limited to -100..100";
    sound.SetVolume(150);
    EXPECT_EQ(halves(sound), Halves(0, 65535));
    sound.SetPan(0);
    sound.SetVolume(-20);
    EXPECT_EQ(halves(sound), Halves(0, 0));
  }
  {
    // The factor multiplies the volume, and the result is capped at full, 65535.
    CPlayWave loud("Q:\\V.WAV", device, 1.5f, true);
    EXPECT_EQ(halves(loud), Halves(65535, 65535)) << "a volume over 100 stays full";
    CPlayWave half("Q:\\V.WAV", device, 0.5f, true);
    EXPECT_EQ(halves(half), Halves(32767, 32767));
    half.SetVolume(100);
    EXPECT_EQ(halves(half), Halves(32767, 32767)) << "percent x factor";
    // A voice exists only after Start, so the per-voice levels are checked after it.
    ASSERT_TRUE(half.Start(0));
    half.SetPan(50);
    ASSERT_NE(half.GetVoice(), nullptr);
    // Right works the same way: 32767 x 100 / 65535 gives 49, then 49 x 128 / 100 gives 62.
    EXPECT_EQ(half.GetVoice()->GetLeftLevel(), 30) << "(16383 x 100 / 65535) x 128 / 100";
    EXPECT_EQ(half.GetVoice()->GetRightLevel(), 62);
  }
}

TEST_F(CWaveFileTest, MemorySoundsShareOneCopyPerName) {
  Put("SHARED.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(500, 0, 2))));
  auto device = OpenDevice();
  CWaveCache& cache = CWaveCache::Get();
  auto first = std::make_unique<CPlayWave>("Q:\\SHARED.WAV", device, 1.0f, true);
  // A lower-case spelling of the name reaches the same cache entry.
  auto second = std::make_unique<CPlayWave>("q:\\shared.wav", device, 1.0f, true);
  ASSERT_TRUE(first->IsValid());
  ASSERT_TRUE(second->IsValid());
  EXPECT_EQ(first->GetMemoryData(), second->GetMemoryData());
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  // 1000 bytes: 500 samples of 16 bits.
  EXPECT_EQ(cache.GetTotalBytes(), 1000u);
  // The entry outlives the first sound while the second still holds it.
  first.reset();
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  ASSERT_TRUE(second->Start(0));
  // Releasing the last holder removes the entry and its bytes, even after the sound was started.
  second.reset();
  EXPECT_EQ(cache.GetEntryCount(), 0u);
  EXPECT_EQ(cache.GetTotalBytes(), 0u);
}

TEST_F(CWaveFileTest, ASoundWithoutAVoiceStaysSilent) {
  Put("A.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(500, 0, 2))));
  Put("FAST.WAV", WaveFile(Pcm(1, 44100, 16), Bytes16(Ramp(500, 0, 2))));
  auto device = OpenDevice();
  // A 44100 Hz file is valid but cannot start on a 22050 Hz device.
  CPlayWave otherRate("Q:\\FAST.WAV", device, 1.0f, true);
  EXPECT_TRUE(otherRate.IsValid());
  EXPECT_FALSE(otherRate.Start(0)) << "another sample rate";
  EXPECT_FALSE(otherRate.IsPlaying());

  std::vector<std::unique_ptr<CPlayWave>> sounds;
  // On this device only four sounds get a voice; the fifth Start fails.
  for (int i = 0; i < 5; ++i) {
    sounds.push_back(std::make_unique<CPlayWave>("Q:\\A.WAV", device, 1.0f, false));
    EXPECT_EQ(sounds.back()->Start(0), i < 4) << i;
  }
  // A sound destroyed while it plays lets its voice go at once.
  sounds[0]->Update();
  EXPECT_TRUE(sounds[0]->IsPlaying());
  sounds[0].reset();
  // Destroying the first sound frees its voice for the fifth.
  EXPECT_TRUE(sounds[4]->Start(0));
}

// A sound held in memory whose file is cut: before its data chunk the sound
// is simply invalid; once the data chunk has begun, the data is a short read
// ("Failed to read data.", and a line on standard error names the file).
// Streamed, the same file plays the data it holds.
TEST_F(CWaveFileTest, AMemorySoundCutAtEachChunkBoundaryOrInItsData) {
  auto device = OpenDevice();
  const std::string pcm = Bytes16(Ramp(100, 1, 3));
  // The header is 44 bytes. Lengths up to 40 stop before the data chunk's size field, and from 44
  // on the data is cut short.
  const std::string whole = WaveFile(Pcm(1, 22050, 16), pcm);  // RIFF 12, fmt 24, data 8 + 200
  ASSERT_EQ(whole.size(), 244u);
  struct Case {
    size_t length;
    bool valid;
    bool shortRead;
  };
  const Case cases[] = {
      {0, false, false},   {4, false, false},   {12, false, false}, {20, false, false},
      {36, false, false},  {40, false, false},  {44, false, true},  {45, false, true},
      {144, false, true},  {243, false, true},  {244, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string name = "C" + std::to_string(n++) + ".WAV";
    Put(name, whole.substr(0, c.length));
    // Boxes are cleared per case so exactly one message box can be counted. Stderr is captured
    // only around construction, where the data is loaded.
    m_sink.boxes.clear();
    testing::internal::CaptureStderr();
    CPlayWave sound("Q:\\" + name, device, 1.0f, true);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sound.IsValid(), c.valid);
    EXPECT_EQ(sound.Start(0), c.valid);
    if (c.shortRead) {
      ASSERT_EQ(m_sink.boxes.size(), 1u);
      EXPECT_EQ(m_sink.boxes[0].text, "Failed to read data.");
      EXPECT_EQ(m_sink.boxes[0].caption, "Erreur");
      // c.length - 44 is the data actually held, for example 144 - 44 gives 100 of 200 bytes.
      EXPECT_NE(errors.find("Reelplay: Q:\\" + name + ": the sound's data is cut short (" +
                            std::to_string(c.length - 44) + " of 200 bytes)"),
                std::string::npos)
          << errors;
    } else {
      EXPECT_TRUE(m_sink.boxes.empty());
    }
    // A sound that fails to load leaves no cache entry.
    EXPECT_EQ(CWaveCache::Get().GetEntryCount(), c.valid ? 1u : 0u);
  }

  // Streamed, a file cut in its data plays what it holds, then silence.
  Put("CUT.WAV", whole.substr(0, 144));
  // 144 bytes hold 100 data bytes, which is the 50 samples of the next line. Streaming shows no
  // message box.
  const std::vector<int16_t> played = Play("Q:\\CUT.WAV", false);
  const std::vector<int16_t> held = Ramp(50, 1, 3);
  EXPECT_EQ(Head(played, held.size()), held);
  EXPECT_TRUE(AllZeroFrom(played, held.size()));
  EXPECT_TRUE(m_sink.boxes.empty());
}

}  // namespace

// A whole run of the sound path as a script drives it: the device opened by
// message, two "Wave" objects made by their factory (one held in memory, one
// IMA-coded and streamed from a resource container), each started with a
// waiting START, played through the manual wave output into a WAV capture,
// and the device closed. The capture holds the played samples exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CFileSystem.h"
#include "SoundObjectTestSupport.h"

namespace {

using namespace wave_test;

TEST_F(CSoundObjectTest, TheCapturedRunHoldsThePlayedSamplesExactly) {
  const std::vector<int16_t> ramp = Ramp(3 * 2204, -20000, 13);
  const std::vector<uint8_t> coded = Noise(3000, 11);
  const std::vector<int16_t> decoded = DecodeImaReference(coded, 1);
  Put("MUSIC/RAMP.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(ramp), Chunk("LIST", "INFOdata")));
  media_test::FixtureDir root;
  root.files = {{"VOICE.WAV", WaveFile(Coded(1, 2), AsString(coded))}};
  Put("SPEECH.BIG", media_test::WriteContainer(media_test::LayOut(root)));
  InstallFileSystem(std::make_unique<CFileSystem>("Q:\\SPEECH.BIG", nullptr));

  Send(SoundMsg::kOpenDevice, kIdWaveSound, Packed(16, 1), 22050);
  Tick();
  ASSERT_TRUE(m_waveSound->IsOpen());
  CRPPlayWave* music = MakeWave(3, "Q:\\MUSIC\\RAMP.WAV", true);
  CRPPlayWave* speech = MakeWave(4, "VOICE.WAV");
  ASSERT_TRUE(music->IsLoaded());
  ASSERT_TRUE(speech->IsLoaded());

  for (int16_t id : {3, 4}) {
    auto counter = Send(SoundMsg::kStart, id, RPValue(), RPValue(), true);
    Tick();
    ASSERT_EQ(*counter, 1) << id;
    const int rounds = RunUntilReleased(counter);
    EXPECT_LT(rounds, 60) << id;
    ASSERT_EQ(*counter, 0) << id;
  }
  Send(SoundMsg::kCloseDevice, kIdWaveSound);
  Tick();
  EXPECT_FALSE(m_waveSound->IsOpen());

  // The capture is a 16-bit mono 22050 Hz WAV file.
  std::ifstream in(m_capture, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(file.size(), 44u);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(file.substr(8, 4), "WAVE");
  const std::string fmt = file.substr(file.find("fmt ") + 8, 16);
  EXPECT_EQ(fmt, Le16(1) + Le16(1) + Le32(22050) + Le32(44100) + Le16(2) + Le16(16));

  const std::vector<int16_t> played = CapturedSamples();
  const auto first = std::search(played.begin(), played.end(), ramp.begin(), ramp.end());
  ASSERT_NE(first, played.end()) << "the ramp was played whole";
  EXPECT_EQ(first, played.begin());
  const auto second = std::search(first + static_cast<std::ptrdiff_t>(ramp.size()), played.end(), decoded.begin(),
                                  decoded.end());
  ASSERT_NE(second, played.end()) << "the decoded speech follows";
  // Between and after the sounds only silence.
  EXPECT_TRUE(std::all_of(first + static_cast<std::ptrdiff_t>(ramp.size()), second, [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::all_of(second + static_cast<std::ptrdiff_t>(decoded.size()), played.end(),
                          [](int16_t s) { return s == 0; }));
}

}  // namespace

namespace {

// The same path with the driver's callback on SDL's audio thread (the dummy
// driver plays in real time): the sound plays to its end and its sender is
// released, with the main thread and the audio thread taking turns.
// A suite of its own: where SDL has no audio driver it skips, which ctest
// then shows.
class CSoundObjectOnAudioThreadTest : public CSoundObjectTest {};

TEST_F(CSoundObjectOnAudioThreadTest, ASoundPlaysToItsEnd) {
  zwin::SetWaveOutBackend(zwin::WaveOutBackend::Sdl);
  Put("BEEP.WAV", wave_test::WaveFile(wave_test::Pcm(1, 22050, 16), wave_test::Bytes16(wave_test::Ramp(4000, 0, 5))));
  OpenDeviceByMessage();
  if (!m_waveSound->IsOpen()) GTEST_SKIP() << "no SDL audio driver here";
  MakeWave(3, "Q:\\BEEP.WAV");
  auto counter = Send(SoundMsg::kStart, 3, RPValue(), RPValue(), true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (*counter != 0 && std::chrono::steady_clock::now() < deadline) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(*counter, 0) << "the sound never ended";
  Send(SoundMsg::kCloseDevice, kIdWaveSound);
  Tick();
  EXPECT_FALSE(m_waveSound->IsOpen());
}

}  // namespace

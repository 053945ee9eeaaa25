#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "win/winmm.h"
#include "win/winmm_doubles.h"

namespace {

WAVEFORMATEX Pcm(DWORD rate, WORD bits, WORD channels) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(bits * channels / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// What the callback saw: messages and the blocks of WOM_DONE, in order.
struct Recorder {
  std::mutex lock;
  std::condition_variable cv;
  std::vector<UINT> messages;
  std::vector<WAVEHDR*> done;
  HWAVEOUT device = nullptr;
  WAVEHDR* writeOnFirstDone = nullptr;  // written back from inside the callback

  static void CALLBACK Proc(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* self = reinterpret_cast<Recorder*>(instance);
    std::lock_guard<std::mutex> g(self->lock);
    self->messages.push_back(message);
    if (message == WOM_DONE) {
      self->done.push_back(reinterpret_cast<WAVEHDR*>(param1));
      if (self->writeOnFirstDone) {
        WAVEHDR* h = self->writeOnFirstDone;
        self->writeOnFirstDone = nullptr;
        EXPECT_EQ(waveOutWrite(device, h, sizeof *h), MMSYSERR_NOERROR);
      }
    }
    self->cv.notify_all();
  }
  bool WaitDone(size_t count, int seconds) {
    std::unique_lock<std::mutex> g(lock);
    return cv.wait_for(g, std::chrono::seconds(seconds), [&] { return done.size() >= count; });
  }
};

class ManualWaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zwin-winmm-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    zwin::SetWaveOutBackend(zwin::WaveOutBackend::Manual);
  }
  void TearDown() override {
    zwin::SetWaveOutBackend(zwin::WaveOutBackend::Sdl);
    zwin::SetWaveOutCapture("");
    zwin::SetWaveOutRefusedFormats({});
    std::remove((dir_ + "/capture.wav").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(ManualWaveOutTest, FormatQueryAcceptsTheTableAndHonoursRefusals) {
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
  struct Case {
    WAVEFORMATEX format;
    MMRESULT result;
  };
  WAVEFORMATEX badAlign = Pcm(22050, 16, 2);
  badAlign.nBlockAlign = 2;
  WAVEFORMATEX adpcm = Pcm(22050, 16, 1);
  adpcm.wFormatTag = 17;
  const Case cases[] = {
      {Pcm(22050, 16, 1), MMSYSERR_NOERROR}, {Pcm(44100, 16, 2), MMSYSERR_NOERROR},
      {Pcm(11025, 8, 1), MMSYSERR_NOERROR},  {Pcm(48000, 16, 2), WAVERR_BADFORMAT},
      {Pcm(22050, 24, 1), WAVERR_BADFORMAT}, {Pcm(22050, 16, 3), WAVERR_BADFORMAT},
      {badAlign, WAVERR_BADFORMAT},          {adpcm, WAVERR_BADFORMAT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &c.format, 0, 0, WAVE_FORMAT_QUERY), c.result)
        << c.format.nSamplesPerSec << " " << c.format.wBitsPerSample << " " << c.format.nChannels;
  EXPECT_EQ(waveOutOpen(nullptr, 1, &cases[0].format, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_BADDEVICEID);

  // The sound-device fallback: 16-bit mono refused, then 8-bit stereo.
  zwin::SetWaveOutRefusedFormats({Pcm(22050, 16, 1), Pcm(22050, 8, 2)});
  EXPECT_EQ(waveOutOpen(nullptr, 0, &cases[0].format, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
  WAVEFORMATEX stereo8 = Pcm(22050, 8, 2), mono8 = Pcm(22050, 8, 1);
  EXPECT_EQ(waveOutOpen(nullptr, 0, &stereo8, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
  EXPECT_EQ(waveOutOpen(nullptr, 0, &mono8, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);

  WAVEOUTCAPSA caps{};
  EXPECT_EQ(waveOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_TRUE(caps.dwSupport & WAVECAPS_VOLUME);
  EXPECT_EQ(waveOutGetDevCapsA(3, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

TEST_F(ManualWaveOutTest, BlocksFinishInOrderAndAreCaptured) {
  const std::string wav = dir_ + "/capture.wav";
  zwin::SetWaveOutCapture(wav);
  WAVEFORMATEX format = Pcm(22050, 16, 1);
  Recorder rec;
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Recorder::Proc),
                        reinterpret_cast<DWORD_PTR>(&rec), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  ASSERT_EQ(rec.messages, std::vector<UINT>{WOM_OPEN});

  // A ring of 5 blocks of 8 samples each; sample k of block b is b*100 + k.
  constexpr int kBlocks = 5, kSamples = 8;
  std::vector<std::vector<int16_t>> data(kBlocks, std::vector<int16_t>(kSamples));
  std::vector<WAVEHDR> hdr(kBlocks);
  for (int b = 0; b < kBlocks; ++b) {
    for (int k = 0; k < kSamples; ++k) data[b][k] = static_cast<int16_t>(b * 100 + k);
    hdr[b] = WAVEHDR{};
    hdr[b].lpData = reinterpret_cast<LPSTR>(data[b].data());
    hdr[b].dwBufferLength = kSamples * 2;
    EXPECT_EQ(waveOutWrite(h, &hdr[b], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(h, &hdr[b], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  for (int b = 0; b < 4; ++b) ASSERT_EQ(waveOutWrite(h, &hdr[b], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutWrite(h, &hdr[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutUnprepareHeader(h, &hdr[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);
  rec.writeOnFirstDone = &hdr[4];  // refilled from inside the callback

  EXPECT_EQ(zwin::WaveOutAdvance(h, 2), 2u);
  ASSERT_EQ(rec.done, (std::vector<WAVEHDR*>{&hdr[0], &hdr[1]}));
  EXPECT_EQ(hdr[0].dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_EQ(hdr[2].dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_INQUEUE);
  MMTIME t{};
  t.wType = TIME_SAMPLES;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.sample, 16u);
  t.wType = TIME_SMPTE;  // not offered: bytes instead
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.wType, TIME_BYTES);
  EXPECT_EQ(t.u.cb, 32u);

  // Paused, nothing is consumed; half volume on the left (the only) channel.
  EXPECT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  EXPECT_EQ(zwin::WaveOutAdvance(h, 1), 0u);
  EXPECT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutSetVolume(h, 0xFFFF0000u | 32768u), MMSYSERR_NOERROR);
  DWORD volume = 0;
  EXPECT_EQ(waveOutGetVolume(h, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFF8000u);
  EXPECT_EQ(zwin::WaveOutAdvance(h, 1), 1u);
  ASSERT_EQ(waveOutSetVolume(h, 0xFFFFFFFFu), MMSYSERR_NOERROR);

  // Reset hands back the rest, in order, and rewinds the position.
  EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  EXPECT_EQ(rec.done, (std::vector<WAVEHDR*>{&hdr[0], &hdr[1], &hdr[2], &hdr[3], &hdr[4]}));
  for (auto& x : hdr) {
    EXPECT_EQ(x.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(h, &x, sizeof x), MMSYSERR_NOERROR);
  }
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.cb, 0u);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(rec.messages.back(), WOM_CLOSE);
  EXPECT_EQ(waveOutWrite(h, &hdr[0], sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);

  // The capture holds blocks 0, 1 and the half-volume block 2, behind a
  // header whose sizes are up to date.
  std::ifstream f(wav, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string file = ss.str();
  ASSERT_EQ(file.size(), 44u + 3 * kSamples * 2);
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8 |
                                 static_cast<uint8_t>(file[at + 2]) << 16 | static_cast<uint8_t>(file[at + 3]) << 24);
  };
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(4), file.size() - 8);
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(24), 22050u);
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(le32(40), 3u * kSamples * 2);
  std::vector<int16_t> samples(3 * kSamples);
  std::memcpy(samples.data(), file.data() + 44, samples.size() * 2);
  for (int k = 0; k < kSamples; ++k) {
    EXPECT_EQ(samples[k], k);
    EXPECT_EQ(samples[kSamples + k], 100 + k);
    EXPECT_EQ(samples[2 * kSamples + k], (200 + k) * 32768 / 65535);
  }
}

TEST(SdlWaveOut, PlaysAndClosesWithoutHanging) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  zwin::SetWaveOutBackend(zwin::WaveOutBackend::Sdl);
  ASSERT_GE(waveOutGetNumDevs(), 1u);
  WAVEFORMATEX format = Pcm(22050, 16, 1);
  Recorder rec;
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, 0, &format, reinterpret_cast<DWORD_PTR>(&Recorder::Proc),
                        reinterpret_cast<DWORD_PTR>(&rec), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  // Three blocks of 0.1 s; the dummy driver consumes them in real time.
  std::vector<std::vector<char>> data(3, std::vector<char>(4408, 0));
  std::vector<WAVEHDR> hdr(3);
  for (int b = 0; b < 3; ++b) {
    hdr[b] = WAVEHDR{};
    hdr[b].lpData = data[b].data();
    hdr[b].dwBufferLength = 4408;
    ASSERT_EQ(waveOutPrepareHeader(h, &hdr[b], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    zwin::WithWaveOutLock(h, [&] { EXPECT_EQ(waveOutWrite(h, &hdr[b], sizeof(WAVEHDR)), MMSYSERR_NOERROR); });
  }
  ASSERT_TRUE(rec.WaitDone(3, 10));
  {
    std::lock_guard<std::mutex> g(rec.lock);
    EXPECT_EQ(rec.done, (std::vector<WAVEHDR*>{&hdr[0], &hdr[1], &hdr[2]}));
  }
  MMTIME t{};
  t.wType = TIME_MS;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_GE(t.u.ms, 299u);
  // A block still queued at the end is handed back by the reset.
  ASSERT_EQ(waveOutWrite(h, &hdr[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  for (auto& x : hdr) EXPECT_EQ(waveOutUnprepareHeader(h, &x, sizeof x), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(rec.messages.back(), WOM_CLOSE);
}

}  // namespace

// ---- The system's output missing or busy -------------------------------------

namespace {

using zwin::ScriptedSoundSystem;
using zwin::SoundSystemScope;

// Opens a 22050 Hz 16-bit mono output and plays two blocks of 50 ms on it:
// true when both came back (in order) within a few seconds and the
// position then reads at least their length. The device is closed again.
void ExpectPlaysInRealTime(HWAVEOUT h, Recorder& rec) {
  std::vector<std::vector<char>> data(2, std::vector<char>(2205 * 2, 1));
  std::vector<WAVEHDR> hdr(2);
  const auto begun = std::chrono::steady_clock::now();
  for (int b = 0; b < 2; ++b) {
    hdr[b] = WAVEHDR{};
    hdr[b].lpData = data[b].data();
    hdr[b].dwBufferLength = static_cast<DWORD>(data[b].size());
    ASSERT_EQ(waveOutPrepareHeader(h, &hdr[b], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    zwin::WithWaveOutLock(h, [&] { EXPECT_EQ(waveOutWrite(h, &hdr[b], sizeof(WAVEHDR)), MMSYSERR_NOERROR); });
  }
  ASSERT_TRUE(rec.WaitDone(2, 5));
  // Taken as a device would play them: not at once.
  EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(90));
  {
    std::lock_guard<std::mutex> g(rec.lock);
    EXPECT_EQ(rec.done, (std::vector<WAVEHDR*>{&hdr[0], &hdr[1]}));
  }
  MMTIME t{};
  t.wType = TIME_MS;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_GE(t.u.ms, 99u);
  for (auto& x : hdr) EXPECT_EQ(waveOutUnprepareHeader(h, &x, sizeof x), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(rec.messages.back(), WOM_CLOSE);
}

}  // namespace

TEST(SystemWaveOut, WithoutASoundDeviceASilentOutputPlaysAndABusyDeviceIsReported) {
  const struct {
    const char* what;
    bool driverStarts;
    int devices;
    MMRESULT result;
    std::string notice;
  } cases[] = {
      // No device at all: a silent output, said once on standard error.
      {"no driver", false, 0, MMSYSERR_NOERROR, "zwin: no sound device (no driver); sound plays silently\n"},
      {"a driver that lists no device", true, 0, MMSYSERR_NOERROR,
       "zwin: no sound device (Device or resource busy); sound plays silently\n"},
      // A device that exists but does not open is in use elsewhere.
      {"a listed device that does not open", true, 1, MMSYSERR_ALLOCATED, ""},
      {"a driver that cannot tell its devices", true, -1, MMSYSERR_ALLOCATED, ""},
  };
  WAVEFORMATEX format = Pcm(22050, 16, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSoundSystem system(c.driverStarts, c.devices);
    SoundSystemScope scope(&system);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    // The format query asks no device.
    EXPECT_EQ(waveOutOpen(nullptr, 0, &format, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    Recorder rec;
    HWAVEOUT h = nullptr;
    ::testing::internal::CaptureStderr();
    const MMRESULT result = waveOutOpen(&h, 0, &format, reinterpret_cast<DWORD_PTR>(&Recorder::Proc),
                                        reinterpret_cast<DWORD_PTR>(&rec), CALLBACK_FUNCTION);
    // A second output of the same run says nothing more.
    HWAVEOUT second = nullptr;
    if (result == MMSYSERR_NOERROR) {
      EXPECT_EQ(waveOutOpen(&second, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.notice);
    ASSERT_EQ(result, c.result);
    EXPECT_EQ(system.running, 0) << "every driver started is stopped";
    EXPECT_EQ(system.opens, c.driverStarts ? (result == MMSYSERR_NOERROR ? 2 : 1) : 0);
    EXPECT_EQ(system.closes, 0);
    if (result != MMSYSERR_NOERROR) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    EXPECT_EQ(waveOutClose(second), MMSYSERR_NOERROR);
    ExpectPlaysInRealTime(h, rec);
  }
}

// A program that names its own lines on standard error gives its name to
// the notice too; without a name it is the platform's again.
TEST(SystemWaveOut, TheNoticeOfASilentOutputStartsWithTheProgramsName) {
  const WAVEFORMATEX format = Pcm(22050, 16, 1);
  for (const std::string name : {"Reelplay", ""}) {
    SCOPED_TRACE(name);
    ScriptedSoundSystem system(false, 0);
    SoundSystemScope scope(&system);
    zwin::SetSilentOutputNoticeName(name);
    HWAVEOUT h = nullptr;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(waveOutOpen(&h, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              (name.empty() ? "zwin" : name) + ": no sound device (no driver); sound plays silently\n");
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  }
}

TEST(SystemWaveOut, AByteRateThatDoesNotMatchTheFormatIsRefusedBeforeAnyOutputOpens) {
  // The silent output paces its blocks by the byte rate: none would ever
  // come back at 0 bytes a second, and a huge rate would take gigabytes at
  // a time. The format is refused as a bad format, by the query too, and no
  // output (silent or not) is opened.
  const WAVEFORMATEX good = Pcm(22050, 16, 1);
  for (DWORD rate : {DWORD{0}, good.nAvgBytesPerSec + 1, DWORD{0xFFFFFFFF}}) {
    SCOPED_TRACE(rate);
    ScriptedSoundSystem system(true, 0);  // a driver without a device: the silent output
    SoundSystemScope scope(&system);
    WAVEFORMATEX format = good;
    format.nAvgBytesPerSec = rate;
    EXPECT_EQ(waveOutOpen(nullptr, 0, &format, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    HWAVEOUT h = reinterpret_cast<HWAVEOUT>(uintptr_t{1});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(waveOutOpen(&h, 0, &format, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(system.opens, 0);
    EXPECT_EQ(system.running, 0);
  }
}

TEST(SystemWaveOut, AnSdlDriverThatDoesNotExistGivesTheSilentOutput) {
  // The real SDL audio: a driver name that no SDL has stands in for a
  // machine whose drivers all fail.
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  const std::string kept = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SoundSystemScope scope(nullptr);
  WAVEFORMATEX format = Pcm(22050, 16, 1);
  Recorder rec;
  HWAVEOUT h = nullptr;
  ::testing::internal::CaptureStderr();
  const MMRESULT result = waveOutOpen(&h, 0, &format, reinterpret_cast<DWORD_PTR>(&Recorder::Proc),
                                      reinterpret_cast<DWORD_PTR>(&rec), CALLBACK_FUNCTION);
  const std::string notice = ::testing::internal::GetCapturedStderr();
  if (previous) setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(result, MMSYSERR_NOERROR);
  EXPECT_EQ(notice.rfind("zwin: no sound device (", 0), 0u) << notice;
  EXPECT_NE(notice.find("no-such-driver"), std::string::npos) << notice;
  ExpectPlaysInRealTime(h, rec);
}

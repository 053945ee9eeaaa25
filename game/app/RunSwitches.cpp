/*
 * Reads the run switches from the environment and provides the helpers that a headless run drives
 * on each pass. These are a manual clock that moves every time source by a fixed step, a copy of
 * the last presented frame written out as PNG, and a sound capture that renders the loopback mix
 * into a WAV file. FromEnvironment is called once at start. The clock must outlive the engine, and
 * the sound capture must be opened before the sound library starts.
 */
#include "app/RunSwitches.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IZD3DScreen.h"
#include "win/dsound_output.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_user.h"

namespace {
// A whole decimal number above 0 and at most `limit`; 0 otherwise.
uint64_t ReadCount(const char* text, uint64_t limit) {
  // Requiring a leading digit rejects signs and leading spaces, which strtoull would otherwise
  // accept, so "-1" reads as 0 and not as a wrapped huge count.
  if (!text || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Trailing text such as "12ms", or a value above the limit, gives 0, which is read the same as
  // an absent switch.
  if (!end || *end != '\0' || value > limit) return 0;
  return value;
}

// A whole decimal number from 0 to `limit`; false for anything else.
bool ReadNumber(const char* text, uint64_t limit, uint64_t* value) {
  if (!text || *text < '0' || *text > '9') return false;
  // errno is cleared first because strtoull reports an overflow only through errno.
  errno = 0;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text, &end, 10);
  if (errno != 0 || !end || *end != '\0' || number > limit) return false;
  *value = number;
  return true;
}

// A switch is on with the value "1".
bool IsOn(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}
}  // namespace

RunSwitches RunSwitches::FromEnvironment() {
  RunSwitches switches;
  if (const char* clock = std::getenv("GRUBSHAVOC_CLOCK")) {
    constexpr char kVirtual[] = "virtual:";
    // Only the "virtual:" form counts: "virtual:16" gives 16 ms frames, while other text or a step
    // above 60000 leaves 0, the real clock.
    if (std::strncmp(clock, kVirtual, sizeof kVirtual - 1) == 0)
      switches.virtualFrameMs = static_cast<uint32_t>(ReadCount(clock + sizeof kVirtual - 1, 60000));
  }
  switches.maxFrames = ReadCount(std::getenv("GRUBSHAVOC_MAX_FRAMES"), UINT64_MAX);
  if (const char* capture = std::getenv("GRUBSHAVOC_CAPTURE")) switches.capture = capture;
  if (const char* at = std::getenv("GRUBSHAVOC_CAPTURE_AT")) {
    // <n>:<file>, separated by commas.
    const std::string list = at;
    size_t start = 0;
    // The <= lets a trailing comma yield one last empty entry, which the colon test drops;
    // "5:a.png,,9:b.png" yields passes 5 and 9.
    while (start <= list.size()) {
      size_t end = list.find(',', start);
      if (end == std::string::npos) end = list.size();
      const std::string entry = list.substr(start, end - start);
      const size_t colon = entry.find(':');
      // An entry needs a colon with a file after it, so "5:" and "a.png" are skipped; a pass of 0
      // or one that is not a number is dropped next.
      if (colon != std::string::npos && colon + 1 < entry.size()) {
        const uint64_t pass = ReadCount(entry.substr(0, colon).c_str(), UINT64_MAX);
        if (pass != 0) switches.captureAt.push_back({pass, entry.substr(colon + 1)});
      }
      start = end + 1;
    }
  }
  if (const char* input = std::getenv("GRUBSHAVOC_INPUT")) switches.input = input;
  if (const char* sound = std::getenv("GRUBSHAVOC_SOUND_CAPTURE")) switches.soundCapture = sound;
  uint64_t seed = 0;
  // ReadNumber is used rather than ReadCount because 0 is a valid seed and must be told apart from
  // an absent or bad value.
  if (ReadNumber(std::getenv("GRUBSHAVOC_SEED"), UINT32_MAX, &seed)) {
    switches.seedSet = true;
    switches.seed = static_cast<uint32_t>(seed);
  }
  switches.noDraw = IsOn("GRUBSHAVOC_NO_DRAW");
  switches.exitAtEnd = IsOn("GRUBSHAVOC_EXIT_AT_END");
  if (const char* report = std::getenv("GRUBSHAVOC_ROUND_REPORT")) switches.roundReport = report;
  return switches;
}

std::vector<std::string> RunSwitches::CapturesOf(uint64_t pass) const {
  std::vector<std::string> files;
  for (const PassCapture& c : captureAt)
    if (c.pass == pass) files.push_back(c.file);
  return files;
}

VirtualClock::VirtualClock(uint32_t frameMs) : m_frameMs(frameMs), m_mmClock(0) {
  ZwinSetManualTime(true, 0);
  zwin::SetMmClock(&m_mmClock);
}

VirtualClock::~VirtualClock() {
  zwin::SetMmClock(nullptr);
  ZwinSetManualTime(false);
}

void VirtualClock::Advance() {
  // The manual time takes the step multiplied by 1000, while the multimedia clock takes it as is:
  // 16 ms frames add 16000 and 16.
  ZwinAdvanceManualTime(static_cast<LONGLONG>(m_frameMs) * 1000);
  m_mmClock.Advance(m_frameMs);
  // The scripted window layer keeps a clock of its own; the SDL one reads
  // the tick count.
  if (ZwinGetBackend() == ZwinBackend::Scripted) ZwinSetClock(GetTickCount());
}

bool FrameCapture::Take(IZD3DScreen* screen) {
  IDirect3DDevice8* device = screen ? screen->GetDevice() : nullptr;
  if (!device) return false;
  std::vector<DWORD> pixels;
  UINT width = 0, height = 0;
  if (FAILED(ZwinD3D8ReadLastFrame(device, &pixels, &width, &height)) || width == 0 || height == 0) return false;
  m_pixels.resize(pixels.size());
  // The top byte is cleared so that every pixel is 0x00RRGGBB, whatever the device left in it.
  for (size_t i = 0; i < pixels.size(); ++i) m_pixels[i] = pixels[i] & 0x00FFFFFFu;
  m_width = width;
  m_height = height;
  return true;
}

bool FrameCapture::Write(const char* path) const {
  if (!HasFrame() || !path) return false;
  return SUCCEEDED(ZwinWritePng(path, m_pixels.data(), static_cast<int>(m_width), static_cast<int>(m_height),
                                static_cast<int>(m_width)));
}

namespace {
// The most frames one render asks of the loopback outputs: a long pass is
// rendered in pieces.
constexpr uint32_t kRenderFrames = 4096;
}  // namespace

SoundCapture::~SoundCapture() { Close(); }

bool SoundCapture::Open(const char* path) {
  Close();
  if (!path || !*path) return false;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kChannels;
  format.nSamplesPerSec = kFrequency;
  format.wBitsPerSample = 16;
  format.nBlockAlign = kChannels * 2;
  format.nAvgBytesPerSec = kFrequency * format.nBlockAlign;
  if (!m_writer.Open(path, format)) return false;
  m_totalMs = 0;
  m_framesWritten = 0;
  m_failed = false;
  ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
  return true;
}

void SoundCapture::Pass(int ms) {
  if (!IsOpen() || ms <= 0) return;
  m_totalMs += static_cast<uint64_t>(ms);
  // The due count is taken from the summed milliseconds, so truncation never builds up: three 10
  // ms passes give 220, 441 and 661 frames due.
  const uint64_t due = m_totalMs * kFrequency / 1000;
  while (m_framesWritten < due) {
    const auto frames = static_cast<uint32_t>(std::min<uint64_t>(due - m_framesWritten, kRenderFrames));
    const size_t samples = static_cast<size_t>(frames) * kChannels;
    m_mix.resize(samples);
    ZwinRenderLoopbackOutputs(m_mix.data(), frames);
    m_bytes.resize(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
      const float level = std::clamp(m_mix[i], -1.0f, 1.0f);
      // Levels are clamped to ±1, scaled to ±32767 and stored as 16-bit samples, low byte first.
      const auto value = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(level * 32767.0f)));
      m_bytes[2 * i] = static_cast<uint8_t>(value);
      m_bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    // After a failed write the mix is still rendered and counted, so the frame count keeps
    // following the clock while the file stops growing.
    if (!m_failed && !m_writer.Append(m_bytes.data(), m_bytes.size())) m_failed = true;
    m_framesWritten += frames;
  }
}

bool SoundCapture::Close() {
  if (!IsOpen()) return !m_failed;
  m_writer.Close();
  ZwinSetAudioOutput(ZwinAudioOutput::System);
  return !m_failed;
}

// Helpers of the sound library's tests: temporary folders, WAV and VAG file
// bytes, a window handle for DirectSound's cooperative level, and the
// engine objects made the way the library makes them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IZAudioManager.h"
#include "IZuvmo.h"
#include "ZDirectMusicDescriptor.h"
#include "ZSampleData.h"
#include "ZSoundBank.h"
#include "ZuvLogCapture.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"
#include "ZuvTime.h"

namespace audiotest {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zaudio-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string PathOf(const std::string& relative) const { return m_path + "/" + relative; }
  std::string Write(const std::string& relative, const std::string& content) const {
    std::filesystem::path path = PathOf(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(PathOf(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(PathOf(relative)); }

 private:
  std::string m_path;
};

inline std::string Le16(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A RIFF chunk: id, size, payload and the pad byte of an odd size.
inline std::string Chunk(const std::string& id, const std::string& payload) {
  std::string out = id + Le32(static_cast<uint32_t>(payload.size())) + payload;
  if (payload.size() & 1) out += '\0';
  return out;
}

// The 16 bytes of a PCM "fmt " payload.
inline std::string PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits = 16) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
}

inline std::string Riff(const std::string& form, const std::string& body) {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + body.size())) + form + body;
}

// 16-bit samples as little-endian bytes.
inline std::string Samples(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) out += Le16(static_cast<uint16_t>(s));
  return out;
}

// A whole WAV file of 16-bit samples.
inline std::string WavFile(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
  return Riff("WAVE", Chunk("fmt ", PcmFormat(channels, rate)) + Chunk("data", Samples(samples)));
}

// `frames` mono frames of a constant level.
inline std::vector<int16_t> Level(size_t frames, int16_t value = 16384) {
  return std::vector<int16_t>(frames, value);
}

// A VAG file: "VAGp", then a header with the frequency at offset 16 as given
// (four bytes), then the body.
inline std::string VagFile(const std::string& frequencyBytes, const std::string& body = std::string(32, '\x11')) {
  std::string header = "VAGp" + Le32(0x20) + Le32(0) + Le32(static_cast<uint32_t>(body.size()));
  header += frequencyBytes;
  header.resize(48, '\0');
  return header + body;
}

// A window handle for the cooperative level: DirectSound only checks that
// one is set.
inline HWND TestWindow() {
  static int window;
  return reinterpret_cast<HWND>(&window);
}

// Sets the engine's main window for the scope (the sound code reads it).
class MainWindowScope {
 public:
  explicit MainWindowScope(HWND window = TestWindow()) : m_old(ZuvGetMainHwnd()) { ZuvSetMainHwnd(window); }
  ~MainWindowScope() { ZuvSetMainHwnd(m_old); }
  MainWindowScope(const MainWindowScope&) = delete;
  MainWindowScope& operator=(const MainWindowScope&) = delete;

 private:
  HWND m_old;
};

// A new object of an engine class of the library, held.
template <class T>
ZuvPtr<T> Make() {
  return ZuvPtr<T>(ZuvClassAccess::New<T>());
}

// A new audio manager made by its class id, held.
inline ZuvPtr<IZAudioManager> NewAudioManager() {
  IZAudioManager* raw = nullptr;
  EXPECT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZAudioManager, IID_IZAudioManager,
                                          reinterpret_cast<void**>(&raw)),
            S_OK);
  ZuvPtr<IZAudioManager> made;
  made.Attach(raw);
  return made;
}

// Saves a bank of two entries to `bankPath`: the sample `sampleName` read
// from the WAV file `wavPath`, and the music folder "Music" at
// `musicFolder` (its segments are the folder's files, named after them).
inline void SaveSampleAndMusicBank(const std::string& bankPath, const std::string& sampleName,
                                   const std::string& wavPath, const std::string& musicFolder) {
  ZuvPtr<ZSoundBank> bank = Make<ZSoundBank>();
  ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
  ASSERT_TRUE(sample->LoadWav(wavPath.c_str()));
  sample->SetName(sampleName.c_str());
  bank->AddEntry(sample);
  ZuvPtr<ZDirectMusicDescriptor> music = Make<ZDirectMusicDescriptor>();
  music->SetName("Music");
  music->SetDirectory(musicFolder.c_str());
  bank->AddEntry(music);
  ASSERT_EQ(ZSoundBank::Save(bank, bankPath.c_str(), nullptr), S_OK);
}

// Whether the captured log holds a line that contains `text`.
inline bool Logged(const ZuvLogCapture& log, const std::string& text) {
  return log.Text().find(text) != std::string::npos;
}

}  // namespace audiotest

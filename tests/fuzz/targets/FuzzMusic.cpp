// Music files of the platform's music stand-in: the input is a music folder's
// segment ("input.sgt") and, the same bytes, its style ("input.sty"), read
// as the sound library's music device reads a folder: a fresh loader (with
// its cache on) scans the folder for segments and loads each, then for the
// style, whose motifs it loads from the folder (which also holds the motif
// files of the demo data's styles); every segment and motif is downloaded to
// a fresh performance on a loopback DirectSound object, played (a segment as
// the primary one, a motif over it) and stopped at the next measure while
// the output is rendered, as the game's music plays.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SoundGenerator.h"
#include "win/dmusic.h"
#include "win/dsound_output.h"
#include "win/objbase.h"

namespace {

// 50 ms of output at the primary buffer's 22050 frames a second.
constexpr uint32_t kRenderFrames = 1103;
constexpr int kRenders = 8;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The motif files of the demo data's styles ("motif NAME = FILE"), made as
// the demo data's generator makes them.
std::vector<std::pair<std::string, std::string>> StyleMotifFiles(const std::string& style) {
  std::vector<std::pair<std::string, std::string>> motifs;
  std::istringstream lines(style);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (line.rfind("motif ", 0) != 0 || equals == std::string::npos) continue;
    std::string name = line.substr(6, equals - 6);
    std::string file = line.substr(equals + 1);
    name.erase(name.find_last_not_of(" \t") + 1);
    file.erase(0, file.find_first_not_of(" \t"));
    file.erase(file.find_last_not_of(" \t\r") + 1);
    motifs.emplace_back(name, file);
  }
  return motifs;
}

const char* const kStyles[] = {"fendmus/fendmus.sty", "music1/music1.sty"};

// The loopback DirectSound object every performance plays on, and the
// music folder with the motif files, made once.
IDirectSound* TheSound() {
  static IDirectSound* c_sound = [] {
    const std::string audio = std::string(ZUV_FUZZ_DATA_FOLDER) + "/audio/";
    for (const char* style : kStyles)
      for (const auto& [name, file] : StyleMotifFiles(ReadText(audio + style))) {
        const std::vector<uint8_t> motif = WavFile(Tone(name, 0.5f, false), kSampleRate, name);
        zuvfuzz::WriteFile("music/" + file, motif.data(), motif.size());
      }
    ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
    CoInitialize(nullptr);
    IDirectSound* sound = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                                reinterpret_cast<void**>(&sound))) ||
        FAILED(sound->Initialize(nullptr)))
      std::abort();
    return sound;
  }();
  return c_sound;
}

HWND Window() {
  static int c_window;
  return reinterpret_cast<HWND>(&c_window);
}

void Render(IDirectSound* sound) {
  static std::vector<float> c_mix(2 * kRenderFrames);
  ZwinRenderAudio(sound, c_mix.data(), kRenderFrames);
}

// Downloads the segment, plays it and renders a while; a segment is then
// stopped at its next measure.
void Play(IDirectMusicPerformance8* performance, IDirectMusicSegment8* segment, IDirectSound* sound,
          bool primary) {
  if (segment->Download(performance) != S_OK) return;
  const DWORD flags = primary ? DMUS_SEGF_DEFAULT : DMUS_SEGF_DEFAULT | DMUS_SEGF_SECONDARY;
  if (SUCCEEDED(performance->PlaySegmentEx(segment, nullptr, nullptr, flags, 0, nullptr, nullptr, nullptr))) {
    for (int i = 0; i < kRenders / 2; ++i) Render(sound);
    performance->IsPlaying(segment, nullptr);
    if (primary) performance->StopEx(segment, 0, DMUS_SEGF_MEASURE);
    for (int i = 0; i < kRenders / 2; ++i) Render(sound);
  }
  performance->StopEx(segment, 0, 0);
  segment->Unload(performance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirectSound* sound = TheSound();
  zuvfuzz::WriteFile("music/input.sgt", data, size);
  zuvfuzz::WriteFile("music/input.sty", data, size);
  IDirectMusicLoader8* loader = nullptr;
  IDirectMusicPerformance8* performance = nullptr;
  IDirectMusic* music = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                              reinterpret_cast<void**>(&loader))) ||
      FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                              reinterpret_cast<void**>(&performance))))
    std::abort();
  IDirectSound* shared = sound;
  if (FAILED(performance->InitAudio(&music, &shared, Window(), DMUS_APATH_SHARED_STEREOPLUSREVERB, 64,
                                    DMUS_AUDIOF_ALL, nullptr)))
    std::abort();
  loader->EnableCache(GUID_DirectMusicAllTypes, TRUE);
  std::u16string folder = Wide(zuvfuzz::WorkFolder() + "/music");
  loader->SetSearchDirectory(GUID_DirectMusicAllTypes, folder.data(), TRUE);

  std::u16string all = u"*";
  DMUS_OBJECTDESC desc{};
  loader->ScanDirectory(CLSID_DirectMusicSegment, all.data(), nullptr);
  for (DWORD index = 0;; ++index) {
    desc = DMUS_OBJECTDESC{};
    desc.dwSize = sizeof desc;
    if (loader->EnumObject(CLSID_DirectMusicSegment, index, &desc) != S_OK) break;
    IDirectMusicSegment8* segment = nullptr;
    if (SUCCEEDED(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                             desc.wszFileName, reinterpret_cast<void**>(&segment))) &&
        segment) {
      Play(performance, segment, sound, true);
      segment->Release();
    }
  }

  loader->ScanDirectory(CLSID_DirectMusicStyle, all.data(), nullptr);
  desc = DMUS_OBJECTDESC{};
  desc.dwSize = sizeof desc;
  IDirectMusicStyle8* style = nullptr;
  if (loader->EnumObject(CLSID_DirectMusicStyle, 0, &desc) == S_OK &&
      SUCCEEDED(loader->LoadObjectFromFile(CLSID_DirectMusicStyle, IID_IDirectMusicStyle8, desc.wszFileName,
                                           reinterpret_cast<void**>(&style))) &&
      style) {
    for (DWORD index = 0;; ++index) {
      WCHAR name[DMUS_MAX_NAME] = {};
      if (style->EnumMotif(index, name) != S_OK) break;
      IDirectMusicSegment* motif = nullptr;
      IDirectMusicSegment8* segment = nullptr;
      if (SUCCEEDED(style->GetMotif(name, &motif)) && motif) {
        motif->QueryInterface(IID_IDirectMusicSegment8, reinterpret_cast<void**>(&segment));
        motif->Release();
      }
      if (!segment) continue;
      Play(performance, segment, sound, false);
      segment->Release();
    }
    style->Release();
  }

  performance->CloseDown();
  performance->Release();
  if (music) music->Release();
  loader->Release();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  TheSound();
  zuvfuzz::Seeds seeds;
  const std::string audio = std::string(ZUV_FUZZ_DATA_FOLDER) + "/audio/";
  // The demo data's segments as its generator writes them, one of each
  // length and loop flag, and its styles as they stand.
  std::vector<std::pair<float, int>> kinds;
  for (const char* list : {"fendmus/segments.txt", "music1/segments.txt"}) {
    std::istringstream lines(ReadText(audio + list));
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      std::string file, name;
      float seconds = 0;
      int loops = 0;
      if (!(in >> file >> seconds >> loops)) continue;
      std::getline(in >> std::ws, name);
      bool seen = false;
      for (const auto& kind : kinds) seen = seen || (kind.first == seconds && kind.second == loops);
      if (seen) continue;
      kinds.emplace_back(seconds, loops);
      const std::vector<uint8_t> bytes = WavFile(Tone(name, seconds, true), kSampleRate, name, loops == 1);
      seeds.push_back({file, std::string(bytes.begin(), bytes.end())});
    }
  }
  for (const char* style : kStyles) {
    const std::string path = style;
    seeds.push_back({path.substr(path.find('/') + 1), ReadText(audio + style)});
  }
  return seeds;
}

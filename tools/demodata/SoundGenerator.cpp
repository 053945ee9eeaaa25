/*
 * Generates the demo data's audio. WriteSounds reads every bank text in the audio folder and
 * writes a copy of each. For every SAMPLE and DMUSIC line it writes a synthesised tone or a music
 * folder through WriteDataFile, then has the sound-bank builder turn each copied text into a bank.
 * Tone takes its pitch and waveform from a hash of a name, and WavFile wraps samples in RIFF
 * chunks. All files are written before any bank is built, and the first failure stops everything
 * with its message.
 */
#include "SoundGenerator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "DataFiles.h"
#include "IZSoundBankBuilder.h"
#include "app/EngineObjects.h"

namespace fs = std::filesystem;

namespace {

// Appends the low `size` bytes of value, least significant first: 0x1234 with size 2 gives 34 12.
void Le(std::vector<uint8_t>& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The size field holds the body's own length; an odd body gets one zero pad byte that the size
// does not count, so the next chunk starts on an even offset.
void Chunk(std::vector<uint8_t>& bytes, const char* id, const std::vector<uint8_t>& body) {
  bytes.insert(bytes.end(), id, id + 4);
  Le(bytes, static_cast<uint32_t>(body.size()), 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  if (body.size() % 2) bytes.push_back(0);
}

// The same name always hashes the same, so a sound's pitch and timbre are stable between runs.
uint32_t Hash(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

std::string ReadText(const fs::path& path) {
  std::string text;
  ReadWholeFile(path.string(), &text);
  return text;
}

// Splits on tabs; a trailing tab adds no empty last field, and an empty line gives no fields at
// all.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// The stand-in's segments of a music folder, from its segments.txt.
bool WriteMusicFolder(const fs::path& source, const std::string& folder, std::string* error) {
  const std::string list = ReadText(source / "segments.txt");
  if (list.empty()) {
    if (error) *error = "no segments.txt in " + source.string();
    return false;
  }
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    // Strips the CR of CRLF files so it does not end up in the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string file, name;
    float seconds = 0;
    int loops = 0;
    // A line is file, seconds and loop flag, then the rest of the line as the name. The length
    // must be over 0 and at most 30 seconds, and a file name with a slash is refused.
    if (!(in >> file >> seconds >> loops) || seconds <= 0 || seconds > 30 ||
        file.find_first_of("/\\") != std::string::npos) {
      if (error) *error = "bad segment line in " + (source / "segments.txt").string() + ": " + line;
      return false;
    }
    std::getline(in >> std::ws, name);
    if (name.empty() || name.size() > 63) {
      if (error) *error = "a segment needs a name of 1 to 63 characters: " + line;
      return false;
    }
    // Segments play the four-note tune for their full length; only a loop field of exactly 1 sets
    // the loop flag.
    if (!WriteDataFile(folder + "\\" + file,
                       WavFile(Tone(name, seconds, true), kSampleRate, name, loops == 1), error))
      return false;
  }
  // The style, and a tone for every motif it names.
  for (const auto& entry : fs::directory_iterator(source)) {
    if (entry.path().extension() != ".sty") continue;
    const std::string style = ReadText(entry.path());
    if (!WriteDataFile(folder + "\\" + entry.path().filename().string(),
                       std::vector<uint8_t>(style.begin(), style.end()), error))
      return false;
    std::istringstream styleLines(style);
    for (std::string line; std::getline(styleLines, line);) {
      const size_t equals = line.find('=');
      // Only lines starting with "motif " and holding an '=' count. A bad motif name is skipped
      // silently, unlike a bad segment line.
      if (line.rfind("motif ", 0) != 0 || equals == std::string::npos) continue;
      std::string file = line.substr(equals + 1);
      file.erase(0, file.find_first_not_of(" \t"));
      file.erase(file.find_last_not_of(" \t\r") + 1);
      if (file.empty() || file.find_first_of("/\\") != std::string::npos) continue;
      if (!WriteDataFile(folder + "\\" + file, WavFile(Tone(file, 0.6f, true), kSampleRate), error))
        return false;
    }
  }
  return true;
}

// Standard output is the builder's chatter; it goes to /dev/null meanwhile.
class QuietOutput {
 public:
  // Flushing first sends already-buffered text to the real output. If /dev/null cannot be opened,
  // output stays where it was.
  QuietOutput() {
    std::fflush(stdout);
    m_saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      close(null);
    }
  }
  // The flush pushes the builder's buffered chatter into /dev/null before descriptor 1 is put
  // back.
  ~QuietOutput() {
    std::fflush(stdout);
    if (m_saved >= 0) {
      dup2(m_saved, 1);
      close(m_saved);
    }
  }

 private:
  int m_saved = -1;
};

}  // namespace

std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, uint32_t rate,
                             const std::string& segmentName, bool loops) {
  std::vector<uint8_t> format;
  Le(format, 1, 2);  // PCM
  Le(format, 1, 2);  // mono
  Le(format, rate, 4);
  Le(format, rate * 2, 4);  // bytes a second
  Le(format, 2, 2);         // block
  Le(format, 16, 2);        // bits
  std::vector<uint8_t> data;
  for (int16_t s : samples) Le(data, static_cast<uint16_t>(s), 2);
  std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
  Chunk(body, "fmt ", format);
  if (!segmentName.empty()) {
    std::vector<uint8_t> segment;
    Le(segment, 1, 2);
    Le(segment, 4, 2);
    Le(segment, 120000, 4);
    Le(segment, loops ? 1 : 0, 4);
    Le(segment, static_cast<uint32_t>(segmentName.size()), 2);
    segment.insert(segment.end(), segmentName.begin(), segmentName.end());
    Chunk(body, "zseg", segment);
  }
  Chunk(body, "data", data);
  std::vector<uint8_t> file;
  Chunk(file, "RIFF", body);
  return file;
}

std::vector<int16_t> Tone(const std::string& name, float seconds, bool tune) {
  const uint32_t hash = Hash(name);
  const size_t count = static_cast<size_t>(seconds * kSampleRate);
  // Semitones above 110 Hz as fixed-point steps of a 32-bit phase, so that
  // every build makes the same samples: 2^(n/12) from a table.
  static const uint32_t kSemitone[12] = {65536, 69433, 73562,  77936,  82570,  87480,
                                         92682, 98193, 104032, 110218, 116772, 123715};
  // step(12) is 110 * 65536 << 1 >> 16 = 220 Hz, and the step is 220 * 2^32 / 11025, so the 32-bit
  // phase wraps 220 times a second.
  auto step = [](int semitones) {
    const uint64_t hz = (110ull * kSemitone[semitones % 12] << (semitones / 12)) >> 16;
    return static_cast<uint32_t>((hz << 32) / kSampleRate);
  };
  // The base note is 12 to 35 semitones above 110 Hz, from 220 Hz to about 830 Hz; the tune adds
  // at most 12 more.
  const int base = 12 + static_cast<int>(hash % 24);
  const int melody[4] = {0, 4, 7, 12};
  std::vector<int16_t> samples(count);
  uint32_t phase = 0;
  const bool square = (hash >> 8) & 1;
  for (size_t i = 0; i < count; ++i) {
    // The tune splits the tone into four equal quarters at +0, +4, +7 and +12 semitones. The max
    // keeps the division off zero.
    const int note = tune ? melody[(i * 4 / std::max<size_t>(count, 1)) % 4] : 0;
    phase += step(base + note);
    // A triangle or a soft square, fading out.
    int32_t wave = square ? ((phase >> 31) ? 8000 : -8000)
                          : static_cast<int32_t>((phase >> 16) < 32768 ? (phase >> 16)
                                                                       : 65535 - (phase >> 16)) -
                                16384;
    // The triangle spans -16384 to 16383; halving brings it near the square's ±8000.
    if (!square) wave /= 2;
    // Both factors are in 1024ths. The fade falls linearly across the tone, and the attack rises
    // over the first 64 samples. For count 1000 at i 500, the fade is 512, so a square sample is
    // 8000 * 512 / 1024 = 4000.
    const int64_t fade = static_cast<int64_t>(count - i) * 1024 / static_cast<int64_t>(count);
    const int64_t attack = std::min<int64_t>(static_cast<int64_t>(i) * 1024 / 64, 1024);
    samples[i] = static_cast<int16_t>(wave * fade / 1024 * attack / 1024);
  }
  return samples;
}

bool WriteSounds(const std::string& audioFolder, std::string* error) {
  std::vector<fs::path> texts;
  std::error_code failed;
  // The error_code form reports an unreadable folder through failed instead of throwing.
  for (const auto& entry : fs::directory_iterator(audioFolder, failed))
    if (entry.path().extension() == ".txt") texts.push_back(entry.path());
  if (failed || texts.empty()) {
    if (error) *error = "no bank texts in " + audioFolder;
    return false;
  }
  // Sorting gives the same order of writes and builds on every run.
  std::sort(texts.begin(), texts.end());

  // Shared by all texts, so a sample path or music folder named twice is made only once.
  std::set<std::string> made;
  for (const fs::path& text : texts) {
    const std::string definition = ReadText(text);
    if (!WriteDataFile("audio\\" + text.filename().string(),
                       std::vector<uint8_t>(definition.begin(), definition.end()), error))
      return false;
    std::istringstream lines(definition);
    std::string line;
    std::getline(lines, line);  // the header the builder skips
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::vector<std::string> fields = Fields(line);
      // fields[1] sets the pitch, fields[2] is the output path, and fields[5] is the loop flag. A
      // loop gets one second, anything else 0.3 seconds, neither with the tune.
      if (fields.size() >= 6 && fields[0] == "SAMPLE" &&
          fields[2].find(".wav") != std::string::npos) {
        if (!made.insert(fields[2]).second) continue;
        const bool loops = fields[5] == "1";
        if (!WriteDataFile(fields[2],
                           WavFile(Tone(fields[1], loops ? 1.0f : 0.3f, false), kSampleRate),
                           error))
          return false;
      } else if (fields.size() >= 3 && fields[0] == "DMUSIC") {
        // "audio\music1" is made from data/audio/music1.
        const std::string folder = fields[2];
        // The source subfolder is the part after the last slash of either kind; the output keeps
        // the full folder name from the text.
        const size_t slash = folder.find_last_of("\\/");
        const std::string leaf = slash == std::string::npos ? folder : folder.substr(slash + 1);
        if (!made.insert(folder).second) continue;
        if (!WriteMusicFolder(fs::path(audioFolder) / leaf, folder, error)) return false;
      }
    }
  }

  // Created only after every source file is written, since the builder reads samples from the
  // working folder.
  auto builder =
      CreateByClassId<IZSoundBankBuilder>(CLSID_ZSoundBankBuilder, IID_IZSoundBankBuilder);
  if (!builder) {
    if (error) *error = "the bank builder cannot be made (is ZAudioDLL in the home's bin?)";
    return false;
  }
  for (const fs::path& text : texts) {
    const std::string stem = text.stem().string();
    const std::string bank = "audio\\" + stem + ".aud";
    HRESULT hr;
    {
      // Silenced just for the call, so the failure message below still prints.
      QuietOutput quiet;
      hr = builder->BuildBank2(bank.c_str(), ("audio\\" + stem + ".txt").c_str());
    }
    if (FAILED(hr)) {
      if (error) *error = "the bank " + bank + " could not be built (see ZUV_log.txt)";
      return false;
    }
  }
  return true;
}

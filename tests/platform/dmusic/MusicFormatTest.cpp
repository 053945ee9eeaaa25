/*
 * Checks the segment file parser and the style text parser. Parse gives ParseWave a reader over an
 * in-memory byte vector. Good builds a valid stereo file that carries the segment chunk; each
 * damage case alters one copy of it, usually at a fixed offset, and expects a refusal with a
 * non-empty message. The style cases pair a text with whether ParseStyle must accept it, and a
 * last test checks the names and files it keeps.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AudioProbe.h"
#include "MusicFiles.h"
#include "StyleFile.h"
#include "WaveFile.h"

namespace {

using zwin::dmusic::ParseWave;
using zwin::dmusic::WaveLayout;

// The reader refuses any read that reaches past the end. Testing offset first keeps size minus
// offset from wrapping, and comparing n with that difference avoids overflow in offset plus n.
// With a 100-byte file, offset 96 and n 8 fail because 8 > 4.
bool Parse(const std::vector<uint8_t>& file, WaveLayout& layout, std::string& error) {
  return ParseWave(file.size(),
                   [&](uint64_t offset, void* to, size_t n) {
                     if (offset > file.size() || n > file.size() - offset) return false;
                     std::memcpy(to, file.data() + offset, n);
                     return true;
                   },
                   layout, error);
}

std::vector<uint8_t> Good() {
  // Ten stereo frames at 90 beats per minute, three beats a measure and looping, so every parsed
  // field differs from the defaults.
  return music::Wave(2, 10, music::Level(100, -100), music::Info("Harbour", 90000, 3, true));
}

// Byte offsets in Good(): RIFF header 12, "fmt " chunk 8 + 16, our chunk at 36.
constexpr size_t kFmt = 20, kOurs = 44;

TEST(SegmentFile, ReadsFormatDataAndOurChunk) {
  WaveLayout layout;
  std::string error;
  ASSERT_TRUE(Parse(Good(), layout, error)) << error;
  EXPECT_EQ(layout.format.nChannels, 2u);
  EXPECT_EQ(layout.format.nSamplesPerSec, 22050u);
  // 10 frames × 2 channels × 2 bytes.
  EXPECT_EQ(layout.dataBytes, 40u);
  EXPECT_EQ(layout.info.name, "Harbour");
  EXPECT_EQ(layout.info.tempoMilliBpm, 90000u);
  EXPECT_EQ(layout.info.beatsPerMeasure, 3u);
  EXPECT_TRUE(layout.info.loop);
  // Without our chunk: 120 beats per minute, four to a measure, once through.
  ASSERT_TRUE(Parse(music::Wave(1, 3, music::Level(1, 1)), layout, error)) << error;
  EXPECT_EQ(layout.info.tempoMilliBpm, 120000u);
  EXPECT_EQ(layout.info.beatsPerMeasure, 4u);
  EXPECT_FALSE(layout.info.loop);
  EXPECT_TRUE(layout.info.name.empty());
}

// what becomes the test name through probe::NameOf; apply edits the copy of Good() in place.
struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
};

class DamagedSegmentFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedSegmentFile, IsRefusedWithAMessage) {
  std::vector<uint8_t> file = Good();
  GetParam().apply(file);
  WaveLayout layout;
  std::string error;
  EXPECT_FALSE(Parse(file, layout, error));
  EXPECT_FALSE(error.empty());
}

// Overwrites little-endian at a fixed offset, matching the byte order of Put16 in MusicFiles.h.
void Set16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = static_cast<uint8_t>(v);
  f[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  Set16(f, at, v & 0xFFFF);
  Set16(f, at + 2, v >> 16);
}

// Offset 16 is the fmt chunk's size field, after the 12-byte RIFF header and the chunk's 4-byte
// id; 12 there is less than the 16 bytes the fmt body needs. Block alignment 3 contradicts 2
// channels × 2 bytes = 4. The data chunk is the last 48 bytes (8 of header plus 40), so f.size() -
// 48 is its id, and writing junk there hides it. "Only a header" keeps just the RIFF id and size.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSegmentFile,
    testing::Values(
        Damage{"cut short", [](auto& f) { f.erase(f.end() - 3, f.end()); }},
        Damage{"only a header", [](auto& f) { f.erase(f.begin() + 8, f.end()); }},
        Damage{"not RIFF", [](auto& f) { f[0] = 'X'; }},
        Damage{"not WAVE", [](auto& f) { f[8] = 'X'; }},
        Damage{"chunk longer than the file", [](auto& f) { Set32(f, 16, 0x7FFFFFF0); }},
        Damage{"format chunk too short", [](auto& f) { Set32(f, 16, 12); }},
        Damage{"not PCM", [](auto& f) { Set16(f, kFmt, 3); }},
        Damage{"three channels", [](auto& f) { Set16(f, kFmt + 2, 3); }},
        Damage{"24 bits", [](auto& f) { Set16(f, kFmt + 14, 24); }},
        Damage{"block alignment", [](auto& f) { Set16(f, kFmt + 12, 3); }},
        Damage{"sample rate zero", [](auto& f) { Set32(f, kFmt + 4, 0); }},
        Damage{"our chunk version", [](auto& f) { Set16(f, kOurs, 2); }},
        Damage{"no beats", [](auto& f) { Set16(f, kOurs + 2, 0); }},
        Damage{"tempo zero", [](auto& f) { Set32(f, kOurs + 4, 0); }},
        Damage{"name past its chunk", [](auto& f) { Set16(f, kOurs + 12, 200); }},
        Damage{"no data chunk", [](auto& f) { std::memcpy(&f[f.size() - 48], "junk", 4); }},
        Damage{"less than one frame", [](auto& f) {
          // Zero frames give an empty data chunk and no segment chunk.
          f = music::Wave(2, 0, music::Level(0, 0));
        }}),
    [](const testing::TestParamInfo<Damage>& i) { return probe::NameOf(i.param.what); });

struct StyleCase {
  const char* what;
  const char* text;
  // The result ParseStyle must return for text.
  bool ok;
};

class StyleText : public testing::TestWithParam<StyleCase> {};

TEST_P(StyleText, IsReadOrRefused) {
  zwin::dmusic::StyleData style;
  std::string error;
  EXPECT_EQ(zwin::dmusic::ParseStyle(GetParam().text, style, error), GetParam().ok) << error;
}

// The accepted texts show that a UTF-8 byte order mark, a line starting with #, CRLF endings,
// blank lines, a last line with no newline, and '=' with or without spaces are all taken. The long
// name is exactly 64 characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, StyleText,
    testing::Values(
        StyleCase{"complete", "\xEF\xBB\xBF# music\r\nzuvstyle 1\r\nname Harbour\r\n\r\n"
                              "motif Drum Roll = roll.wav\nmotif Fanfare=fanfare.wav", true},
        StyleCase{"no motifs", "zuvstyle 1\n", true},
        StyleCase{"empty", "", false},
        StyleCase{"other magic", "zuvstyle 2\nmotif A = a.wav\n", false},
        StyleCase{"motif before magic", "motif A = a.wav\nzuvstyle 1\n", false},
        StyleCase{"motif without file", "zuvstyle 1\nmotif A =\n", false},
        StyleCase{"motif without equals", "zuvstyle 1\nmotif A a.wav\n", false},
        StyleCase{"same motif twice", "zuvstyle 1\nmotif A = a.wav\nmotif A = b.wav\n", false},
        StyleCase{"name too long", "zuvstyle 1\nmotif "
                                   "0123456789012345678901234567890123456789012345678901234567890123"
                                   " = a.wav\n", false},
        StyleCase{"unknown line", "zuvstyle 1\ntempo 120\n", false}),
    [](const testing::TestParamInfo<StyleCase>& i) { return probe::NameOf(i.param.what); });

// Spaces around '=' are dropped, while spaces inside a motif name or a file name are kept, and
// motifs stay in the order of their lines.
TEST(StyleText, KeepsMotifNamesAndFilesInOrder) {
  zwin::dmusic::StyleData style;
  std::string error;
  ASSERT_TRUE(zwin::dmusic::ParseStyle(
      "zuvstyle 1\nname Harbour\nmotif Drum Roll = roll.wav\nmotif Fanfare=fan fare.wav\n", style,
      error));
  EXPECT_EQ(style.name, "Harbour");
  ASSERT_EQ(style.motifs.size(), 2u);
  EXPECT_EQ(style.motifs[0], (std::pair<std::string, std::string>{"Drum Roll", "roll.wav"}));
  EXPECT_EQ(style.motifs[1], (std::pair<std::string, std::string>{"Fanfare", "fan fare.wav"}));
}

}  // namespace

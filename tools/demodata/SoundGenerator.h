// The demo data's sounds. The bank-definition texts under data/audio (the
// newer, tab-separated form) name every sample and music folder; the
// generator makes what they name and builds the banks with the engine's own
// bank builder (ZSoundBankBuilder::BuildBank2), each "audio\<name>.aud" from
// "audio\<name>.txt":
// - every ".wav" sample source a text names becomes a short tone (a
//   looping sample a longer one), pitched from its name;
// - every music folder a text names ("DMUSIC") is filled in the music
//   stand-in's own formats from data/audio/<folder>: the segments listed in
//   its segments.txt (WAV files with the stand-in's "zseg" chunk carrying
//   the segment's name, tempo and loop flag), its style file copied and the
//   style's motifs made as tones.
// Everything is written into the working folder; samples are read from
// there by the builder and end up inside the banks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A mono 16-bit PCM WAV file of the samples; with a segment name, the music
// stand-in's "zseg" chunk (version 1, four beats a measure, 120 beats a
// minute, the loop flag, the name).
std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, uint32_t rate,
                             const std::string& segmentName = "", bool loops = false);
// A tone of the length, its pitch and timbre from the name; a segment plays
// a little four-note tune.
std::vector<int16_t> Tone(const std::string& name, float seconds, bool tune);

inline constexpr uint32_t kSampleRate = 11025;

// Copies the bank texts from `audioFolder` (data/audio), makes what they
// name and builds every bank. False with a message on the first failure.
bool WriteSounds(const std::string& audioFolder, std::string* error);

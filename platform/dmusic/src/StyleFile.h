// The style format of the music stand-in: a small UTF-8 text file.
//
//   zuvstyle 1
//   # a comment
//   name Harbour
//   motif Fanfare = fanfare.wav
//   motif Drum Roll = roll.wav
//
// The first line that is neither blank nor a comment names the format. Each
// motif is a segment file (see WaveFile.h) named relative to the style file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zwin::dmusic {

struct StyleData {
  std::string name;
  std::vector<std::pair<std::string, std::string>> motifs;  // name, file
};

inline constexpr char kStyleMagic[] = "zuvstyle 1";
constexpr size_t kMaxStyleBytes = 64 * 1024;
constexpr size_t kMaxMotifs = 256;

// False with a message (and the line number) for text that is not a style.
bool ParseStyle(const std::string& text, StyleData& out, std::string& error);
bool ReadStyleFile(const std::string& path, StyleData& out, std::string& error);
// True when the text starts like a style file.
bool LooksLikeStyle(const std::string& text);

}  // namespace zwin::dmusic

// The text tables of the data set as the tests read them on their own,
// apart from the game's reader: a file's text as UTF-8 (the data set writes
// a text with letters beyond ASCII as UTF-16) and a table's rows split at
// their tabs.
#pragma once

#include <string>
#include <vector>

// The UTF-8 of a file's bytes: UTF-16LE behind the mark FF FE decoded (the
// game's texts hold no characters beyond U+FFFF), else the bytes.
inline std::string TextAsUtf8(const std::string& bytes) {
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return bytes;
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (unit < 0x80) {
      text += static_cast<char>(unit);
    } else if (unit < 0x800) {
      text += static_cast<char>(0xC0 | unit >> 6);
      text += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | unit >> 12);
      text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return text;
}

// The rows of a tab-separated table (its header row included), each split
// at its tabs; line ends (LF or CR LF) end the rows, and a text without a
// last line end keeps its last row. A reading of the source independent of
// the game's reader, to compare against.
inline std::vector<std::vector<std::string>> SplitTable(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    rows.push_back(fields);
    start = end + 1;
  }
  return rows;
}

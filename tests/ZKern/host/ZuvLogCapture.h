// Records what the engine log sends to the debugger output, for tests that
// check log lines. While a capture exists, the debugger output goes to it
// (and nowhere else); lines come back with their time stamps ("%7d | ")
// checked and taken off.
//
//   ZuvLogCapture log;
//   zuvmo->SetHostName(ZString("x"));
//   EXPECT_EQ(log.Lines(), std::vector<std::string>{"+ ZKern      | Host name set to 'x'"});
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "win/kernel.h"

// The text's lines, without their line feeds.
inline std::vector<std::string> ZuvSplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class ZuvLogCapture {
 public:
  ZuvLogCapture() { ZwinSetDebugOutputHook(&Record, this); }
  ~ZuvLogCapture() { ZwinSetDebugOutputHook(nullptr, nullptr); }
  ZuvLogCapture(const ZuvLogCapture&) = delete;
  ZuvLogCapture& operator=(const ZuvLogCapture&) = delete;

  // Everything sent, as sent.
  const std::string& Text() const { return m_text; }
  // The pieces as OutputDebugString received them.
  const std::vector<std::string>& Pieces() const { return m_pieces; }
  void Clear() {
    m_text.clear();
    m_pieces.clear();
  }

  // How many lines hold the text.
  size_t LinesHolding(const std::string& part) const {
    size_t count = 0;
    for (const std::string& line : Lines()) count += line.find(part) != std::string::npos;
    return count;
  }

  // The lines without their time stamps. A line that should carry one and
  // does not fails the test; the log's banner lines carry none.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : ZuvSplitLines(m_text)) {
      if (line.empty() || line.rfind("---------------- ", 0) == 0) continue;
      size_t stamp = StampLength(line);
      EXPECT_NE(stamp, 0u) << "no time stamp: \"" << line << "\"";
      lines.push_back(line.substr(stamp));
    }
    return lines;
  }

  // The length of a leading "%7d | " stamp, or 0.
  static size_t StampLength(const std::string& line) {
    size_t at = 0;
    while (at < line.size() && line[at] == ' ') ++at;
    size_t digits = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at == digits || at < 7 || line.compare(at, 3, " | ") != 0) return 0;
    return at + 3;
  }

 private:
  static void Record(const char* text, void* context) {
    auto* self = static_cast<ZuvLogCapture*>(context);
    self->m_text += text;
    self->m_pieces.emplace_back(text);
  }

  std::string m_text;
  std::vector<std::string> m_pieces;
};

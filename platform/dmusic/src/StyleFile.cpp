/*
 * Reads the text style format: a magic line first, then an optional name line and motif lines of
 * the form name = file. Blank lines and lines starting with # are skipped anywhere. ReadStyleFile
 * reads at most one byte past the size limit and passes the text to ParseStyle, which checks each
 * limit and reports the first bad line by its number. LooksLikeStyle looks only at the first
 * meaningful line.
 */
#include "StyleFile.h"

#include <cstdio>
#include <memory>

#include "Text.h"
#include "win/dmusic.h"

namespace zwin::dmusic {
namespace {

// Strips spaces, tabs and carriage returns, so CRLF lines compare like LF lines; a line of only
// whitespace becomes empty.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The word must end the line or be followed by a space or tab, so "names" does not match "name".
// rest gets what follows, trimmed.
bool StartsWithWord(const std::string& line, const char* word, std::string& rest) {
  const std::string w(word);
  if (line.compare(0, w.size(), w) != 0) return false;
  if (line.size() > w.size() && line[w.size()] != ' ' && line[w.size()] != '\t') return false;
  rest = Trim(line.substr(w.size()));
  return true;
}

// Drops a leading UTF-8 byte-order mark.
std::string WithoutBom(const std::string& text) {
  return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

}  // namespace

bool LooksLikeStyle(const std::string& text) {
  const std::string t = WithoutBom(text);
  size_t pos = 0;
  while (pos < t.size()) {
    const size_t eol = t.find('\n', pos);
    const std::string line = Trim(t.substr(pos, eol == std::string::npos ? eol : eol - pos));
    // Only the first line that is neither blank nor a comment decides; empty text gives false.
    if (!line.empty() && line[0] != '#') return line == kStyleMagic;
    if (eol == std::string::npos) break;
    pos = eol + 1;
  }
  return false;
}

bool ParseStyle(const std::string& text, StyleData& out, std::string& error) {
  // out is reset first, so nothing from an earlier parse remains.
  out = StyleData{};
  // Each error return sets error and yields false through the comma operator.
  if (text.size() > kMaxStyleBytes) return error = "style file too large", false;
  const std::string t = WithoutBom(text);
  bool sawMagic = false, sawName = false;
  size_t pos = 0;
  // Running while pos equals the size reads a last line with no newline, after which pos jumps
  // past the size and the loop ends. number counts every line, blank and comment lines too.
  for (int number = 1; pos <= t.size(); ++number) {
    const size_t eol = t.find('\n', pos);
    const std::string line = Trim(t.substr(pos, eol == std::string::npos ? eol : eol - pos));
    pos = eol == std::string::npos ? t.size() + 1 : eol + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    std::string rest;
    if (!sawMagic) {
      if (line != kStyleMagic) return error = where + "not a style file", false;
      sawMagic = true;
    } else if (StartsWithWord(line, "name", rest)) {
      if (sawName) return error = where + "second name", false;
      out.name = rest;
      sawName = true;
    } else if (StartsWithWord(line, "motif", rest)) {
      const size_t eq = rest.find('=');
      if (eq == std::string::npos) return error = where + "motif without '='", false;
      std::string name = Trim(rest.substr(0, eq));
      std::string file = Trim(rest.substr(eq + 1));
      if (name.empty() || file.empty()) return error = where + "motif without a name or file", false;
      // Motif names are measured in UTF-16 units and must be shorter than DMUS_MAX_NAME; file
      // names must be shorter than MAX_PATH bytes.
      if (Utf16FromUtf8(name).size() >= DMUS_MAX_NAME) return error = where + "motif name too long", false;
      if (file.size() >= MAX_PATH) return error = where + "file name too long", false;
      // Motif names must be unique and are compared exactly.
      for (const auto& m : out.motifs)
        if (m.first == name) return error = where + "second motif named " + name, false;
      if (out.motifs.size() == kMaxMotifs) return error = where + "too many motifs", false;
      out.motifs.emplace_back(std::move(name), std::move(file));
    } else {
      return error = where + "unknown line", false;
    }
  }
  if (!sawMagic) return error = "not a style file", false;
  return true;
}

bool ReadStyleFile(const std::string& path, StyleData& out, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return error = "cannot open " + path, false;
  // Reading one byte past kMaxStyleBytes lets ParseStyle see that a file is oversized and reject
  // it.
  std::string text(kMaxStyleBytes + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  if (!ParseStyle(text, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace zwin::dmusic

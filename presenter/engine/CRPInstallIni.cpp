#include "CRPInstallIni.h"

#include <unistd.h>

#include "RPHostFiles.h"
#include "win/system.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The script line rules after the line has been cut: leading blanks go,
// blanks before the first '=' go and a blank follows it, and outside quotes
// each run of blanks keeps its first character.
std::string Normalise(std::string_view raw) {
  size_t start = 0;
  while (start < raw.size() && IsBlank(raw[start])) ++start;
  std::string line(raw.substr(start));
  if (!line.empty() && line[0] != '[') {
    size_t equals = line.find('=');
    if (equals != std::string::npos) {
      size_t keyEnd = equals;
      while (keyEnd > 0 && IsBlank(line[keyEnd - 1])) --keyEnd;
      line.erase(keyEnd, equals - keyEnd);
      equals = keyEnd;
      if (equals + 1 >= line.size() || !IsBlank(line[equals + 1])) line.insert(equals + 1, " ");
    }
  }
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && !(i > 0 && line[i - 1] == '[')) quoted = !quoted;
    if (!quoted && IsBlank(c) && i > 0 && IsBlank(line[i - 1])) continue;
    out += c;
  }
  // Blanks left at the end of a line are no part of a section, a name or a
  // folder.
  while (!out.empty() && IsBlank(out.back())) out.pop_back();
  return out;
}

bool ReadDosFile(const std::string& dosPath, size_t maxBytes, std::string& text) {
  std::string host;
  if (!zwin::DriveMap::Get().Translate(dosPath, host)) return false;
  struct stat info {};
  const int fd = OpenRegularFile(host, false, info);
  if (fd < 0) return false;
  const bool ok = static_cast<uint64_t>(info.st_size) <= maxBytes &&
                  ReadOpenFile(fd, static_cast<size_t>(info.st_size), text);
  close(fd);
  return ok;
}
}  // namespace

std::string CRPInstallIni::FilePath() {
  char folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  std::string path(folder, length < MAX_PATH ? length : 0);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + "Corvane\\cvn.ini";
}

bool CRPInstallIni::Load() {
  std::string text;
  if (!ReadDosFile(FilePath(), kMaxFileBytes, text)) return false;
  Parse(text);
  return true;
}

std::vector<std::string> CRPInstallIni::NormalisedLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && end - at < kMaxLineChars && text[end] != '\r' && text[end] != '\n') ++end;
    std::string_view raw = text.substr(at, end - at);
    at = end;
    // CR, LF or CR LF ends the line; a line cut at its length goes on as the next one.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n' && (at == end || text[end] == '\r')) ++at;
    if (raw.empty() || raw[0] == ';') continue;
    std::string line = Normalise(raw);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

void CRPInstallIni::Parse(std::string_view text) {
  std::optional<std::string> section;  // lines before the first section are skipped
  for (const std::string& line : NormalisedLines(text)) {
    if (line[0] == '[') {
      section = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
      if (*section == "INSTALLED PRODUCTS") m_hasInstalledProducts = true;
      continue;
    }
    if (!section) continue;
    Line entry{*section, line, std::string()};
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      entry.key = line.substr(0, equals);
      size_t value = equals + 1;
      if (value < line.size() && IsBlank(line[value])) ++value;
      entry.value = line.substr(value);
    }
    if (entry.section == "QRD" && entry.key == "Valid") m_updaterValid = entry.value == "TRUE";
    if (entry.section == "QRD" && entry.key == "Directory") m_updaterFolder = entry.value;
    m_lines.push_back(std::move(entry));
  }
}

CRPInstallIni::Product CRPInstallIni::Find(const std::string& product) const {
  Product found;
  for (const Line& line : m_lines) {
    if (line.section == "INSTALLED PRODUCTS" && line.key == product) found.listed = true;
    if (line.section != product) continue;
    if (line.key == "Language") found.language = line.value;
    else if (line.key == "Directory") found.directory = line.value;
    else if (line.key == "SrcDataPath") found.srcDataPath = line.value;
  }
  return found;
}

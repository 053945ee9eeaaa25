/*
 * Maps the file names scripts give onto the files that are really present. MapFileName applies the
 * authoring-folder rewrite first. FindLongName then swaps a "c:" drive for the data drive and
 * binary-searches the long/short table, giving the short name on a hit and the rewritten name
 * otherwise. The settings and the table are function statics shared by the whole program. The
 * table finds nothing until LoadLongShortTable has filled it, and Insert keeps it sorted without
 * regard to case, which the binary search relies on.
 */
#include "NameServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "RPStrings.h"
#include "win/paths.h"

namespace {
// A longer line is cut to this length before parsing, so a closing quote beyond it is lost and the
// line is skipped.
constexpr size_t kMaxTableLine = 1023;
constexpr std::string_view kGenFolder = "\\gen\\";
}  // namespace

CRPNameSettings& NameSettings() {
  static CRPNameSettings settings;
  return settings;
}

std::optional<std::string> MapAuthoringPath(const char* path, std::string_view folder,
                                            char dataDrive) {
  // path[1] is read only after path[0] has been found non-zero, so a one-character path is not
  // read past its terminator.
  if (path == nullptr || folder.empty() || path[0] == '\0' || path[1] != ':') return std::nullopt;
  std::string lower = AsciiLower(path);
  // Only a path that starts with the drive and "\gen\" is an authoring path:
  // the rewrite replaces exactly those first six characters.
  if (lower.compare(2, kGenFolder.size(), kGenFolder) != 0) return std::nullopt;
  std::string result;
  result += dataDrive;
  result += ":\\";
  result += folder;
  // Index 6 is the backslash that closes "\gen\", so "D:\GEN\Show\A.bmp" with folder "data" and
  // drive 'E' gives "E:\data\show\a.bmp".
  result += lower.substr(6);
  return result;
}

std::optional<std::string> MapAuthoringPath(const char* path, std::string_view folder) {
  return MapAuthoringPath(path, folder, NameSettings().dataDrive);
}

bool CLongShortTable::Load(const std::string& fileName) {
  std::FILE* f = ZwinFOpen(fileName.c_str(), "rb");
  if (f == nullptr) return false;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  LoadFromText(text);
  return true;
}

void CLongShortTable::LoadFromText(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, std::min(end - pos, kMaxTableLine));
    pos = end;
    // CR, LF and CRLF each end one line; an empty line between them yields an empty line, which
    // the size check below skips.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;

    // The first character opens the long name, the next '"' closes it.
    if (line.size() < 2) continue;
    size_t close = line.find('"', 1);
    if (close == std::string_view::npos) continue;
    // Any first character opens the name: for the line "Long Name.bmp" LONGNA~1.BMP extra (quoted
    // long name) the long name is Long Name.bmp, the short name LONGNA~1.BMP, and "extra" is
    // ignored.
    std::string_view longName = line.substr(1, close - 1);
    size_t start = line.find_first_not_of(" \t", close + 1);
    if (start == std::string_view::npos) continue;
    size_t stop = line.find_first_of(" \t", start);
    std::string_view shortName = line.substr(start, stop == std::string_view::npos ? stop : stop - start);
    if (longName.empty() || shortName.empty()) continue;
    Insert(std::string(longName), std::string(shortName));
  }
}

void CLongShortTable::Insert(std::string longName, std::string shortName) {
  // The position is found in case-blind order; an entry equal in any case is overwritten, so a
  // later line for the same long name wins.
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), longName,
                             [](const Entry& e, const std::string& key) {
                               return CompareNoCase(e.longName, key) < 0;
                             });
  if (it != m_entries.end() && CompareNoCase(it->longName, longName) == 0) {
    it->longName = std::move(longName);
    it->shortName = std::move(shortName);
    return;
  }
  m_entries.insert(it, Entry{std::move(longName), std::move(shortName)});
}

void CLongShortTable::Free() { m_entries.clear(); }

int32_t CLongShortTable::FindLongName(std::string& name, char dataDrive) const {
  // The swap stays in the caller's string even when the lookup fails, so MapFileName returns the
  // swapped name.
  if (dataDrive != '\0' && name.size() >= 2 && (name[0] == 'c' || name[0] == 'C') && name[1] == ':')
    name[0] = dataDrive;
  int32_t lo = 0;
  // With an empty table hi starts at -1 and the loop is skipped, so the result is -1.
  int32_t hi = GetCount() - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int c = CompareNoCase(m_entries[mid].longName, name);
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

CLongShortTable& LongShortTable() {
  static CLongShortTable table;
  return table;
}

bool LoadLongShortTable() { return LongShortTable().Load(NameSettings().tableFileName); }

void FreeLongShortTable() { LongShortTable().Free(); }

int32_t FindLongName(std::string& name) {
  return LongShortTable().FindLongName(name, NameSettings().dataDrive);
}

std::string MapFileName(const std::string& name) {
  std::string lookup = MapAuthoringPath(name.c_str(), NameSettings().authoringFolder).value_or(name);
  int32_t index = FindLongName(lookup);
  return index >= 0 ? LongShortTable().ShortName(index) : lookup;
}

/*
 * Reads and rewrites INI-style profile files behind the private-profile entry points at the
 * bottom. Locate turns a program's file name into a host path, Load or Parse splits the text into
 * lines kept verbatim, and Get, Keys, Set and DeleteSection work on those lines. Text and Save
 * write the lines back with the line ending detected on load, so comments and unrecognised lines
 * survive a write. Get, Keys and Set look only at the first section of a name. The write entry
 * point holds g_profileLock from load to save so that concurrent edits in this process follow one
 * another.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "SystemInternal.h"
#include "win/drives.h"
#include "win/profile.h"
#include "win/shell.h"
#include "win/sysconfig.h"

namespace zwin {
namespace {

// One lock for every profile write, so that two threads of the program do
// not lose each other's changes to one file.
std::mutex g_profileLock;

// Strips only spaces and tabs, so a stray carriage return or other whitespace stays part of the
// text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// A bare name such as "app.ini" (no backslash, slash or colon) becomes "<Windows
// directory>\app.ini" before translation; any other name goes to the drive map as given. Embedded
// NULs, "." and "..", and bare names when WindowsFolderHost() is empty are refused. hostPath is
// cleared first.
bool ProfileFile::Locate(std::string_view fileName, std::string& hostPath) {
  hostPath.clear();
  if (fileName.empty() || fileName.find('\0') != std::string_view::npos) return false;
  if (fileName.find_first_of("\\/:") == std::string_view::npos) {
    if (fileName == "." || fileName == ".." || WindowsFolderHost().empty()) return false;
    std::string windows = SystemConfig::WindowsDirectory();
    // The separator is added only when missing, so "C:\WINDOWS" and "C:\WINDOWS\" both yield
    // exactly one backslash.
    if (!windows.empty() && windows.back() != '\\') windows += '\\';
    return DriveMap::Get().Translate(windows + std::string(fileName), hostPath);
  }
  return DriveMap::Get().Translate(fileName, hostPath);
}

// A failed read still parses an empty text, so the object never keeps lines from an earlier load;
// the return value tells the caller whether the file was read within kMaxFileBytes.
bool ProfileFile::Load(const std::string& hostPath) {
  std::string text;
  bool ok = detail::ReadSmallFile(hostPath, kMaxFileBytes, text);
  Parse(ok ? text : std::string());
  return ok;
}

void ProfileFile::Parse(std::string_view text) {
  lines_.clear();
  // Only the first break decides the ending used on save: "a\nb" gives "\n", "a\r\nb" gives
  // "\r\n", "a\rb" gives "\r", and text without any break keeps CRLF.
  eol_ = "\r\n";
  size_t firstBreak = text.find_first_of("\r\n");
  if (firstBreak != std::string_view::npos) {
    if (text[firstBreak] == '\n') eol_ = "\n";
    else eol_ = (firstBreak + 1 < text.size() && text[firstBreak + 1] == '\n') ? "\r\n" : "\r";
  }
  for (std::string_view line : detail::SplitLines(text)) lines_.emplace_back(line);
}

// Every line, the last included, gets eol_ appended, so a file that lacked a final line break
// gains one when saved.
std::string ProfileFile::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + eol_;
  return text;
}

// The name is the trimmed text between '[' and the first ']', and anything after it is ignored: "
// [ Fonts ] ;x" gives "Fonts", and "[]" gives an empty name.
bool ProfileFile::SectionOf(const std::string& line, std::string& name) {
  std::string_view t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = std::string(Trim(t.substr(1, close - 1)));
  return true;
}

// Comment lines, headers and lines without '=' are not keys. One pair of matching quotes around
// the value is removed: `Face = "Arial Bold"` gives key "Face" and value Arial Bold. An empty key
// returns false.
bool ProfileFile::KeyOf(const std::string& line, std::string& key, std::string& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = std::string(Trim(t.substr(0, eq)));
  std::string_view v = Trim(t.substr(eq + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  value = std::string(v);
  return !key.empty();
}

// Only the first section of a name counts, as with the Windows profile
// functions; a later section of the same name is not searched.
bool ProfileFile::Get(std::string_view section, std::string_view key, std::string& value) const {
  bool inSection = false;
  std::string name, k, v;
  for (const std::string& line : lines_) {
    if (SectionOf(line, name)) {
      // Meeting another header after the matching section ends the search; this is how the
      // first-section rule is kept.
      if (inSection) return false;
      inSection = detail::EqualsNoCase(name, Trim(section));
    } else if (inSection && KeyOf(line, k, v) && detail::EqualsNoCase(k, Trim(key))) {
      value = v;
      return true;
    }
  }
  return false;
}

// Headers are listed in file order, and a repeated name appears once per header.
std::vector<std::string> ProfileFile::Sections() const {
  std::vector<std::string> out;
  std::string name;
  for (const std::string& line : lines_)
    if (SectionOf(line, name)) out.push_back(name);
  return out;
}

std::vector<std::string> ProfileFile::Keys(std::string_view section) const {
  std::vector<std::string> out;
  bool inSection = false;
  std::string name, k, v;
  for (const std::string& line : lines_) {
    if (SectionOf(line, name)) {
      // Same first-section rule as Get: key names after a later header of the same name are not
      // collected.
      if (inSection) break;
      inSection = detail::EqualsNoCase(name, Trim(section));
    } else if (inSection && KeyOf(line, k, v)) {
      out.push_back(k);
    }
  }
  return out;
}

// A value of nullopt deletes the key. Names that could not be read back unchanged are refused:
// line breaks, ']' in the section, '=' in the key, or a key starting with ';' or '['. Deleting a
// key that is absent returns true without changing anything.
bool ProfileFile::Set(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos || key[0] == ';' ||
      key[0] == '[' || (value && HasLineBreak(*value)))
    return false;
  // The first section of that name takes the key; its last key line is
  // where a new key goes.
  bool inSection = false;
  // lines_.size() marks "section not found"; lastKeyLine starts on the header itself, so a section
  // without keys takes its first key directly below the header.
  size_t sectionLine = lines_.size(), lastKeyLine = lines_.size();
  std::string name, k, v;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (SectionOf(lines_[i], name)) {
      if (inSection) break;
      inSection = detail::EqualsNoCase(name, section);
      if (inSection) sectionLine = lastKeyLine = i;
    } else if (inSection && KeyOf(lines_[i], k, v)) {
      lastKeyLine = i;
      if (detail::EqualsNoCase(k, key)) {
        // The line is rebuilt from the key spelling already in the file, so spaces and quotes
        // around the old value are not kept.
        if (value) lines_[i] = k + "=" + std::string(*value);
        else lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
  }
  if (!value) return true;  // nothing to delete
  std::string line = std::string(key) + "=" + std::string(*value);
  // A missing section is appended at the end of the file; otherwise the key goes after the last
  // key line, ahead of any blank or comment lines that follow it.
  if (sectionLine == lines_.size()) {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(line);
  } else {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastKeyLine + 1), line);
  }
  return true;
}

// Removes every section with this name, not only the first, together with all lines up to the next
// header, comments included. It returns true even when nothing matched.
bool ProfileFile::DeleteSection(std::string_view section) {
  section = Trim(section);
  if (section.empty() || HasLineBreak(section)) return false;
  std::vector<std::string> kept;
  bool inSection = false;
  std::string name;
  for (const std::string& line : lines_) {
    if (SectionOf(line, name)) inSection = detail::EqualsNoCase(name, section);
    if (!inSection) kept.push_back(line);
  }
  lines_.swap(kept);
  return true;
}

// An existing file keeps its permission bits and a new one gets 0644. A path that exists but is
// not a regular file, such as a directory, is not written.
bool ProfileFile::Save(const std::string& hostPath) const {
  struct stat st {};
  unsigned mode = 0644;
  if (stat(hostPath.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    mode = st.st_mode & 0777;
  }
  return detail::WriteFileAtomic(hostPath, Text(), mode);
}

}  // namespace zwin

namespace {

// Copies a list of names, each with its terminator, and a final terminator;
// a list that does not fit is cut and still ends with two terminators.
DWORD CopyNameList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  // Example: names {"a","bc"} give "a\0bc\0" (5 bytes). With size 6 the list fits, a final NUL is
  // added and 5 is returned. With size 4, the bytes "a\0" are copied, two NULs follow and 2 is
  // returned. Size 1 writes a single NUL and returns 0.
  std::string all;
  for (const std::string& n : names) {
    all += n;
    all += '\0';
  }
  if (size < 2) {
    if (size == 1) out[0] = '\0';
    return 0;
  }
  if (all.size() + 1 <= size) {
    std::memcpy(out, all.data(), all.size());
    out[all.size()] = '\0';
    return static_cast<DWORD>(all.size());
  }
  std::memcpy(out, all.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

}  // namespace

// Each call loads the file anew, and a missing or unreadable file acts as an empty profile. A null
// section lists section names and a null key lists that section's key names. Otherwise the value
// is returned, or the default with trailing spaces removed, cut to size-1 bytes; the result is the
// number of bytes copied.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName) {
  if (!returned || size == 0) return 0;
  zwin::ProfileFile profile;
  std::string host;
  if (zwin::ProfileFile::Locate(fileName ? fileName : "win.ini", host)) profile.Load(host);
  if (!section) return CopyNameList(profile.Sections(), returned, size);
  if (!key) return CopyNameList(profile.Keys(section), returned, size);
  std::string value;
  if (!profile.Get(section, key, value)) {
    value = defaultValue ? defaultValue : "";
    while (!value.empty() && value.back() == ' ') value.pop_back();
  }
  size_t n = std::min<size_t>(value.size(), size - 1);
  std::memcpy(returned, value.data(), n);
  returned[n] = '\0';
  return static_cast<DWORD>(n);
}

// Parses an optional '-' and the leading decimal digits, stopping at the first other character.
// "12abc" gives 12, "-5" gives 0u-5 (4294967291), and a non-empty value without digits gives 0,
// not the default. Longer numbers wrap modulo 2^32.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  char buf[64];
  if (!section || !key || GetPrivateProfileStringA(section, key, "", buf, sizeof buf, fileName) == 0)
    return static_cast<UINT>(defaultValue);
  const char* p = buf;
  bool negative = *p == '-';
  if (negative) ++p;
  uint32_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v * 10u + static_cast<uint32_t>(*p - '0');
  return negative ? 0u - v : v;
}

// A null key deletes the whole section and a null value deletes the key.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  std::string host;
  if (!section || !zwin::ProfileFile::Locate(fileName ? fileName : "win.ini", host)) return FALSE;
  std::lock_guard<std::mutex> g(zwin::g_profileLock);
  zwin::ProfileFile profile;
  struct stat st {};
  // A file that exists but cannot be loaded, whether unreadable or over the size limit, is left
  // untouched. A missing file starts as an empty profile and is created by Save.
  if (!profile.Load(host) && stat(host.c_str(), &st) == 0) return FALSE;  // unreadable or too large: keep it
  bool ok = key ? profile.Set(section, key, value ? std::optional<std::string_view>(value) : std::nullopt)
                : profile.DeleteSection(section);
  return ok && profile.Save(host) ? TRUE : FALSE;
}

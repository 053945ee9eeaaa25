// Ini files with the profile semantics of Windows: section and key names are
// matched without regard to case, values are trimmed and lose one pair of
// surrounding quotes, a missing key gives the default, and results are cut
// to the caller's buffer. Files may end their lines with CR, LF or CRLF;
// rewriting keeps the file's own line ending (CRLF for a new file), keeps
// every other line as it was, and replaces the file through a rename. A
// section, key or value holding CR or LF is refused, and so are a section
// name with ']' and a key name that holds '=' or begins with ';' or '['.
// A bare file name lives in the emulated Windows folder; any other name is a
// DOS path through the drive map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace zwin {

class ProfileFile {
 public:
  static constexpr size_t kMaxFileBytes = 1u << 20;

  // The host path of a profile file name (see above); false when refused.
  static bool Locate(std::string_view fileName, std::string& hostPath);

  // Reads the file; false (and an empty profile) when it is missing, not a
  // regular file or larger than kMaxFileBytes.
  bool Load(const std::string& hostPath);
  void Parse(std::string_view text);
  std::string Text() const;

  bool Get(std::string_view section, std::string_view key, std::string& value) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // No value deletes the key; Set creates the section and the key as needed.
  bool Set(std::string_view section, std::string_view key, std::optional<std::string_view> value);
  bool DeleteSection(std::string_view section);

  // Writes through a temporary file and a rename, keeping the mode of an
  // existing file (0644 for a new one).
  bool Save(const std::string& hostPath) const;

 private:
  // The section a line opens ("" for none) and the key of a key line.
  static bool SectionOf(const std::string& line, std::string& name);
  static bool KeyOf(const std::string& line, std::string& key, std::string& value);

  std::vector<std::string> lines_;
  std::string eol_ = "\r\n";
};

}  // namespace zwin

// Returns the number of characters copied without the terminator. A null
// section lists the section names and a null key the key names of the
// section, each followed by a zero and the list by a second zero.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// A null key deletes the section, a null value the key.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

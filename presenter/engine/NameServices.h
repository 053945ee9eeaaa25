// File-name services: the authoring-folder rewrite, the data-drive swap and the
// long/short name table, which let presentations authored with long names play
// from media that only keeps short ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Program-wide settings these services read (set from the command line).
struct CRPNameSettings {
  char dataDrive = 'C';                      // -DRIVE:
  std::string authoringFolder;               // -DIR:, empty by default
  std::string tableFileName = "longshrt.txt";  // -L2S:
};
CRPNameSettings& NameSettings();

// Rewrites an authoring path "x:\gen\rest" to "<drive>:\<folder>\rest".
// Returns nothing when the path is null, the folder is empty, the second
// character is not ':' or "\gen\" (any case) does not stand right after the
// drive. The caller's text is never changed; the result is lower case apart
// from the drive letter and the folder.
std::optional<std::string> MapAuthoringPath(const char* path, std::string_view folder,
                                            char dataDrive);
std::optional<std::string> MapAuthoringPath(const char* path, std::string_view folder);

// The long/short name table: entries sorted by long name without regard to
// case, at most one entry per long name.
class CLongShortTable {
 public:
  // Reads the table file (a name as scripts and the command line give it,
  // through the platform's path translator); a missing file leaves the table
  // empty (false).
  bool Load(const std::string& fileName);
  // Reads table lines from memory. Each line holds the long name between
  // double quotes and then the short name as the next word; lines end at CR,
  // LF or CRLF. A line without a closing quote or a short name is skipped.
  void LoadFromText(std::string_view text);
  void Free();

  // When the name begins with "c:" or "C:" its first character becomes the
  // data drive letter (in the caller's text). Returns the index of the name
  // in the table, or -1.
  int32_t FindLongName(std::string& name, char dataDrive) const;

  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
  const std::string& LongName(int32_t index) const { return m_entries.at(index).longName; }
  const std::string& ShortName(int32_t index) const { return m_entries.at(index).shortName; }

  // Files an entry in order; an entry with the same long name is replaced.
  void Insert(std::string longName, std::string shortName);

 private:
  struct Entry {
    std::string longName;
    std::string shortName;
  };
  std::vector<Entry> m_entries;
};
CLongShortTable& LongShortTable();

bool LoadLongShortTable();
void FreeLongShortTable();
int32_t FindLongName(std::string& name);

// The name a file-opening object really opens: the authoring rewrite when it
// applies (else the name as given), after the drive swap, replaced by its
// short name when the table holds it.
std::string MapFileName(const std::string& name);

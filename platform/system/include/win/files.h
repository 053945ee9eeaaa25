// Safe file operations for scripts: copy, move, delete, create and remove
// folders, attributes, wildcard search. Every path is a DOS path that goes
// through the drive map (win/drives.h), so it stays inside a drive root;
// operations on an entry (delete, rename, replace) act on a link itself and
// never on what it points to, recursive operations never follow a link, and
// a drive root, the emulated Windows and system folders and the folders that
// hold the current folder are never removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

// Declared by the kernel service; only pointers to it are used here.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

namespace zwin {

// File attribute bits (the values of FILE_ATTRIBUTE_*).
constexpr DWORD kAttributeReadOnly = 0x01;
constexpr DWORD kAttributeDirectory = 0x10;
constexpr DWORD kAttributeArchive = 0x20;
constexpr DWORD kAttributeReparsePoint = 0x400;
constexpr DWORD kInvalidAttributes = 0xFFFFFFFFu;

// Copies through a temporary file and a rename, so that the target is
// replaced whole (a link in its place is replaced, not followed); the copy
// gets mode 0644 plus the source's execute bits ("archive" means "not
// read-only" here).
bool SafeCopyFile(std::string_view dosSource, std::string_view dosTarget, bool failIfExists);
// Renames; fails when the target exists. Across file systems a file is
// copied and the original deleted. Protected folders are not moved.
bool SafeMoveFile(std::string_view dosSource, std::string_view dosTarget);
// Deletes a file or a link (never what the link points to); not a folder.
bool SafeDeleteFile(std::string_view dosFile);
// Creates one folder (mode 0755); fails when the name exists.
bool SafeCreateDirectory(std::string_view dosFolder);
// Removes an empty folder; refuses protected folders.
bool SafeRemoveDirectory(std::string_view dosFolder);
// kAttributeReadOnly removes the write bits; without it the user gets write
// permission ("normal", "archive"). Folders are left alone; links refused.
bool SafeSetAttributes(std::string_view dosFile, DWORD attributes);
// kAttributeDirectory, or kAttributeArchive for a file, plus
// kAttributeReadOnly when the user may not write it; kInvalidAttributes when
// the name does not exist.
DWORD SafeGetAttributes(std::string_view dosFile);

// Windows wildcard matching of one name: no regard to ASCII case, '*' any run
// of characters, '?' one character; a pattern that ends in ".*" also matches
// the name without an extension ("*.*" matches every name, dots or not), and
// one that ends in "." matches only names without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

struct FoundFile {
  std::string name;       // the entry's name as stored
  DWORD attributes = 0;   // kAttribute* bits
  uint64_t size = 0;
};

// Entries of the folder named by the pattern's folder part whose names match
// its last part, in sorted order; "." and ".." are not listed. Links are
// reported as what they are, never followed.
bool FindFiles(std::string_view dosPattern, std::vector<FoundFile>& found);

// Creates the folder and every missing parent; an existing folder succeeds.
bool CreateDirectoryTree(std::string_view dosFolder);

// Deletes everything below the folder, then the folder itself. Entries are
// removed without following links; the first entry that cannot be deleted
// ends the deletion. Protected folders are refused.
bool RemoveDirectoryTree(std::string_view dosFolder);

// Copies every file and folder of source into the existing destination
// folder, replacing files; links are skipped, a destination inside the source
// is refused, and the first failure ends the copy.
bool CopyDirectoryTree(std::string_view dosDestination, std::string_view dosSource);

// Searches the drives of the given types for a file by its plain name (no
// separator), without regard to case, in drive order and then in sorted
// folder order, never following links, at most maxDepth folders deep and for
// at most maxEntries visited entries. Returns the DOS path or the empty text.
std::string SearchDrivesForFile(std::string_view fileName, const std::vector<UINT>& driveTypes, int maxDepth,
                                size_t maxEntries);

// True when the host folder may not be removed: a drive root, the emulated
// Windows folder or one that holds it, its system folder, or one that holds
// the current folder.
bool IsProtectedFolder(const std::string& hostFolder);

}  // namespace zwin

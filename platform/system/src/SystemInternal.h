// Helpers shared by the system service's sources; not part of its interface.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zwin::detail {

char LowerAscii(char c);
std::string LowerAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
uint64_t Fnv1a64(std::string_view s);

// The value of an environment variable, or the empty text.
std::string Env(const char* name);
std::string HomeDirectory();

// The executable regular file of that name in an absolute PATH folder, or
// the empty text. A name holding a slash is returned as it is.
std::string FindInPath(const std::string& name);

// Creates a folder and its missing parents (each with the mode). True when
// the folder exists afterwards.
bool MakeDirectories(const std::string& path, unsigned mode);

// Writes a whole file through a temporary file in the same folder, fsync and
// rename, so that readers see the old or the new contents and never a part.
// The file gets exactly the mode given.
bool WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode);

// Reads a whole regular file of at most maxBytes bytes. False for a missing
// file, a file that is not regular, or one that is too large.
bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& out);

// The lines of a text; a line ends at LF, CRLF or a lone CR.
std::vector<std::string_view> SplitLines(std::string_view text);

// Copies a text and its terminator when it fits in size bytes. Returns the
// length without the terminator, or the size needed with it when the buffer
// is too small (the Win32 rule for folder and path texts).
uint32_t CopyOutText(const std::string& text, char* buffer, uint32_t size);

// Parent folder of a host path ("/" for a top-level name, "." for none).
std::string ParentOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// True when path is root itself or lies below it (both absolute, normalised).
bool IsWithin(const std::string& path, const std::string& root);

// File attributes (FILE_ATTRIBUTE_*) of an entry as lstat or stat saw it.
uint32_t AttributesOf(const struct ::stat& st);

// Canonical absolute path of an existing entry, following links (realpath).
bool CanonicalPath(const std::string& path, std::string& out);

}  // namespace zwin::detail

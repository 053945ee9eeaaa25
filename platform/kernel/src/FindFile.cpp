// Directory search with the original platform's wildcards, for
// FindFirstFile and the runtime library's _findfirst.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win/kernel.h"

namespace {
// A matched directory entry's name together with the stat result taken while searching; later
// calls report this stored result, not the file's current state.
struct Entry {
  std::string name;
  struct stat st;
};

// Holds one search's matches, sorted by Search, plus the index of the next one to hand out; the
// first call fills entry 0 and each later call advances next by one.
class SearchObject : public ZwinKernelObject {
 public:
  std::vector<Entry> entries;
  size_t next = 0;
};

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// '*' and '?' matched ignoring case.
bool Match(const char* pattern, const char* name) {
  // After a '*', these remember where the pattern resumes and which name character the star
  // stopped at, so a later mismatch can retry with the star taking one more character.
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == '?' || (*pattern && Lower(*pattern) == Lower(*name))) {
      // A '?' or a case-insensitive equal character consumes one character of each; the *pattern
      // test keeps a finished pattern from comparing its terminator.
      ++pattern;
      ++name;
    } else if (starPattern) {
      // Backtracking example: with "a*c" against "abbc", the star first takes nothing, 'c' fails
      // against 'b', and the star grows to "b", then "bb", until 'c' meets 'c'.
      pattern = starPattern;
      name = ++starName;
    } else {
      // A mismatch before any '*' in the pattern has nothing to retry from.
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  // Once the name is used up, only trailing stars may remain, since each matches the empty string.
  return *pattern == '\0';
}

bool EndsWithIgnoringCase(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

bool MatchName(const std::string& pattern, const char* name) {
  if (Match(pattern.c_str(), name)) return true;
  // "name.*" also matches "name" without an extension, so "*.*" matches all.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && !std::strchr(name, '.')) {
    // For example, "*.*" fails against "Makefile" because the name has no dot, but the pattern
    // ends in ".*", so the retry matches "*" against "Makefile" and succeeds.
    return Match(pattern.substr(0, pattern.size() - 2).c_str(), name);
  }
  return false;
}

// Lists the entries of the pattern's folder that match its last name, in
// name order ignoring case. Sets the last error and returns null when the
// folder is missing or nothing matches.
std::shared_ptr<SearchObject> Search(const char* pattern) {
  // A null or empty pattern fails before any file system access.
  if (!pattern || !*pattern) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  std::string text = pattern;
  // Either separator splits the folder from the last name, and the folder keeps its separator:
  // "data\\*.txt" gives folder "data\\" and name pattern "*.txt".
  size_t split = text.find_last_of("\\/");
  std::string folderName = split == std::string::npos ? std::string() : text.substr(0, split + 1);
  std::string namePattern = split == std::string::npos ? text : text.substr(split + 1);
  // A pattern ending in a separator, such as "data\\", lists the whole folder.
  if (namePattern.empty()) namePattern = "*";
  // A search for "*.dll" looks for files with the platform's library suffix, which is the same
  // mapping that MapModuleName applies.
  if (EndsWithIgnoringCase(namePattern, ".dll")) {
    namePattern.replace(namePattern.size() - 4, 4, ZWIN_LIBRARY_SUFFIX);
  }
  // With no folder part, the search reads the current directory; a folder that fails translation
  // ends the search without setting an error here.
  std::string folder = ".";
  if (!folderName.empty() && !ZwinTranslatePath(folderName.c_str(), folder, kZwinPathData)) return nullptr;

  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  auto search = std::make_shared<SearchObject>();
  // readdir also returns "." and "..", so they are listed whenever the pattern matches them, as
  // "*" does.
  while (dirent* entry = readdir(dir)) {
    if (!MatchName(namePattern, entry->d_name)) continue;
    Entry found{entry->d_name, {}};
    // stat follows links, so a link reports its target's type, size and times.
    if (stat((folder + "/" + found.name).c_str(), &found.st) != 0) continue;  // dangling link
    search->entries.push_back(std::move(found));
  }
  closedir(dir);
  if (search->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Sorting ignores case, and names that differ only in case fall back to byte order, so "A" sorts
  // before "a" and the order is stable.
  std::sort(search->entries.begin(), search->entries.end(), [](const Entry& a, const Entry& b) {
    int c = strcasecmp(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return search;
}

// Directories report only the directory attribute; other entries are read-only when the owner
// write bit is clear, so mode 0444 gives FILE_ATTRIBUTE_READONLY.
DWORD Attributes(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// 100-nanosecond intervals since 1601.
FILETIME ToFileTime(const struct timespec& t) {
  // 11644473600 is the number of seconds from 1601 to 1970, and each second is 10^7 ticks: t = {0,
  // 0} gives 116444736000000000, split into low and high 32 bits.
  constexpr uint64_t kEpochDifference = 11644473600ull;
  uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + kEpochDifference) * 10000000ull +
                   static_cast<uint64_t>(t.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// snprintf cuts a long name to size - 1 characters and always terminates it.
void CopyName(char* target, size_t size, const std::string& name) {
  std::snprintf(target, size, "%s", name.c_str());
}

// The memset leaves every field that is not set here at zero; the creation time repeats the
// modification time.
void Fill(const Entry& entry, WIN32_FIND_DATAA* data) {
  std::memset(data, 0, sizeof(*data));
  data->dwFileAttributes = Attributes(entry.st);
  data->ftCreationTime = ToFileTime(entry.st.st_mtim);
  data->ftLastAccessTime = ToFileTime(entry.st.st_atim);
  data->ftLastWriteTime = ToFileTime(entry.st.st_mtim);
  // Directories report size 0; the 64-bit size is split across the high and low fields.
  uint64_t size = S_ISDIR(entry.st.st_mode) ? 0 : static_cast<uint64_t>(entry.st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  CopyName(data->cFileName, sizeof(data->cFileName), entry.name);
}

void Fill(const Entry& entry, _finddata_t* data) {
  std::memset(data, 0, sizeof(*data));
  DWORD attributes = Attributes(entry.st);
  // FILE_ATTRIBUTE_NORMAL becomes _A_NORMAL, while other attribute values pass through unchanged;
  // the times are whole seconds.
  data->attrib = attributes == FILE_ATTRIBUTE_NORMAL ? _A_NORMAL : attributes;
  data->time_create = entry.st.st_mtim.tv_sec;
  data->time_access = entry.st.st_atim.tv_sec;
  data->time_write = entry.st.st_mtim.tv_sec;
  data->size = S_ISDIR(entry.st.st_mode) ? 0 : static_cast<uint32_t>(entry.st.st_size);
  CopyName(data->name, sizeof(data->name), entry.name);
}

// Returns false once every entry has been handed out, and keeps returning false after that; the
// list is never read again from disk.
template <class Data>
bool Next(const std::shared_ptr<SearchObject>& search, Data* data) {
  if (search->next >= search->entries.size()) return false;
  Fill(search->entries[search->next++], data);
  return true;
}

// Zero and negative values, including the -1 that a failed _findfirst returns, become null, so the
// lookup rejects them.
HANDLE FromSearchHandle(intptr_t search) {
  return search <= 0 ? nullptr : reinterpret_cast<HANDLE>(static_cast<uintptr_t>(search));
}
}  // namespace

// A null data pointer is rejected before any searching happens.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto search = Search(pattern);
  if (!search) return INVALID_HANDLE_VALUE;
  // Search never returns an empty list, so this always fills data, even if creating the handle
  // then fails.
  Next(search, data);
  HANDLE handle = ZwinCreateKernelHandle(search);
  return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  auto search = ZwinKernelObjectAs<SearchObject>(handle);
  if (!search || !data) {
    // An unknown handle is reported ahead of a null data pointer.
    SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!Next(search, data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // Only search handles are closed here; other kernel handles are refused with
  // ERROR_INVALID_HANDLE.
  if (!ZwinKernelObjectAs<SearchObject>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(handle);
}

intptr_t _findfirst(const char* pattern, _finddata_t* data) {
  // A null data pointer gives EINVAL; any failed search, whether the folder is missing or nothing
  // matched, gives ENOENT.
  auto search = data ? Search(pattern) : nullptr;
  if (!search) {
    errno = data ? ENOENT : EINVAL;
    return -1;
  }
  Next(search, data);
  HANDLE handle = ZwinCreateKernelHandle(search);
  if (!handle) {
    errno = ENOMEM;
    return -1;
  }
  // The handle value is returned as an integer, and FromSearchHandle converts it back for
  // _findnext and _findclose.
  return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(handle));
}

int _findnext(intptr_t handle, _finddata_t* data) {
  auto search = ZwinKernelObjectAs<SearchObject>(FromSearchHandle(handle));
  if (!search || !data) {
    errno = EINVAL;
    return -1;
  }
  if (!Next(search, data)) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}

int _findclose(intptr_t handle) {
  HANDLE h = FromSearchHandle(handle);
  if (!ZwinKernelObjectAs<SearchObject>(h) || !CloseHandle(h)) {
    errno = EINVAL;
    return -1;
  }
  return 0;
}

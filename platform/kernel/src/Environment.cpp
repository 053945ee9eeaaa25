// Environment variables over the process environment.
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "win/kernel.h"

// The live environment array, walked by Find for the case-insensitive match.
extern char** environ;

namespace {
// Serialises our own reads and writes of the environment.
std::mutex& EnvironmentMutex() {
  // The mutex is allocated and never destroyed, so it stays usable even from code that runs during
  // static destruction.
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

// A name holding '=' could never match an entry, because entries are stored as "name=value".
bool ValidName(LPCSTR name) { return name && *name && !std::strchr(name, '='); }

// The value of the variable, matched exactly first, then ignoring case.
const char* Find(const char* name) {
  if (const char* exact = std::getenv(name)) return exact;
  size_t length = std::strlen(name);
  for (char** entry = environ; entry && *entry; ++entry) {
    // The prefix must be followed by '=', so "PATH" does not match "PATHEXT=...".
    if (strncasecmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
  }
  return nullptr;
}
}  // namespace

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  if (!ValidName(name)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::lock_guard<std::mutex> lock(EnvironmentMutex());
  const char* value = Find(name);
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  size_t length = std::strlen(value);
  // `size` counts the terminator. For the value "abc", a size of 3 returns 4 and leaves the buffer
  // untouched; a size of 4 copies it and returns 3.
  if (!buffer || length >= size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, value, length + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(length);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!ValidName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(EnvironmentMutex());
  int result = value ? setenv(name, value, 1) : unsetenv(name);
  if (result != 0) {
    SetLastError(ZwinErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

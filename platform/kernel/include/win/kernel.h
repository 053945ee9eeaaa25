// Kernel services of the platform layer, as the system's code calls them:
// counters and sleeping, the thread's last error, version and machine name,
// environment variables, virtual memory, debugger output and the runtime's
// random numbers. Modules, paths, files, handles and stack walks have their
// own headers, all included from here.
//
// Functions that have an ANSI ("A") and a generic name on the original
// platform are defined under the "A" name, with an inline generic name that
// forwards to it.
#pragma once

#include "win/types.h"
#include "win/handles.h"
#include "win/modules.h"
#include "win/paths.h"
#include "win/fileio.h"
#include "win/stack.h"

// ---- Counters and sleeping -------------------------------------------------

// The performance counter counts microseconds (frequency 1,000,000), so a
// 32-bit difference of two readings wraps after about 71 minutes.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Manual time, for repeatable runs: while it is on, the performance counter
// reads a count of microseconds that only ZwinAdvanceManualTime moves, and
// the tick count its milliseconds, so every clock built on them (the engine
// clock, message times, input event times) follows it. It starts at
// `startMicroseconds`. Off by default; turning it off goes back to the
// monotonic clock. Sleep still sleeps in real time.
void ZwinSetManualTime(bool on, LONGLONG startMicroseconds = 0);
bool ZwinIsManualTime();
// Moves the manual time on (nothing while it is off).
void ZwinAdvanceManualTime(LONGLONG microseconds);

// ---- The thread's last error -----------------------------------------------

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_ADDRESS_SPACE = 9;  // not a region of VirtualAlloc
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;

// Per thread, as on the original platform.
DWORD GetLastError();
void SetLastError(DWORD error);
// The Windows error that corresponds to a POSIX errno value.
DWORD ZwinErrorFromErrno(int error);

// ---- Version and machine ---------------------------------------------------

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
using OSVERSIONINFO = OSVERSIONINFOA;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

// Reports the NT family (platform id 2), version 5.1. The caller sets
// dwOSVersionInfoSize to sizeof(OSVERSIONINFOA); any other size fails with
// ERROR_INSUFFICIENT_BUFFER, as on the original platform.
BOOL GetVersionExA(OSVERSIONINFOA* info);
inline BOOL GetVersionEx(OSVERSIONINFOA* info) { return GetVersionExA(info); }

constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
// The host name (gethostname), cut to MAX_COMPUTERNAME_LENGTH characters.
// *size holds the buffer size on entry and the length without the
// terminator on success; a small buffer fails with ERROR_BUFFER_OVERFLOW
// and *size = the size needed, terminator included.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
inline BOOL GetComputerName(LPSTR buffer, LPDWORD size) { return GetComputerNameA(buffer, size); }

// ---- Locale ------------------------------------------------------------------
//
// A locale id holds a language id in its low 16 bits (and a sort id, always
// 0 here, above); a language id holds the primary language in its low 10 bits
// and the sublanguage (the country or region) in the 6 bits above.

using LANGID = WORD;
using LCID = DWORD;

constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID language) { return static_cast<WORD>(language & 0x3FF); }
constexpr WORD SUBLANGID(LANGID language) { return static_cast<WORD>(language >> 10); }
constexpr LCID MAKELCID(LANGID language, WORD sort) { return (static_cast<DWORD>(sort) << 16) | language; }
constexpr LANGID LANGIDFROMLCID(LCID locale) { return static_cast<LANGID>(locale & 0xFFFF); }

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_GERMAN = 0x07;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_SPANISH = 0x0A;
constexpr WORD LANG_FRENCH = 0x0C;
constexpr WORD LANG_ITALIAN = 0x10;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD LANG_DUTCH = 0x13;
constexpr WORD LANG_POLISH = 0x15;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SORT_DEFAULT = 0x00;

// The locale of the process as the system's default: the first of the
// environment variables LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, read as "language[_TERRITORY][.codeset][@modifier]" ("fr_CH.UTF-8"
// gives French of Switzerland, 0x100C). A territory the language has no
// sublanguage for gives the language's default sublanguage. "C", "POSIX",
// no variable and a language the table does not know give English of the
// United States (0x0409), the system default of a machine nobody set up.
LCID GetSystemDefaultLCID();
// The locale id of one such name (what GetSystemDefaultLCID answers for it).
LCID ZwinLcidFromLocaleName(LPCSTR name);

// ---- Environment variables -------------------------------------------------

// Looks the name up exactly, then ignoring case (names on the original
// platform are case-insensitive). Returns the length of the value without the
// terminator when it fits in `size` characters, else the size needed with
// the terminator (the buffer is left untouched); 0 with ERROR_ENVVAR_NOT_FOUND
// when the variable does not exist.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
inline DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size) {
  return GetEnvironmentVariableA(name, buffer, size);
}
// Sets the variable in the process environment (getenv sees it); a null
// value removes it.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
inline BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value) {
  return SetEnvironmentVariableA(name, value);
}

// ---- Virtual memory --------------------------------------------------------

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_DECOMMIT = 0x4000;
constexpr DWORD MEM_RELEASE = 0x8000;

constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_EXECUTE = 0x10;
constexpr DWORD PAGE_EXECUTE_READ = 0x20;
constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;

// Reserves (MEM_RESERVE) and/or commits (MEM_COMMIT) whole pages. With a null
// address a new region is mapped; committed pages are zero. With an address
// inside a region of this function, MEM_COMMIT commits those pages. Null
// with the last error set on failure.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
// MEM_RELEASE frees a whole region: the address must be its base and the size
// 0. MEM_DECOMMIT returns the pages of a range to the reserved state.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
// Changes the protection of every page that the range touches (any memory of
// the process, not only regions of VirtualAlloc). oldProtect receives the
// previous protection of the first page and must not be null.
BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, LPDWORD oldProtect);

// ---- Debugger output -------------------------------------------------------

// Sends the text to the debugger output: standard error, but only while a
// debugger is attached or the environment variable ZWIN_DEBUG_OUTPUT is "1".
// While a hook is set, every text goes to the hook instead (tests record the
// debugger output this way).
void OutputDebugStringA(LPCSTR text);
inline void OutputDebugString(LPCSTR text) { OutputDebugStringA(text); }
using ZwinDebugOutputHook = void (*)(const char* text, void* context);
void ZwinSetDebugOutputHook(ZwinDebugOutputHook hook, void* context);
// True while a tracer (a debugger) is attached to the process.
BOOL IsDebuggerPresent();

// ---- The runtime's random numbers ------------------------------------------

// The C runtime of the original platform: one process-wide state, initial
// seed 1, x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF. Named so that
// they never clash with the C library's rand/srand, which the system's code
// must not use.
constexpr int ZWIN_RAND_MAX = 32767;
void zwin_srand(unsigned int seed);
int zwin_rand();

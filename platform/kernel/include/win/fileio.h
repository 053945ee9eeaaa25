// File and folder calls of the original platform over POSIX. Every name goes
// through the path translator (win/paths.h) as a name from data.
#pragma once

#include <cstdint>

#include "win/types.h"

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct OVERLAPPED;  // asynchronous I/O is not offered: pass null
using LPOVERLAPPED = OVERLAPPED*;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// Opens or creates a file; the share mode, security attributes, flags and
// template are accepted and ignored. INVALID_HANDLE_VALUE with the last error
// set on failure; a folder cannot be opened (ERROR_ACCESS_DENIED). With
// CREATE_ALWAYS and OPEN_ALWAYS the last error is ERROR_ALREADY_EXISTS when
// the file was there before, else 0.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
inline HANDLE CreateFile(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                         DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  return CreateFileA(name, access, shareMode, security, disposition, flagsAndAttributes, templateFile);
}
// Reading at the end of the file succeeds with *read = 0. `overlapped` must
// be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);
// The low 32 bits of the size; the high ones in *sizeHigh when it is given.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// Moves by a 64-bit distance when distanceHigh is given, else by the signed
// 32-bit distance; returns the low 32 bits of the new position (the high ones
// in *distanceHigh).
DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method);
// CloseHandle (win/handles.h) closes a file.

BOOL DeleteFileA(LPCSTR name);
inline BOOL DeleteFile(LPCSTR name) { return DeleteFileA(name); }
// Copies a file, replacing the target unless failIfExists. The copy keeps the
// source's permission bits.
BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists);
inline BOOL CopyFile(LPCSTR source, LPCSTR target, BOOL failIfExists) {
  return CopyFileA(source, target, failIfExists);
}
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY for a file
// its owner may not write, FILE_ATTRIBUTE_NORMAL for any other file;
// INVALID_FILE_ATTRIBUTES when the name does not exist.
DWORD GetFileAttributesA(LPCSTR name);
inline DWORD GetFileAttributes(LPCSTR name) { return GetFileAttributesA(name); }
// Only FILE_ATTRIBUTE_READONLY has an effect: it clears the write
// permissions; without it the owner gets write permission back.
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
inline BOOL SetFileAttributes(LPCSTR name, DWORD attributes) {
  return SetFileAttributesA(name, attributes);
}
// Creates one folder (its parent must exist); ERROR_ALREADY_EXISTS when the
// name exists.
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security);
inline BOOL CreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES security) {
  return CreateDirectoryA(name, security);
}
// Removes an empty folder.
BOOL RemoveDirectoryA(LPCSTR name);
inline BOOL RemoveDirectory(LPCSTR name) { return RemoveDirectoryA(name); }
// The current folder as a path of this system (it starts with "/"). Returns
// the length without the terminator, or when the buffer is too small the
// size needed with the terminator.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
inline DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) { return GetCurrentDirectoryA(size, buffer); }
// Changes the current folder; a name with a drive letter also makes that
// drive the current one (for names that start with "\").
BOOL SetCurrentDirectoryA(LPCSTR name);
inline BOOL SetCurrentDirectory(LPCSTR name) { return SetCurrentDirectoryA(name); }

// ---- Directory search --------------------------------------------------------
//
// The last name of the pattern may hold the wildcards "*" (any characters)
// and "?" (one character), matched ignoring case; a pattern that ends in ".*"
// also matches names without a dot (so "*.*" matches every name), and a
// pattern that ends in ".dll" matches the platform's ".so" libraries. The
// entries of the folder are listed in name order, ignoring case, as the file
// systems of the original platform list them; "." and ".." are listed like
// any other name.

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
using WIN32_FIND_DATA = WIN32_FIND_DATAA;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
inline HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATAA* data) { return FindFirstFileA(pattern, data); }
// FALSE with ERROR_NO_MORE_FILES after the last match.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
inline BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAA* data) { return FindNextFileA(search, data); }
BOOL FindClose(HANDLE search);

// The runtime library's search, with the same matching.
constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_RDONLY = 0x01;
constexpr unsigned _A_HIDDEN = 0x02;
constexpr unsigned _A_SYSTEM = 0x04;
constexpr unsigned _A_SUBDIR = 0x10;
constexpr unsigned _A_ARCH = 0x20;

struct _finddata_t {
  unsigned attrib;
  int64_t time_create;  // seconds since 1970
  int64_t time_access;
  int64_t time_write;
  uint32_t size;
  char name[MAX_PATH];
};

// -1 with errno ENOENT when nothing matches; else a search handle.
intptr_t _findfirst(const char* pattern, _finddata_t* data);
// 0, or -1 with errno ENOENT after the last match.
int _findnext(intptr_t search, _finddata_t* data);
int _findclose(intptr_t search);

// The one path translator. Every file name the system hands to the platform
// goes through it: names in data and code use backslashes, drive letters and
// any letter case.
//
// - "\" and "/" both separate names; "." is dropped; ".." goes up one name.
// - "C:\name" (or "C:name") starts at the root folder configured for the
//   drive letter; "\name" at the root of the current drive (C: unless
//   SetCurrentDirectory named another drive). Every drive's root is the
//   working folder of the process when the kernel library was loaded, unless
//   the environment variable ZWIN_DRIVE_<letter> (e.g. ZWIN_DRIVE_D=/mnt/cd)
//   or ZwinSetDriveRoot names another folder.
// - A name that starts with "/" is a path of this system (the platform layer
//   hands such paths out, e.g. GetModuleFileName) and starts at "/".
// - Any other name is relative to the current folder, and stays relative.
// - Each name is looked up as written; when it does not exist, the folder is
//   searched for a name that differs only in letter case. A name that does
//   not exist at all (a file about to be created) is kept as written.
//
// A name from a file or a script (kZwinPathData, the default) may not climb
// above its root with "..": the drive's root, the current folder for a
// relative name, or the base folder of ZwinTranslatePathIn. Paths that the
// program builds itself may pass kZwinPathTrusted.
#pragma once

#include <cstdio>
#include <string>

#include "win/types.h"

constexpr uint32_t kZwinPathData = 0;
constexpr uint32_t kZwinPathTrusted = 1;

// Translates a name. False, with the last error set (ERROR_INVALID_NAME for a
// null or empty name, ERROR_ACCESS_DENIED for a ".." that climbs out of its
// root), when the name is refused; `out` is then empty.
bool ZwinTranslatePath(const char* windowsPath, std::string& out, uint32_t flags = kZwinPathData);

// Translates a name relative to a base folder (itself a program path, taken
// as trusted). A name with a drive letter or a leading separator is
// translated as by ZwinTranslatePath and ignores the base; for a relative
// name under kZwinPathData, ".." may not climb above the base.
bool ZwinTranslatePathIn(const char* baseFolder, const char* name, std::string& out,
                         uint32_t flags = kZwinPathData);

// Sets the root folder of a drive letter (any case); null or "" restores
// the default (ZWIN_DRIVE_<letter> as it is now, else the working folder of
// the process when the library was loaded). A relative folder is taken from
// the current folder.
void ZwinSetDriveRoot(char letter, const char* folder);
// The root folder of a drive letter ("" for a character that is no letter).
std::string ZwinGetDriveRoot(char letter);

// fopen over a translated name. Null with errno set (EACCES for a refused
// name) when it cannot be opened.
FILE* ZwinFOpen(const char* windowsPath, const char* mode, uint32_t flags = kZwinPathData);

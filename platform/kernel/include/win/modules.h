// Modules: shared libraries loaded at run time over dlopen.
//
// A module name ending in ".dll" (any case) names the platform's shared
// library, ".so"; a name without an extension gets ".so" appended. HMODULE is
// the dlopen handle.
#pragma once

#include "win/types.h"

#define ZWIN_LIBRARY_SUFFIX ".so"

using FARPROC = void (*)();

// Loads a module (RTLD_NOW | RTLD_LOCAL). A name with a folder is translated
// as a program path (win/paths.h) and loaded from there. A bare name is
// looked for in the folder of the running program first, then through the
// normal dlopen search. Null with ERROR_MOD_NOT_FOUND when it cannot be
// loaded; ZwinLastModuleError then tells why.
HMODULE LoadLibraryA(LPCSTR name);
inline HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryA(name); }

// Finds an exported function or variable of the module, and only of that
// module (not of the libraries it depends on). The exact name is tried
// first, then the name without the original platform's decoration:
// "@Name@4" (register calling convention), "_Name@8" (stdcall) and "_Name"
// (C), so "@ZuvClientExportConfigVars@4" finds an extern "C"
// ZuvClientExportConfigVars. Null with ERROR_PROC_NOT_FOUND otherwise.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Lets go of one reference taken by LoadLibrary. The main program's handle is
// never unloaded.
BOOL FreeLibrary(HMODULE module);

// Null: the main program. A name: the module of that name if it is already
// loaded (a bare name is compared with the file names of the loaded modules,
// ignoring case), without taking a reference; null with ERROR_MOD_NOT_FOUND
// otherwise.
HMODULE GetModuleHandleA(LPCSTR name);
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }

// The full path of the module's file (null: the running program). Returns
// the length copied without the terminator; a buffer that is too small gets
// the path cut and terminated, the result is `size` and the last error
// ERROR_INSUFFICIENT_BUFFER. 0 for an unknown module.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
inline DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
  return GetModuleFileNameA(module, buffer, size);
}

// The reason the last LoadLibrary of this thread failed (the loader's text),
// or "" when it did not.
const char* ZwinLastModuleError();

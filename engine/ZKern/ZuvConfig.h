// Configuration variables: named text values in the engine's store
// (ZConfigDb), the host program's exported table, and the engine's home
// folder.
//
// The host program exports a table of {name, value} pairs as the C function
// ZuvClientExportConfigVars; the memory arenas read their sizes from it
// directly ("<arena>.ArenaSize"), and the store takes every pair when it is
// created. A host defines, for example:
//
//   extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
//     static const ZuvConfigVarEntry table[] = {{"ZString.ArenaSize", "256000"}, {nullptr, nullptr}};
//     return table;
//   }
//
// and links with ENABLE_EXPORTS so that the engine finds it. A host without
// the export is legitimate: the store starts empty and the arenas live on
// the heap.
//
// The store exists while the engine runs (ZuvInitialize to ZuvCleanup);
// outside that, reads find nothing and writes are dropped.
#pragma once

#include <cstdint>

#include "ZKernApi.h"
#include "ZString.h"
#include "win/types.h"

// One pair of the table; the table ends with a pair whose name is null.
struct ZuvConfigVarEntry {
  const char* name;
  const char* value;
};

// The host's export: takes one argument it ignores, returns its table (or
// null).
using ZuvClientExportConfigVarsFunc = const ZuvConfigVarEntry* (*)(void*);

#define ZUV_HOST_EXPORT __attribute__((visibility("default")))

// The host's table, fetched anew on every call (the argument is handed to
// the host), or null when the host exports none.
ZKERN_API const ZuvConfigVarEntry* ZuvGetHostConfigTable(void* argument = nullptr);

// Reads `name` (compared ignoring case) from the host's table and converts
// its value as atoi does; E_FAIL when the host has no table or no such pair,
// leaving out unchanged.
ZKERN_API HRESULT ZuvGetInternalConfigVar(const char* name, uint32_t& out);

// The store's value of the variable; empty when it is not set.
ZKERN_API ZString ZuvGetConfigVar(const char* name);
// Sets the variable in the store. 0, or E_FAIL without a store.
ZKERN_API HRESULT ZuvSetConfigVar(const char* name, const ZString& value);
// Typed reads of a variable; E_FAIL, out unchanged, when it is not set.
// bool: "true"/"false" in any case, else whether the leading integer is not
// 0. Integers and floats: the leading number as atol/atoi/atof read it (0
// for text), so "-1" read as uint32_t is 0xFFFFFFFF.
ZKERN_API HRESULT ZuvGetConfigVar(const char* name, bool& out);
ZKERN_API HRESULT ZuvGetConfigVar(const char* name, uint32_t& out);
ZKERN_API HRESULT ZuvGetConfigVar(const char* name, int32_t& out);
ZKERN_API HRESULT ZuvGetConfigVar(const char* name, float& out);

// The engine's home folder: the variable "HOME"; when that is empty, the
// environment variable ZUV, else "." (never the user's home folder), which
// is then stored as "HOME". The class database "ZuvClsDb.dat" lives there
// and the libraries it scans in its "bin" folder. Needs the running engine.
ZKERN_API ZString ZuvGetHome();

// The host program's configuration table: the engine reads named values
// (arena sizes and the host's own settings) from a table the host exports
// as the C function ZuvClientExportConfigVars.
//
// A host defines, for example:
//
//   extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
//     static const ZuvConfigVarEntry table[] = {{"ZString.ArenaSize", "256000"}, {nullptr, nullptr}};
//     return table;
//   }
//
// and links with ENABLE_EXPORTS so that the engine finds it.
#pragma once

#include <cstdint>

#include "ZKernApi.h"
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

// The host's table, fetched anew on every call, or null when the host
// exports none.
ZKERN_API const ZuvConfigVarEntry* ZuvGetHostConfigTable();

// Reads `name` (compared ignoring case) from the host's table and converts
// its value as atoi does; E_FAIL when the host has no table or no such pair,
// leaving out unchanged.
ZKERN_API HRESULT ZuvGetInternalConfigVar(const char* name, uint32_t& out);

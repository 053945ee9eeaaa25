/*
 * Reads configuration values in two ways: by name from the host program's exported table, and
 * through typed reads and writes of the engine store, which is fetched anew on each call and
 * yields failure or empty text when absent. ZuvGetHome builds on the store, filling "HOME" once
 * from the environment.
 */
#include "ZuvConfig.h"

#include <strings.h>

#include <cstdlib>

#include "ZConfigDb.h"
#include "win/modules.h"

const ZuvConfigVarEntry* ZuvGetHostConfigTable(void* argument) {
  // The main program's own export (the decorated name finds the C name).
  auto function = reinterpret_cast<ZuvClientExportConfigVarsFunc>(
      GetProcAddress(GetModuleHandle(nullptr), "@ZuvClientExportConfigVars@4"));
  return function ? function(argument) : nullptr;
}

HRESULT ZuvGetInternalConfigVar(const char* name, uint32_t& out) {
  const ZuvConfigVarEntry* table = ZuvGetHostConfigTable();
  if (!table || !name) return E_FAIL;
  // Stops at the pair with a null name; when a name appears twice, the earlier pair wins.
  for (const ZuvConfigVarEntry* entry = table; entry->name; ++entry) {
    if (strcasecmp(entry->name, name) == 0) {
      // A pair with a null value reads as 0.
      out = static_cast<uint32_t>(std::atoi(entry->value ? entry->value : ""));
      return S_OK;
    }
  }
  return E_FAIL;
}

ZString ZuvGetConfigVar(const char* name) {
  ZConfigDb* store = ZConfigDb::GetStore();
  return store ? store->Get(name) : ZString();
}

HRESULT ZuvSetConfigVar(const char* name, const ZString& value) {
  ZConfigDb* store = ZConfigDb::GetStore();
  return store ? store->Set(name, value) : E_FAIL;
}

namespace {
bool Lookup(const char* name, ZString& value) {
  ZConfigDb* store = ZConfigDb::GetStore();
  return store && store->Find(name, value);
}
}  // namespace

HRESULT ZuvGetConfigVar(const char* name, bool& out) {
  ZString value;
  if (!Lookup(name, value)) return E_FAIL;
  if (strcasecmp(value.GetText(), "false") == 0) {
    out = false;
  } else if (strcasecmp(value.GetText(), "true") == 0) {
    out = true;
  } else {
    // Any other text goes by its leading integer: "yes" gives false, "2" gives true.
    out = std::atol(value.GetText()) != 0;
  }
  return S_OK;
}

HRESULT ZuvGetConfigVar(const char* name, uint32_t& out) {
  ZString value;
  if (!Lookup(name, value)) return E_FAIL;
  out = static_cast<uint32_t>(std::atol(value.GetText()));
  return S_OK;
}

HRESULT ZuvGetConfigVar(const char* name, int32_t& out) {
  ZString value;
  if (!Lookup(name, value)) return E_FAIL;
  out = static_cast<int32_t>(std::atoi(value.GetText()));
  return S_OK;
}

HRESULT ZuvGetConfigVar(const char* name, float& out) {
  ZString value;
  if (!Lookup(name, value)) return E_FAIL;
  // Text such as "abc" reads as 0.0.
  out = static_cast<float>(std::atof(value.GetText()));
  return S_OK;
}

ZString ZuvGetHome() {
  ZString home = ZuvGetConfigVar("HOME");
  if (home.IsEmpty()) {
    // The engine's own variable, never the user's HOME.
    const char* zuv = std::getenv("ZUV");
    home = zuv && *zuv ? zuv : ".";
    // Storing the fallback makes later calls return it without reading ZUV again; without a store
    // the write fails unnoticed and each call repeats the lookup.
    ZuvSetConfigVar("HOME", home);
  }
  return home;
}

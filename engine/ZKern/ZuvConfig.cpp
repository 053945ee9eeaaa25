#include "ZuvConfig.h"

#include <strings.h>

#include <cstdlib>

#include "win/modules.h"

const ZuvConfigVarEntry* ZuvGetHostConfigTable() {
  // The main program's own export (the decorated name finds the C name).
  auto function = reinterpret_cast<ZuvClientExportConfigVarsFunc>(
      GetProcAddress(GetModuleHandle(nullptr), "@ZuvClientExportConfigVars@4"));
  return function ? function(nullptr) : nullptr;
}

HRESULT ZuvGetInternalConfigVar(const char* name, uint32_t& out) {
  const ZuvConfigVarEntry* table = ZuvGetHostConfigTable();
  if (!table || !name) return E_FAIL;
  for (const ZuvConfigVarEntry* entry = table; entry->name; ++entry) {
    if (strcasecmp(entry->name, name) == 0) {
      out = static_cast<uint32_t>(std::atoi(entry->value ? entry->value : ""));
      return S_OK;
    }
  }
  return E_FAIL;
}

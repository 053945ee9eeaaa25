#include "ZuvConfig.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>

const ZuvConfigVarEntry* ZuvGetHostConfigTable() {
  // The main program's own symbol, looked up in the program and the
  // libraries loaded with it.
  void* program = dlopen(nullptr, RTLD_NOW);
  if (!program) return nullptr;
  auto function = reinterpret_cast<ZuvClientExportConfigVarsFunc>(
      dlsym(program, "ZuvClientExportConfigVars"));
  dlclose(program);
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

// The configuration table of this test program (it replaces the test host's
// default one).
#include "ZuvConfig.h"

extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
  static const ZuvConfigVarEntry c_table[] = {
      {"ZString.ArenaSize", "4194304"},
      {"Small16k.ArenaSize", "16384"},
      {"TooSmall.ArenaSize", "4000"},
      {"Medium.ArenaSize", "262144"},
      {"Spaced.Value", "  42xyz"},
      {nullptr, nullptr},
  };
  return c_table;
}

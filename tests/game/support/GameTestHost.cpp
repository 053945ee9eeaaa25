// The configuration table of the game's test program (it replaces the test
// host's default one): roomy engine arenas, and the game's own arenas at the
// game's sizes. "BaseEntity.ArenaSize" is twice the 32-bit game's 393216:
// pointers make entities larger here.
#include <cstdlib>

#include "ZuvConfig.h"

extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
  static const ZuvConfigVarEntry c_table[] = {
      {"ZString.ArenaSize", "4194304"},
      {"ZContainer.ArenaSize", "8388608"},
      {"MField.ArenaSize", "16777216"},
      {"BaseEntity.ArenaSize", "786432"},
      {"GameModes.ArenaSize", "128000"},
      {nullptr, nullptr},
  };
  return c_table;
}

namespace {
// The game's debug switches come from the environment; tests that want one
// set it themselves, so a developer's shell does not change what they log.
struct ClearGameSwitches {
  ClearGameSwitches() { unsetenv("GRUBSHAVOC_LOG_MISSING_VALUES"); }
} c_clearGameSwitches;
}  // namespace

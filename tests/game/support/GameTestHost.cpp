// The game's test program exports the game's own configuration table (the
// game library's ConfigExport.cpp, linked whole), so that its tests run
// with the arenas the program has and can read the table through the
// engine.
#include <cstdlib>
#include <initializer_list>

namespace {
// The game's debug switches come from the environment; tests that want one
// set it themselves, so a developer's shell does not change what they log.
struct ClearGameSwitches {
  ClearGameSwitches() {
    unsetenv("GRUBSHAVOC_LOG_MISSING_VALUES");
    for (const char* name : {"GRUBSHAVOC_CLOCK", "GRUBSHAVOC_MAX_FRAMES", "GRUBSHAVOC_CAPTURE", "GRUBSHAVOC_CAPTURE_AT", "GRUBSHAVOC_INPUT",
                             "GRUBSHAVOC_SOUND_CAPTURE", "GRUBSHAVOC_SEED", "GRUBSHAVOC_NO_DRAW",
                             "GRUBSHAVOC_EXIT_AT_END", "GRUBSHAVOC_ROUND_REPORT"})
      unsetenv(name);
  }
} c_clearGameSwitches;
}  // namespace

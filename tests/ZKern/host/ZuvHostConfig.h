// The configuration table of engine test and benchmark programs, included by
// the one source of each host library that the program always links (the
// engine finds the table by name at run time, so nothing else would pull it
// out of a static library). A program that wants its own table defines
// ZuvClientExportConfigVars itself; this one gives way to it.
#pragma once

#include "ZuvConfig.h"

// Arena sizes: roomy, so that no test runs out by accident.
extern "C" ZUV_HOST_EXPORT __attribute__((weak)) const ZuvConfigVarEntry*
ZuvClientExportConfigVars(void*) {
  static const ZuvConfigVarEntry c_table[] = {{"ZString.ArenaSize", "4194304"},
                                              {"ZContainer.ArenaSize", "8388608"},
                                              {"MField.ArenaSize", "16777216"},
                                              {nullptr, nullptr}};
  return c_table;
}

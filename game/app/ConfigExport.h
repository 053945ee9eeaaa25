// The game's configuration export: the table of name and value pairs that
// the engine reads from the program (ZuvClientExportConfigVars, an
// "extern C" symbol the program exports) while it starts: the sizes of the
// memory arenas and a console build's settings, which the PC engine reads
// but does not use. "ZUV.NTSC" and "ps2gl.ScreenHeight" follow the
// platform settings at every call; the engine looks the table up again for
// every name it asks for.
//
// Changes from the plain design:
// - The five arena sizes are doubled ("GameModes" 256000, "BaseEntity"
//   786432, "ZString" 512000, "ZContainer" 6000000, "MField" 80000000):
//   objects that hold pointers are about twice as large on this 64-bit
//   system, and an arena that runs out ends the program.
#pragma once

#include "ZuvConfig.h"

// The number of pairs (19) before the end pair.
inline constexpr int kGameConfigPairCount = 19;

extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void* argument);

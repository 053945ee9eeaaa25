// The engine side of fuzz targets that read engine files: the host's
// configuration table (arena sizes) and one engine start per process.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZuvPtr.h"

namespace zuvfuzz {

// The arena sizes the fuzz host gives: the string and array arenas small,
// so that a file asking for more than they hold is met within a campaign;
// the container arena large, since the objects of an archive that refer to
// each other in a cycle stay alive (as documented) and a campaign loads
// millions of them.
inline constexpr uint32_t kStringArenaSize = 1u << 20;
inline constexpr uint32_t kContainerArenaSize = 128u << 20;
inline constexpr uint32_t kMFieldArenaSize = 2u << 20;
// The game's arenas at the game's own sizes: a script that parses in the
// game parses here, and one too large for the game is refused here too.
inline constexpr uint32_t kGameModeArenaSize = 256000;
inline constexpr uint32_t kEntityArenaSize = 786432;

// Starts the engine (in the work folder) the first time; the engine stays
// up until the process ends.
void StartEngine();

// A memory stream holding a copy of the input, positioned at its start.
ZuvPtr<IZStream> MemoryStreamOf(const uint8_t* data, size_t size);

}  // namespace zuvfuzz

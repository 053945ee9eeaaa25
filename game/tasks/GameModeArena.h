// The "GameModes" memory arena: every statement, condition and buffer of
// the parsed game-mode scripts comes from it (GameModeArenaObject). It is a
// static arena, sized by the configuration variable "GameModes.ArenaSize"
// and opened by engine start-up; the engine start-up module "GameModeArena"
// (unit ZKern, priority -10, no init step) writes its statistics to the log
// at clean-up.
//
// Running out of an arena ends the program, and the scripts are outside
// data, so the parser asks GameModeArenaHasRoom before each allocation and
// fails the script with a parse error when the arena would get too full.
// The arena's own figures only grow (freed blocks stay in the region for
// reuse), so the live bytes are counted here.
#pragma once

#include <cstddef>
#include <cstdint>

class ZMemoryArena;

// The arena itself.
ZMemoryArena& GetGameModeArena();
// Bytes handed out and not yet freed (with an allowance for each block's
// overhead).
size_t GetGameModeArenaLiveBytes();
// Whether a block of the size still leaves an eighth of the arena free. An
// arena opened on the heap (no size configured) always has room.
bool GameModeArenaHasRoom(size_t size);

// The base of the classes allocated from the arena.
struct GameModeArenaObject {
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);
};

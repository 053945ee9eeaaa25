#include "tasks/GameModeArena.h"

#include "ZKernUnit.h"
#include "ZMemoryArena.h"
#include "ZUnit.h"
#include "ZuvLog.h"

namespace {

ZMemoryArena c_gameModeArena("GameModes", 16);
size_t c_liveBytes = 0;

// A block as the arena's region takes it: rounded to its alignment, plus a
// header.
size_t BlockBytes(size_t size) { return ((size + 15) & ~size_t{15}) + 16; }

// At engine clean-up: the arena's short statistics (capacity, use, peak) to
// the application log.
HRESULT ReportGameModeArena() {
  c_gameModeArena.PrintStats(g_GlobalApp_LogContext.Info(), true);
  return 0;
}
ZAutoInit c_gameModeArenaModule("GameModeArena", nullptr, &ReportGameModeArena, -10,
                                &g_ZKernUnit);

}  // namespace

ZMemoryArena& GetGameModeArena() { return c_gameModeArena; }

size_t GetGameModeArenaLiveBytes() { return c_liveBytes; }

bool GameModeArenaHasRoom(size_t size) {
  const size_t capacity = c_gameModeArena.GetCapacity();
  if (capacity == 0) return true;
  return c_liveBytes + BlockBytes(size) <= capacity - capacity / 8;
}

void* GameModeArenaObject::operator new(size_t size) {
  void* block = c_gameModeArena.Alloc(size);
  c_liveBytes += BlockBytes(size);
  return block;
}

void GameModeArenaObject::operator delete(void* block, size_t size) {
  if (!block) return;
  c_gameModeArena.Free(block);
  c_liveBytes -= BlockBytes(size);
}

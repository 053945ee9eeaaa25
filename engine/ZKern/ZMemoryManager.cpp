/*
 * Holds up to 255 arena pointers in a constant-initialised object, so arenas can register from
 * static constructors in any order. RegisterArena puts an arena in the first free slot and stores
 * that index in the arena. UnregisterArena reads the index back to clear the slot. Initialize,
 * Compact and DumpStats walk the slots in order and skip empty ones.
 */
#include "ZMemoryManager.h"

#include <cstdio>

#include "ZMemoryArena.h"
#include "ZTextStream.h"
#include "ZuvLog.h"

namespace {
// No constructor runs: the manager is ready for arenas that register from
// any library's static initialisers, and outlives all of them.
constinit ZMemoryManager c_manager;
}  // namespace

ZMemoryManager* ZMemoryManager::GetInstance() { return &c_manager; }

HRESULT ZMemoryManager::Initialize() {
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    // Results are ignored: open arenas answer S_FALSE and unnamed ones E_FAIL, and neither stops
    // the rest from opening.
    if (m_arenas[slot]) m_arenas[slot]->Initialize();
  }
  return S_OK;
}

HRESULT ZMemoryManager::Compact() {
  for (ZMemoryArena* arena : c_manager.m_arenas) {
    if (arena) arena->Compact();
  }
  return S_OK;
}

uint32_t ZMemoryManager::GetArenaCount() const {
  uint32_t count = 0;
  for (ZMemoryArena* arena : m_arenas) count += arena ? 1 : 0;
  return count;
}

void ZMemoryManager::DumpStats(IZSequentialStream* out, bool shortForm) {
  // A null stream falls back to the info log's stream.
  ZTextStream stream(out ? out : LogInfoStream().GetOutStream());
  uint32_t count = c_manager.GetArenaCount();
  if (shortForm) {
    stream.PrintF("---- Memory Manager -- Arena count: %u  --------------------\n\n", count);
  } else {
    stream << "----------- Memory Manager Statistics "
              "-----------------------------------------\n"
           << "Number of arenas :    " << count << "\n"
           << "Arena statistics:" << "\n";
  }
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    ZMemoryArena* arena = c_manager.m_arenas[slot];
    if (!arena) continue;
    if (shortForm) {
      stream.PrintF("# %u: ", slot);
      arena->PrintStats(stream.GetOutStream(), true);
    } else {
      stream << "---- Arena " << slot << " statistics:" << "\n";
      arena->PrintStats(stream.GetOutStream(), false);
      stream << "----" << "\n";
    }
  }
}

void ZMemoryManager::RegisterArena(ZMemoryArena* arena) {
  if (!arena) return;
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    if (!m_arenas[slot]) {
      m_arenas[slot] = arena;
      arena->SetArenaIndex(static_cast<uint8_t>(slot));
      return;
    }
  }
  // Reached only when all 255 slots are taken.
  ZuvFatalErrorExit("Too many memory arenas", kSlots);
}

void ZMemoryManager::UnregisterArena(ZMemoryArena* arena) {
  if (!arena) return;
  uint8_t slot = arena->GetArenaIndex();
  // The check keeps an arena with a stale index from clearing another arena's slot. kUnregistered
  // (255) never passes, since valid slots are 0 to 254.
  if (slot < kSlots && m_arenas[slot] == arena) m_arenas[slot] = nullptr;
  arena->SetArenaIndex(ZMemoryArena::kUnregistered);
}

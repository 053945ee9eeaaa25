// The process-wide register of memory arenas: 255 slots (slot index 255
// means "unregistered").
#pragma once

#include <cstdint>

#include "ZKernApi.h"
#include "win/types.h"

class ZMemoryArena;
struct IZSequentialStream;

class ZKERN_API ZMemoryManager {
 public:
  static constexpr uint32_t kSlots = 255;

  constexpr ZMemoryManager() = default;
  ZMemoryManager(const ZMemoryManager&) = delete;
  ZMemoryManager& operator=(const ZMemoryManager&) = delete;

  // Always there: constant-initialised, usable from any static initialiser.
  static ZMemoryManager* GetInstance();

  // Opens every registered arena that is not open yet, in slot order.
  HRESULT Initialize();
  static HRESULT Compact();
  // The statistics of every arena, short or long form, through a text
  // stream over `out`; null: the engine's info log.
  static void DumpStats(IZSequentialStream* out, bool shortForm);

  // Takes the first free slot; the 256th arena is a fatal error.
  void RegisterArena(ZMemoryArena* arena);
  void UnregisterArena(ZMemoryArena* arena);
  ZMemoryArena* GetArena(uint32_t slot) const { return slot < kSlots ? m_arenas[slot] : nullptr; }
  uint32_t GetArenaCount() const;

 private:
  ZMemoryArena* m_arenas[kSlots] = {};
};

// Named memory arenas: one block of memory, sized from the host's
// configuration table ("<name>.ArenaSize"), managed by the region
// allocator's best-fit method. Running out is a fatal error that names the
// arena and the request. Declare arenas as static objects:
//
//   ZMemoryArena c_fooArena("Foo", 16);
//
// They register with the memory manager at once and open when the engine
// starts (ZuvInitialize), or when their library loads later. Allocating
// from an arena that is not open is a fatal error: nothing may allocate from
// an arena while libraries load.
//
// Alloc returns null for a request larger than the whole arena; callers
// never use such a null: they end the process with FailOutOfMemory, the
// text exhaustion gives. A request whose size comes from a file goes
// through TryAlloc instead, which answers null, never ending the process,
// whenever the arena cannot give the memory, so that the file is refused.
// Departure: objects that a file makes (an archive's containers) come
// through AllocRefusable, which tries while a RefusalScope lives on the
// thread, so that a file whose objects fill the arena fails its load
// instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZKernApi.h"
#include "region/ZRegion.h"
#include "win/types.h"

class ZTextStream;
class ZMemoryArena;
struct IZSequentialStream;

// Visits every block of an arena.
struct IZArenaWalkCallback {
  virtual void OnFreeBlock(void* start, size_t size) = 0;
  virtual void OnBusyBlock(void* address, size_t size) = 0;

 protected:
  ~IZArenaWalkCallback() = default;
};

class ZKERN_API ZMemoryArena {
 public:
  static constexpr uint8_t kUnregistered = 255;
  // Flag bits.
  static constexpr uint32_t kFlagDebug = 1;          // debug method (read when opening)
  static constexpr uint32_t kFlagDebugCheck = 2;     // extra checking of the debug method
  static constexpr uint32_t kFlagNoWilderness = 4;   // region mode 0x10

  // An unnamed arena.
  ZMemoryArena();
  // A named arena; the alignment hint becomes at least 16.
  ZMemoryArena(const char* name, uint32_t alignment);
  // Unregisters, then closes.
  ~ZMemoryArena();
  ZMemoryArena(const ZMemoryArena&) = delete;
  ZMemoryArena& operator=(const ZMemoryArena&) = delete;

  // Opens the arena with the size from "<name>.ArenaSize" (on the heap when
  // the variable is missing). 1 when it is already open; E_FAIL without a
  // name.
  HRESULT Initialize();
  // Opens it over a new block of that size, or on the heap when size is 0.
  HRESULT Initialize(uint32_t size);
  // Opens it over the caller's block (not owned).
  HRESULT Initialize(void* block, uint32_t size);
  // Closes the region and frees an owned block.
  void Cleanup();

  void* Alloc(size_t size);
  void* AllocAligned(size_t size, size_t alignment);
  // As Alloc and AllocAligned, but null, with the arena as it was, when the
  // arena cannot give the memory (exhausted or too small).
  void* TryAlloc(size_t size);
  void* TryAllocAligned(size_t size, size_t alignment);
  // Within a RefusalScope on this thread: TryAlloc, an arena that cannot
  // give the memory noted in the innermost scope. Outside one: Alloc, and
  // the end of the process when the arena cannot give it.
  void* AllocRefusable(size_t size);
  // While one lives on a thread, allocations through AllocRefusable may
  // answer null. Scopes nest.
  class ZKERN_API RefusalScope {
   public:
    RefusalScope();
    ~RefusalScope();
    RefusalScope(const RefusalScope&) = delete;
    RefusalScope& operator=(const RefusalScope&) = delete;
    // The arena that could not give an allocation within the scope, or
    // null.
    const ZMemoryArena* GetRefused() const { return m_pRefused; }

   private:
    friend class ZMemoryArena;
    RefusalScope* m_pOuter;
    const ZMemoryArena* m_pRefused = nullptr;
  };
  // Ends the process with "Arena '<name>' out of memory" and the request.
  [[noreturn]] void FailOutOfMemory(size_t size) const;
  void Free(void* p);
  // Resizes in place only (no move, no copy); null when it cannot.
  void* Resize(void* p, size_t size);
  // Gives free memory at the end back to the block.
  HRESULT Compact();
  void Walk(IZArenaWalkCallback* callback);

  void SetFlags(uint32_t flags);
  uint32_t GetFlags() const { return m_flags; }
  void SetAlignment(uint32_t) {}
  uint32_t GetAlignment() const { return 16; }
  uint32_t GetAlignmentHint() const { return m_alignmentHint; }

  // The statistics text (short or long form), empty while the arena is not
  // open; returns its length.
  int FormatStats(char* buffer, size_t size, bool shortForm);
  void PrintStats(ZTextStream& out, bool shortForm);
  // The same through a text stream over the stream (null: nothing).
  void PrintStats(IZSequentialStream* out, bool shortForm);

  uint8_t GetArenaIndex() const { return m_index; }
  void SetArenaIndex(uint8_t index) { m_index = index; }
  const char* GetName() const { return m_pName; }
  bool IsOpen() const { return m_pRegion != nullptr; }
  uint32_t GetCapacity() const { return m_capacity; }
  uint32_t GetUsed() const { return m_used; }
  uint32_t GetMaxUsed() const { return m_maxUsed; }

 private:
  // The region's discipline, with a way back to the arena.
  struct Discipline {
    ZRegionDiscipline region;
    ZMemoryArena* arena;
  };
  static void* MemoryFunction(ZRegion* region, void* oldAddr, size_t oldSize, size_t newSize,
                              ZRegionDiscipline* disc);
  HRESULT Open(void* block, uint32_t size, bool owned);
  [[noreturn]] void FailNotOpen(size_t size) const;

  ZRegion* m_pRegion = nullptr;
  void* m_pBlock = nullptr;
  uint32_t m_capacity = 0;
  bool m_ownsBlock = false;
  uint32_t m_used = 0;
  uint32_t m_maxUsed = 0;
  uint32_t m_flags = 0;
  Discipline m_discipline;
  uint32_t m_alignmentHint = 16;
  const char* m_pName;
  size_t m_request = 0;  // the allocation in progress, for the fatal error
  bool m_trying = false;  // a TryAlloc is in progress: no fatal error
  uint8_t m_index = kUnregistered;
};

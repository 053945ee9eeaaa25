/*
 * Wraps one region of the region allocator around a single block. The region's discipline sends
 * its segment requests to MemoryFunction, which hands out the arena's block and tracks used and
 * peak bytes; an arena opened with size 0 uses the heap discipline instead. Arenas register with
 * the memory manager in the constructor and must be opened through an Initialize overload before
 * any allocation. Alloc and its variants store the request in m_request, and the try forms also
 * set m_trying, so MemoryFunction can either end the process naming the request or answer null.
 * RefusalScope objects form a per-thread stack that decides how AllocRefusable behaves.
 */
#include "ZMemoryArena.h"

#include <cstdio>
#include <cstring>

#include "IZStream.h"
#include "ZMemoryManager.h"
#include "ZTextStream.h"
#include "ZuvConfig.h"
#include "ZuvLog.h"
#include "ZuvMemory.h"

ZMemoryArena::ZMemoryArena() : ZMemoryArena(nullptr, 16) {}

ZMemoryArena::ZMemoryArena(const char* name, uint32_t alignment)
    : m_discipline{{&MemoryFunction, nullptr, 0}, this},
      m_alignmentHint(alignment < 16 ? 16 : alignment),
      m_pName(name ? name : "") {
  // Registration happens at construction, so a static arena is known to the constant-initialised
  // manager before the engine opens arenas.
  ZMemoryManager::GetInstance()->RegisterArena(this);
}

ZMemoryArena::~ZMemoryArena() {
  ZMemoryManager::GetInstance()->UnregisterArena(this);
  Cleanup();
}

HRESULT ZMemoryArena::Initialize() {
  // An open arena is left alone with S_FALSE, so the manager can call this on every registered
  // arena without harm.
  if (m_pRegion) return S_FALSE;
  if (!m_pName[0]) return E_FAIL;
  char variable[256];
  // For an arena named "Foo" the variable read is "Foo.ArenaSize".
  std::snprintf(variable, sizeof variable, "%s.ArenaSize", m_pName);
  uint32_t size = 0;
  ZuvGetInternalConfigVar(variable, size);  // a missing variable leaves 0: the heap
  return Initialize(size);
}

HRESULT ZMemoryArena::Initialize(uint32_t size) {
  if (m_pRegion) return S_FALSE;
  // Size 0 opens a region over the heap discipline, with no block and a capacity of 0.
  if (size == 0) return Open(nullptr, 0, false);
  void* block = ZuvAlloc(size);
  if (!block) {
    char text[320];
    std::snprintf(text, sizeof text, "Arena '%s' cannot get its %u bytes", m_pName, size);
    ZuvFatalErrorExit(text, size);
  }
  return Open(block, size, true);
}

HRESULT ZMemoryArena::Initialize(void* block, uint32_t size) {
  if (m_pRegion) return S_FALSE;
  if (!block || size == 0) return E_INVALIDARG;
  return Open(block, size, false);
}

HRESULT ZMemoryArena::Open(void* block, uint32_t size, bool owned) {
  // The counters start over each time the arena opens.
  m_pBlock = block;
  m_capacity = size;
  m_ownsBlock = owned;
  m_used = 0;
  m_maxUsed = 0;
  ZRegion* region = nullptr;
  if (block) {
    // The flags choose the method only here, so kFlagDebug and kFlagDebugCheck set after opening
    // take effect at the next open.
    const ZRegionMethod* method = (m_flags & kFlagDebug) ? &kZuvRegionDebug : &kZuvRegionBestFit;
    uint32_t mode = kZuvRegionTrusted;
    if ((m_flags & kFlagDebug) && (m_flags & kFlagDebugCheck)) mode |= kZuvRegionCheck;
    // The region gets the arena's own discipline, whose memory function gives out m_pBlock as its
    // only segment.
    region = ZuvRegionOpen(&m_discipline.region, method, mode);
  } else {
    region = ZuvRegionOpen(ZuvRegionHeapDiscipline(), &kZuvRegionBestFit, kZuvRegionTrusted);
  }
  if (!region) {
    // The block cannot hold the region's first segment.
    if (m_ownsBlock) ZuvFree(m_pBlock);
    m_pBlock = nullptr;
    m_capacity = 0;
    m_ownsBlock = false;
    char text[320];
    std::snprintf(text, sizeof text, "Arena '%s' of %u bytes is too small to open", m_pName, size);
    ZuvFatalErrorExit(text, size);
  }
  ZuvRegionSetUser(region, this);
  if (m_flags & kFlagNoWilderness) ZuvRegionSetMode(region, kZuvRegionNoWilderness, true);
  m_pRegion = region;
  return S_OK;
}

void ZMemoryArena::Cleanup() {
  if (m_pRegion) {
    // The region closes before the block is freed, since the region's data lives inside the block;
    // m_maxUsed keeps its peak across a close.
    ZuvRegionClose(m_pRegion);
    m_pRegion = nullptr;
  }
  if (m_ownsBlock && m_pBlock) ZuvFree(m_pBlock);
  m_pBlock = nullptr;
  m_ownsBlock = false;
  m_capacity = 0;
  m_used = 0;
}

// The region's one segment starts at the arena's block and grows in place up
// to the capacity; a second segment would mean the block is exhausted.
void* ZMemoryArena::MemoryFunction(ZRegion*, void* oldAddr, size_t oldSize, size_t newSize,
                                   ZRegionDiscipline* disc) {
  // This cast works because the region discipline is the first member of Discipline, so the
  // pointer the region was opened with is also the Discipline's address.
  ZMemoryArena* arena = reinterpret_cast<Discipline*>(disc)->arena;
  // oldSize 0 asks for a new segment.
  if (oldSize == 0) {
    if (newSize > arena->m_capacity) return nullptr;
    // A segment already exists. During a try the region sees a failure; otherwise the process ends
    // naming the caller's request rather than the segment size, so Alloc(100) on a full arena
    // reports 100.
    if (arena->m_used != 0) {
      if (arena->m_trying) return nullptr;
      arena->FailOutOfMemory(arena->m_request ? arena->m_request : newSize);
    }
    arena->m_used = static_cast<uint32_t>(newSize);
    if (arena->m_used > arena->m_maxUsed) arena->m_maxUsed = arena->m_used;
    return arena->m_pBlock;
  }
  // newSize 0 releases the segment; the block itself stays with the arena.
  if (newSize == 0) {
    arena->m_used = 0;
    return oldAddr;
  }
  // Growing or shrinking keeps the same address; m_maxUsed records the highest size reached.
  if (newSize > arena->m_capacity) return nullptr;
  arena->m_used = static_cast<uint32_t>(newSize);
  if (arena->m_used > arena->m_maxUsed) arena->m_maxUsed = arena->m_used;
  return oldAddr;
}

void ZMemoryArena::FailOutOfMemory(size_t size) const {
  char text[320];
  std::snprintf(text, sizeof text, "Arena '%s' out of memory\nAttempted alloc of %zu bytes.",
                m_pName, size);
  ZuvFatalErrorExit(text, static_cast<uint32_t>(size));
}

void ZMemoryArena::FailNotOpen(size_t size) const {
  char text[320];
  std::snprintf(text, sizeof text,
                "Arena '%s' is not open\nAttempted alloc of %zu bytes before the engine started.",
                m_pName, size);
  ZuvFatalErrorExit(text, static_cast<uint32_t>(size));
}

void* ZMemoryArena::Alloc(size_t size) {
  if (!m_pRegion) FailNotOpen(size);
  // m_request holds the caller's size only for the region call, so a fatal error raised in
  // MemoryFunction can name it.
  m_request = size;
  void* p = ZuvRegionAlloc(m_pRegion, size);
  m_request = 0;
  return p;
}

void* ZMemoryArena::AllocAligned(size_t size, size_t alignment) {
  if (!m_pRegion) FailNotOpen(size);
  m_request = size;
  void* p = ZuvRegionAlign(m_pRegion, size, alignment);
  m_request = 0;
  return p;
}

void* ZMemoryArena::TryAlloc(size_t size) {
  // m_trying turns the exhaustion error in MemoryFunction into a null. An arena that is not open
  // still ends the process, since Alloc checks that first.
  m_trying = true;
  void* p = Alloc(size);
  m_trying = false;
  return p;
}

void* ZMemoryArena::TryAllocAligned(size_t size, size_t alignment) {
  m_trying = true;
  void* p = AllocAligned(size, alignment);
  m_trying = false;
  return p;
}

namespace {
// The innermost live scope on this thread; each scope links to the one it hides.
thread_local ZMemoryArena::RefusalScope* t_pRefusalScope = nullptr;
}  // namespace

// Constructing pushes onto the thread's stack and destroying pops, so scopes must end in the
// reverse order of creation, as nested locals do.
ZMemoryArena::RefusalScope::RefusalScope() : m_pOuter(t_pRefusalScope) { t_pRefusalScope = this; }

ZMemoryArena::RefusalScope::~RefusalScope() { t_pRefusalScope = m_pOuter; }

void* ZMemoryArena::AllocRefusable(size_t size) {
  RefusalScope* scope = t_pRefusalScope;
  if (!scope) {
    void* p = Alloc(size);
    // A request larger than the whole arena: the end, as for exhaustion.
    if (!p) FailOutOfMemory(size);
    return p;
  }
  void* p = TryAlloc(size);
  // Only the innermost scope records the refusal, and a later refusal in the same scope replaces
  // the earlier arena.
  if (!p) scope->m_pRefused = this;
  return p;
}

void ZMemoryArena::Free(void* p) {
  // Memory of a closed arena went with its block.
  if (!p || !m_pRegion) return;
  ZuvRegionFree(m_pRegion, p);
}

void* ZMemoryArena::Resize(void* p, size_t size) {
  if (!m_pRegion) FailNotOpen(size);
  m_request = size;
  // As with Alloc, the request is recorded so that a fatal error can name it.
  void* q = ZuvRegionResize(m_pRegion, p, size, 0);
  m_request = 0;
  return q;
}

HRESULT ZMemoryArena::Compact() {
  if (!m_pRegion) return S_OK;
  // A negative result from the region becomes E_FAIL; a closed arena has nothing to compact and
  // reports S_OK.
  return ZuvRegionCompact(m_pRegion) < 0 ? E_FAIL : S_OK;
}

void ZMemoryArena::Walk(IZArenaWalkCallback* callback) {
  if (!m_pRegion || !callback) return;
  ZRegionStat stat{};
  // The lambda captures nothing, so it converts to a plain function pointer; the callback travels
  // as the context and is cast back for each block.
  ZuvRegionStat(
      m_pRegion, &stat,
      [](ZRegion*, void* addr, size_t size, bool isFree, void* context) {
        auto* cb = static_cast<IZArenaWalkCallback*>(context);
        if (isFree) {
          cb->OnFreeBlock(addr, size);
        } else {
          cb->OnBusyBlock(addr, size);
        }
      },
      callback);
}

void ZMemoryArena::SetFlags(uint32_t flags) {
  m_flags = flags;
  // Only the wilderness mode follows a later flag change.
  if (m_pRegion) ZuvRegionSetMode(m_pRegion, kZuvRegionNoWilderness, (flags & kFlagNoWilderness) != 0);
}

int ZMemoryArena::FormatStats(char* buffer, size_t size, bool shortForm) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  if (!m_pRegion) return 0;
  ZRegionStat st{};
  ZuvRegionStat(m_pRegion, &st);
  int n;
  if (shortForm) {
    // The values are cast to int to match the %d conversions.
    n = std::snprintf(buffer, size,
                      "Capacity:%7d, Used: %7d, Max: %7d ('%s')\n"
                      "  Busy : %7d (%7d, #=%5d)    Free : %7d (%7d, #=%5d)\n",
                      static_cast<int>(m_capacity), static_cast<int>(m_used),
                      static_cast<int>(m_maxUsed), m_pName, static_cast<int>(st.busyBytes),
                      static_cast<int>(st.maxBusy), static_cast<int>(st.busyCount),
                      static_cast<int>(st.freeBytes), static_cast<int>(st.maxFree),
                      static_cast<int>(st.freeCount));
  } else {
    n = std::snprintf(buffer, size,
                      "Memory arena stats: ('%s')\n"
                      "  Capacity:  %7d, Used:    %7d, Max:     %7d\n"
                      "    Extent:  %7d, # seg's: %7d\n"
                      "    Busy:    %7d, Free:    %7d\n"
                      "    MaxBusy: %7d, MaxFree: %7d\n"
                      "    # Busy:  %7d, # Free:  %7d\n",
                      m_pName, static_cast<int>(m_capacity), static_cast<int>(m_used),
                      static_cast<int>(m_maxUsed), static_cast<int>(st.extent),
                      static_cast<int>(st.segments), static_cast<int>(st.busyBytes),
                      static_cast<int>(st.freeBytes), static_cast<int>(st.maxBusy),
                      static_cast<int>(st.maxFree), static_cast<int>(st.busyCount),
                      static_cast<int>(st.freeCount));
  }
  if (n < 0) n = 0;
  // snprintf returns the length it wanted, so truncated text is clamped to what fits: with a
  // 1024-byte buffer and 1100 characters wanted, 1023 is returned. A negative result means nothing
  // was written.
  if (static_cast<size_t>(n) >= size) n = static_cast<int>(size) - 1;
  return n;
}

void ZMemoryArena::PrintStats(ZTextStream& out, bool shortForm) {
  char text[1024];
  int n = FormatStats(text, sizeof text, shortForm);
  // Only the n formatted characters are written, so an arena that is not open writes nothing.
  out.Write(text, static_cast<uint32_t>(n));
}

void ZMemoryArena::PrintStats(IZSequentialStream* out, bool shortForm) {
  char text[1024];
  int n = FormatStats(text, sizeof text, shortForm);
  ZTextStream(out).Write(text, static_cast<uint32_t>(n));
}

// The region allocator: memory is managed in regions. A region takes raw
// memory in segments from a discipline (a memory function plus an exception
// handler) and hands out blocks through a method (a record of seven
// operations). Methods: best fit (general purpose), last fit (memory released
// in the reverse order of allocation), pool (blocks of one size), debug (best
// fit with guard bytes, validation and reports) and profile (best fit that
// counts allocations per call site).
//
// A region is used by one thread. The root region holds every region handle
// and cannot be closed. The allocator calls nothing else of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZKernApi.h"

struct ZRegion;
struct ZRegionDiscipline;

// Memory function: old size 0 asks for new memory of newSize bytes; newSize 0
// releases oldAddr (success returns oldAddr); otherwise it asks to resize the
// memory at oldAddr in place, and only a result equal to oldAddr is success.
using ZRegionMemoryFn = void* (*)(ZRegion* region, void* oldAddr, size_t oldSize, size_t newSize,
                                  ZRegionDiscipline* disc);
// Exception handler, called with one of the kZuvRegionEvent values.
using ZRegionExceptionFn = int (*)(ZRegion* region, int event, void* arg, ZRegionDiscipline* disc);

struct ZRegionDiscipline {
  ZRegionMemoryFn memoryf;
  ZRegionExceptionFn exceptf;  // may be null
  size_t increment;            // granularity of segment sizes; 0 means 8192
};

// The seven operations of a method, in this order, and the method's type bit.
struct ZRegionMethod {
  void* (*alloc)(ZRegion* region, size_t size);
  void* (*resize)(ZRegion* region, void* addr, size_t size, int type);
  int (*free)(ZRegion* region, void* addr);
  // Offset of addr within its busy block, or -1.
  ptrdiff_t (*addr)(ZRegion* region, const void* addr);
  // Size of the busy block that starts at addr, or -1.
  ptrdiff_t (*size)(ZRegion* region, const void* addr);
  int (*compact)(ZRegion* region);
  void* (*align)(ZRegion* region, size_t size, size_t alignment);
  uint32_t type;
};

// Mode bits (open, ZuvRegionSetMode).
constexpr uint32_t kZuvRegionTrusted = 0x01;       // no busy lock, no address validation
constexpr uint32_t kZuvRegionTrace = 0x02;         // trace to the trace target
constexpr uint32_t kZuvRegionCheck = 0x04;         // debug: full check before every operation
constexpr uint32_t kZuvRegionAbort = 0x08;         // debug: abort after a report
constexpr uint32_t kZuvRegionNoWilderness = 0x10;  // do not prefer the wilderness block
constexpr uint32_t kZuvRegionModeBits = 0x1F;

// Method type bits.
constexpr uint32_t kZuvRegionBestType = 0x40;
constexpr uint32_t kZuvRegionPoolType = 0x80;
constexpr uint32_t kZuvRegionLastType = 0x100;
constexpr uint32_t kZuvRegionDebugType = 0x200;
constexpr uint32_t kZuvRegionProfileType = 0x400;

// Internal mode bits.
constexpr uint32_t kZuvRegionRetry = 0x1000;
constexpr uint32_t kZuvRegionBusy = 0x2000;
constexpr uint32_t kZuvRegionLocal = 0x4000;

// Resize type bits.
constexpr int kZuvRegionResizeCopy = 1;  // copy the contents when moving
constexpr int kZuvRegionResizeMove = 2;  // allowed to move
constexpr int kZuvRegionResizeZero = 4;  // clear the new bytes

// Exception events.
constexpr int kZuvRegionEventOpen = 0;     // arg: void** region data to reuse
constexpr int kZuvRegionEventClose = 1;    // negative result refuses
constexpr int kZuvRegionEventNoMemory = 2; // arg: the size asked for (as a pointer-sized value)
constexpr int kZuvRegionEventBadAddr = 3;  // arg: the address given
constexpr int kZuvRegionEventDiscipline = 4;  // arg: the new discipline; non-zero refuses

constexpr size_t kZuvRegionDefaultIncrement = 8192;

struct ZRegionStat {
  size_t busyCount;
  size_t freeCount;
  size_t busyBytes;
  size_t freeBytes;
  size_t maxBusy;   // largest busy block
  size_t maxFree;   // largest free block
  size_t segments;  // segment count
  size_t extent;    // sum of the segment sizes
};

// Called by ZuvRegionStat for every block: busy blocks with their user
// address and user size, free blocks with their start and size.
using ZRegionWalkFn = void (*)(ZRegion* region, void* addr, size_t size, bool isFree, void* context);
// Called by ZuvRegionWalkSegments for every segment; non-zero stops the walk.
using ZRegionSegmentFn = int (*)(ZRegion* region, void* addr, size_t size, void* context);

ZKERN_API extern const ZRegionMethod kZuvRegionBestFit;
ZKERN_API extern const ZRegionMethod kZuvRegionLastFit;
ZKERN_API extern const ZRegionMethod kZuvRegionPool;
ZKERN_API extern const ZRegionMethod kZuvRegionDebug;
ZKERN_API extern const ZRegionMethod kZuvRegionProfile;

// Memory from the operating system's virtual memory (no resizing in place).
ZKERN_API ZRegionDiscipline* ZuvRegionSystemDiscipline();
// Memory from the root region (resizing is a root-region resize in place).
ZKERN_API ZRegionDiscipline* ZuvRegionHeapDiscipline();
// The root region: system discipline, best fit, trusted.
ZKERN_API ZRegion* ZuvRegionRoot();

// Opens a region; only the mode bits 0x01-0x10 are taken. Trace or the debug
// method clears trusted. Returns null on failure.
ZKERN_API ZRegion* ZuvRegionOpen(ZRegionDiscipline* disc, const ZRegionMethod* meth, uint32_t mode);
// 0, or -1 (root region, busy, or refused by the exception handler).
ZKERN_API int ZuvRegionClose(ZRegion* region);
// Frees every block at once; 0, or -1 when busy.
ZKERN_API int ZuvRegionClear(ZRegion* region);
// Turns mode bits on or off and returns the previous mode; bits 0 with
// on == false only returns the mode.
ZKERN_API uint32_t ZuvRegionSetMode(ZRegion* region, uint32_t bits, bool on);
// Fills the statistics and calls walk (when given) for every block; 0 or -1.
ZKERN_API int ZuvRegionStat(ZRegion* region, ZRegionStat* st, ZRegionWalkFn walk = nullptr,
                            void* context = nullptr);
// The memory address of the segment of region that holds addr, or null.
ZKERN_API void* ZuvRegionSegment(ZRegion* region, const void* addr);
// The region whose segments hold addr, or null.
ZKERN_API ZRegion* ZuvRegionOf(const void* addr);
// Calls fn for every segment of region (every region when null).
ZKERN_API int ZuvRegionWalkSegments(ZRegion* region, ZRegionSegmentFn fn, void* context);
// Replaces the discipline; the new one must have the same memory function.
// Returns the old discipline, or null when refused.
ZKERN_API ZRegionDiscipline* ZuvRegionSetDiscipline(ZRegion* region, ZRegionDiscipline* disc);
ZKERN_API ZRegionDiscipline* ZuvRegionGetDiscipline(ZRegion* region);
// Sets the file descriptor traces are written to; -1 (initial) is none.
// Returns the previous one.
ZKERN_API int ZuvRegionTraceTarget(int fd);

// The user pointer slot of a region handle.
ZKERN_API void ZuvRegionSetUser(ZRegion* region, void* user);
ZKERN_API void* ZuvRegionGetUser(ZRegion* region);
// Source file and line for the next operation (debug and profile methods,
// tracing); cleared after each operation.
ZKERN_API void ZuvRegionSetSource(ZRegion* region, const char* file, int line);

// The method's operations.
ZKERN_API void* ZuvRegionAlloc(ZRegion* region, size_t size);
ZKERN_API void* ZuvRegionResize(ZRegion* region, void* addr, size_t size, int type);
ZKERN_API int ZuvRegionFree(ZRegion* region, void* addr);
ZKERN_API ptrdiff_t ZuvRegionAddr(ZRegion* region, const void* addr);
ZKERN_API ptrdiff_t ZuvRegionSize(ZRegion* region, const void* addr);
ZKERN_API int ZuvRegionCompact(ZRegion* region);
ZKERN_API void* ZuvRegionAlign(ZRegion* region, size_t size, size_t alignment);

// Debug method: checks every block of a debug region and returns the number of
// corrupted blocks found (each is reported once).
ZKERN_API int ZuvRegionDebugCheck(ZRegion* region);
// Adds addr to the watch list (32 entries; a full list drops and returns its
// oldest entry); null empties the list.
ZKERN_API void* ZuvRegionDebugWatch(void* addr);
// Profile method: writes the allocation usage summary of one region (or of
// every profiled region when null) to fd; 0 or -1.
ZKERN_API int ZuvRegionProfileSummary(ZRegion* region, int fd);

// Operations that pass the caller's file and line to the debug and profile
// methods.
#define ZUV_REGION_ALLOC(r, n) (ZuvRegionSetSource((r), __FILE__, __LINE__), ZuvRegionAlloc((r), (n)))
#define ZUV_REGION_RESIZE(r, p, n, t) \
  (ZuvRegionSetSource((r), __FILE__, __LINE__), ZuvRegionResize((r), (p), (n), (t)))
#define ZUV_REGION_FREE(r, p) (ZuvRegionSetSource((r), __FILE__, __LINE__), ZuvRegionFree((r), (p)))
#define ZUV_REGION_ALIGN(r, n, a) \
  (ZuvRegionSetSource((r), __FILE__, __LINE__), ZuvRegionAlign((r), (n), (a)))

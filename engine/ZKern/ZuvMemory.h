// The engine heap functions: the runtime library's heap. Aligned blocks
// really are aligned and are freed with ZuvFreeAlign. Source-location
// arguments are accepted for the callers' convenience and not used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZKernApi.h"

ZKERN_API void* ZuvAlloc(size_t size);
ZKERN_API void* ZuvAlloc(size_t size, const char* file, int line);
ZKERN_API void* _ZuvAlloc(size_t size, const char* file, int line);
ZKERN_API void ZuvFree(void* p);
// Resizes a block of ZuvAlloc keeping its contents (moved when it cannot
// grow where it is); null, with the block as it was, on failure.
void* ZuvRealloc(void* p, size_t size);

// A block whose address is a multiple of `alignment` (rounded up to a power
// of two, at least the pointer size).
ZKERN_API void* ZuvAllocAlign(size_t size, size_t alignment);
ZKERN_API void* ZuvAllocAlign(size_t size, size_t alignment, const char* file, int line);
// A block whose address plus `offset` is a multiple of `alignment`.
ZKERN_API void* ZuvAllocAlignOffset(size_t size, size_t alignment, size_t offset);
ZKERN_API void ZuvFreeAlign(void* p);

ZKERN_API void* ZuvAllocTemporary(size_t size);
ZKERN_API void ZuvFreeTemporary(void* p);

// What the heap functions have handed out, for the "Memory" report.
struct ZuvHeapStatistics {
  uint64_t currentBytes;
  uint64_t currentBlocks;
  uint64_t totalAllocations;
  uint64_t maximumBytes;
};
ZKERN_API ZuvHeapStatistics ZuvGetHeapStatistics();

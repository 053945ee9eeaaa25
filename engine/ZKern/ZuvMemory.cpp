/*
 * Wraps malloc, realloc and free with atomic counters of live bytes, live blocks, total
 * allocations and peak bytes, which ZuvGetHeapStatistics reads one at a time. Aligned blocks come
 * from ZuvAlloc with padding and must be released through ZuvFreeAlign, which finds the raw block
 * from the word stored in front.
 */
#include "ZuvMemory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<uint64_t> c_currentBytes{0};
std::atomic<uint64_t> c_currentBlocks{0};
std::atomic<uint64_t> c_totalAllocations{0};
std::atomic<uint64_t> c_maximumBytes{0};

void Counted(void* p) {
  if (!p) return;
  // Counts the usable size malloc reports, which can exceed the requested size.
  uint64_t bytes = malloc_usable_size(p);
  uint64_t now = c_currentBytes.fetch_add(bytes) + bytes;
  c_currentBlocks.fetch_add(1);
  c_totalAllocations.fetch_add(1);
  uint64_t max = c_maximumBytes.load();
  // Retries while this total exceeds the stored peak, so concurrent callers keep the larger value.
  while (now > max && !c_maximumBytes.compare_exchange_weak(max, now)) {
  }
}

void Uncounted(void* p) {
  if (!p) return;
  c_currentBytes.fetch_sub(malloc_usable_size(p));
  c_currentBlocks.fetch_sub(1);
}

// Aligned blocks keep the address that malloc returned in the word in front
// of the aligned address.
size_t PowerOfTwoAtLeast(size_t n) {
  // Starts at the pointer size and doubles: on 64-bit, 12 gives 16; a shift past the top gives 0,
  // which the caller rejects.
  size_t p = sizeof(void*);
  while (p < n && p != 0) p <<= 1;
  return p;
}

}  // namespace

void* ZuvAlloc(size_t size) {
  void* p = std::malloc(size ? size : 1);
  Counted(p);
  return p;
}

void* ZuvAlloc(size_t size, const char*, int) { return ZuvAlloc(size); }

void* _ZuvAlloc(size_t size, const char*, int) { return ZuvAlloc(size); }

void ZuvFree(void* p) {
  Uncounted(p);
  std::free(p);
}

void* ZuvRealloc(void* p, size_t size) {
  if (!p) return ZuvAlloc(size);
  const uint64_t before = malloc_usable_size(p);
  void* grown = std::realloc(p, size ? size : 1);
  // A failed realloc leaves the old block and the counters as they were.
  if (!grown) return nullptr;
  // Counted as the old block freed and the new one allocated.
  c_currentBytes.fetch_sub(before);
  c_currentBlocks.fetch_sub(1);
  Counted(grown);
  return grown;
}

void* ZuvAllocAlignOffset(size_t size, size_t alignment, size_t offset) {
  alignment = PowerOfTwoAtLeast(alignment);
  if (alignment == 0) return nullptr;
  // Reserves the stored pointer, the offset and the worst-case padding.
  size_t total = size + offset + alignment + sizeof(void*);
  if (total < size) return nullptr;  // overflow
  auto* raw = static_cast<char*>(ZuvAlloc(total));
  if (!raw) return nullptr;
  uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + offset;
  // Example with 8-byte pointers: raw 0x1000, offset 4, alignment 16 gives first 0x100C, aligned
  // 0x1010, user 0x100C, raw stored at 0x1004.
  uintptr_t aligned = (first + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
  char* user = reinterpret_cast<char*>(aligned - offset);
  std::memcpy(user - sizeof(void*), &raw, sizeof raw);
  return user;
}

void* ZuvAllocAlign(size_t size, size_t alignment) { return ZuvAllocAlignOffset(size, alignment, 0); }

void* ZuvAllocAlign(size_t size, size_t alignment, const char*, int) {
  return ZuvAllocAlignOffset(size, alignment, 0);
}

void ZuvFreeAlign(void* p) {
  if (!p) return;
  void* raw;
  std::memcpy(&raw, static_cast<char*>(p) - sizeof(void*), sizeof raw);
  ZuvFree(raw);
}

void* ZuvAllocTemporary(size_t size) { return ZuvAlloc(size); }

void ZuvFreeTemporary(void* p) { ZuvFree(p); }

ZuvHeapStatistics ZuvGetHeapStatistics() {
  return {c_currentBytes.load(), c_currentBlocks.load(), c_totalAllocations.load(),
          c_maximumBytes.load()};
}

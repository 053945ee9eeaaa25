#include "ZStringArena.h"

#include "ZMemoryArena.h"

namespace {
ZMemoryArena c_stringArena("ZString", 8);
}  // namespace

void* ZStringAllocRepBlock(size_t bytes) {
  void* block = c_stringArena.Alloc(bytes);
  // A request larger than the whole arena: the end, as for exhaustion.
  if (!block) c_stringArena.FailOutOfMemory(bytes);
  return block;
}

void* ZStringTryAllocRepBlock(size_t bytes) { return c_stringArena.TryAlloc(bytes); }

void ZStringFreeRepBlock(void* block) { c_stringArena.Free(block); }

ZMemoryArena& ZStringGetArena() { return c_stringArena; }

#include "ZStringArena.h"

#include "ZMemoryArena.h"

namespace {
ZMemoryArena c_stringArena("ZString", 8);
}  // namespace

void* ZStringAllocRepBlock(size_t bytes) { return c_stringArena.Alloc(bytes); }

void ZStringFreeRepBlock(void* block) { c_stringArena.Free(block); }

ZMemoryArena& ZStringGetArena() { return c_stringArena; }

// Library-internal: where string representations come from. Every block of
// a ZString representation is taken from and given back to the "ZString"
// arena through these two.
#pragma once

#include <cstddef>

class ZMemoryArena;

void* ZStringAllocRepBlock(size_t bytes);
// Null, with the arena as it was, when the arena cannot give the block.
void* ZStringTryAllocRepBlock(size_t bytes);
void ZStringFreeRepBlock(void* block);
ZMemoryArena& ZStringGetArena();

/*
 * Hands out memory by bumping a pointer through a list of heap blocks, newest first. Each block
 * has its header and data in one allocation. Nothing is freed singly: Reset rewinds every block
 * and the destructor frees them all.
 */
#include "ZMemoryPool.h"

#include <cstddef>

#include "ZuvMemory.h"

namespace {
int c_defaultSize = 8192;
constexpr size_t kAlign = alignof(std::max_align_t);

// Rounds up to the alignment; with an alignment of 16, a request of 17 becomes 32 and 0 stays 0.
size_t RoundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}  // namespace

// The default size is read when the pool is built, so SetDefaultSize affects only pools made
// later.
ZMemoryPool::ZMemoryPool() : ZMemoryPool(c_defaultSize) {}

// A size of zero or less gives a first block with no room, and every request then takes a new
// block of its own size.
ZMemoryPool::ZMemoryPool(int size) : m_defaultSize(size > 0 ? static_cast<size_t>(size) : 0) {
  NewBlock(m_defaultSize);
}

ZMemoryPool::~ZMemoryPool() {
  while (m_pBlocks) {
    Block* next = m_pBlocks->next;
    ZuvFree(m_pBlocks);
    m_pBlocks = next;
  }
}

ZMemoryPool::Block* ZMemoryPool::NewBlock(size_t size) {
  // The block's header is followed by its (aligned) data.
  size_t header = RoundUp(sizeof(Block));
  auto* block = static_cast<Block*>(ZuvAlloc(header + size));
  if (!block) return nullptr;
  block->start = reinterpret_cast<char*>(block) + header;
  block->end = block->start + size;
  block->current = block->start;
  block->next = m_pBlocks;
  m_pBlocks = block;
  return block;
}

void* ZMemoryPool::Malloc(int size) {
  if (size < 0) return nullptr;
  size_t n = RoundUp(static_cast<size_t>(size));
  for (Block* block = m_pBlocks; block; block = block->next) {
    // The test is strict, so a block with exactly n bytes left is passed over.
    if (static_cast<size_t>(block->end - block->current) > n) {
      void* p = block->current;
      block->current += n;
      return p;
    }
  }
  Block* block = NewBlock(n > m_defaultSize ? n : m_defaultSize);
  if (!block) return nullptr;
  void* p = block->current;
  block->current += n;
  return p;
}

void ZMemoryPool::Reset() {
  // Blocks are kept, so a reset pool reuses its memory without asking the heap again.
  for (Block* block = m_pBlocks; block; block = block->next) block->current = block->start;
}

void ZMemoryPool::SetDefaultSize(int size) { c_defaultSize = size; }

int ZMemoryPool::GetDefaultSize() { return c_defaultSize; }

int ZMemoryPool::GetBlockCount() const {
  int count = 0;
  for (Block* block = m_pBlocks; block; block = block->next) ++count;
  return count;
}

// A bump allocator for scratch data that is released all at once: blocks of
// a default size (8192 unless changed), newest first. Every request is
// rounded up to the platform's fundamental alignment, so objects placed in
// the pool are properly aligned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZKernApi.h"

class ZKERN_API ZMemoryPool {
 public:
  // The constructor takes the first block at once.
  ZMemoryPool();
  explicit ZMemoryPool(int size);
  ~ZMemoryPool();
  ZMemoryPool(const ZMemoryPool&) = delete;
  ZMemoryPool& operator=(const ZMemoryPool&) = delete;

  // Memory from the first block (newest first) with more room than the
  // request, else from a new block of max(default size, request). Null for
  // a negative size or when the heap is exhausted.
  void* Malloc(int size);
  // Every block serves again from its start.
  void Reset();

  static void SetDefaultSize(int size);
  static int GetDefaultSize();

  int GetBlockCount() const;

 private:
  struct Block {
    Block* next;
    char* start;
    char* end;
    char* current;
  };
  Block* NewBlock(size_t size);

  size_t m_defaultSize;
  Block* m_pBlocks = nullptr;
};

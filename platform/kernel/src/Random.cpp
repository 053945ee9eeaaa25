// The runtime's random numbers: the original C runtime's linear
// congruential generator, one state for the whole process.
#include <atomic>

#include "win/kernel.h"

namespace {
std::atomic<uint32_t> c_randState{1};
}

void zwin_srand(unsigned int seed) { c_randState.store(seed, std::memory_order_relaxed); }

int zwin_rand() {
  uint32_t state = c_randState.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = state * 214013u + 2531011u;
  } while (!c_randState.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7FFF);
}

#include "FuzzPcHook.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// An open-addressed set of block addresses, filled from any thread. The
// reading files of all targets together have some tens of thousands of
// blocks; a run that fills half the table stops with a message.
constexpr int kSlotBits = 20;
constexpr size_t kSlotCount = size_t{1} << kSlotBits;
constexpr size_t kMostBlocks = kSlotCount / 2;

std::atomic<uintptr_t>* c_slots = nullptr;  // allocated once, on the first recording
std::atomic<bool> c_recording{false};
std::atomic<size_t> c_filled{0};

void Record(uintptr_t pc) {
  size_t slot = static_cast<size_t>((pc * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  for (;;) {
    uintptr_t seen = c_slots[slot].load(std::memory_order_relaxed);
    if (seen == pc) return;
    if (seen == 0) {
      if (c_slots[slot].compare_exchange_strong(seen, pc, std::memory_order_relaxed)) break;
      if (seen == pc) return;
    }
    slot = (slot + 1) & (kSlotCount - 1);
  }
  if (c_filled.fetch_add(1, std::memory_order_relaxed) + 1 >= kMostBlocks) {
    std::fprintf(stderr, "zuv-fuzz: more than %zu blocks reached; make the table larger\n", kMostBlocks);
    std::abort();
  }
}

}  // namespace

// Called by every basic block of a file built with -fsanitize-coverage=trace-pc.
extern "C" void __sanitizer_cov_trace_pc() {
  if (!c_recording.load(std::memory_order_acquire)) return;
  Record(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

namespace zuvfuzz {

void StartPcRecording() {
  c_recording.store(false, std::memory_order_release);
  if (!c_slots) c_slots = new std::atomic<uintptr_t>[kSlotCount]();
  for (size_t i = 0; i < kSlotCount; ++i) c_slots[i].store(0, std::memory_order_relaxed);
  c_filled.store(0, std::memory_order_relaxed);
  c_recording.store(true, std::memory_order_release);
}

std::vector<uintptr_t> TakePcRecording() {
  c_recording.store(false, std::memory_order_release);
  std::vector<uintptr_t> pcs;
  if (!c_slots) return pcs;
  pcs.reserve(c_filled.load(std::memory_order_relaxed));
  for (size_t i = 0; i < kSlotCount; ++i)
    if (uintptr_t pc = c_slots[i].load(std::memory_order_relaxed)) pcs.push_back(pc);
  return pcs;
}

}  // namespace zuvfuzz

/*
 * Provides a clock on the performance counter, started by the first call that needs it, plus
 * twenty slots of raw counter readings for profiling and two shared values.
 */
#include "ZuvTime.h"

#include <atomic>

#include "win/kernel.h"

namespace {
bool c_clockStarted = false;
uint64_t c_frequency = 0;
uint64_t c_clockStart = 0;
uint64_t c_timerSlots[kZuvTimerSlots] = {};
std::atomic<HWND> c_mainHwnd{nullptr};
unsigned c_frameRate = 0;

uint64_t ReadCounter() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<uint64_t>(now.QuadPart);
}

void StartClock() {
  if (c_clockStarted) return;
  LARGE_INTEGER f{};
  QueryPerformanceFrequency(&f);
  c_frequency = static_cast<uint64_t>(f.QuadPart);
  c_clockStart = ReadCounter();
  c_clockStarted = true;
}
}  // namespace

uint32_t ZuvGetSystemTime() {
  if (!c_clockStarted) {
    StartClock();
    return 0;
  }
  uint64_t elapsed = ReadCounter() - c_clockStart;
  // For example, a frequency of 10,000,000 and 25,000,000 elapsed ticks give 2500 ms.
  return static_cast<uint32_t>(elapsed * 1000 / c_frequency);
}

void ZuvStartTimer(int slot) {
  StartClock();
  if (slot < 0 || slot >= kZuvTimerSlots) return;
  c_timerSlots[slot] = ReadCounter();
}

uint32_t ZuvStopTimer(int slot) {
  if (slot < 0 || slot >= kZuvTimerSlots) return 0;
  // Only the low 32 bits are compared, so the difference wraps: a start of 0xFFFFFFF0 and a
  // reading of 0x100000010 give 0x20 ticks.
  return static_cast<uint32_t>(ReadCounter()) - static_cast<uint32_t>(c_timerSlots[slot]);
}

uint32_t ZuvTimeAsMicroSeconds(uint32_t ticks) {
  // Starts the clock when the frequency is still unknown, so the division has a divisor; 5000
  // ticks at 10 MHz give 500.
  if (c_frequency == 0) StartClock();
  return static_cast<uint32_t>(static_cast<uint64_t>(ticks) * 1000000 / c_frequency);
}

uint64_t ZuvGetHiresTime() { return ReadCounter(); }

void ZuvSetMainHwnd(HWND hwnd) { c_mainHwnd.store(hwnd); }
HWND ZuvGetMainHwnd() { return c_mainHwnd.load(); }
void ZuvSetFrameRate(unsigned rate) { c_frameRate = rate; }
unsigned ZuvGetFrameRate() { return c_frameRate; }

#include <atomic>
#include <ctime>

#include "win/kernel.h"

namespace {
constexpr LONGLONG kCounterFrequency = 1000000;  // microsecond ticks

// Manual time: on or off, and the count it reads while on. Atomics, so that
// a reader on another thread (a timer, the sound driver) sees whole values.
std::atomic<bool> c_manual{false};
std::atomic<LONGLONG> c_manualMicroseconds{0};

LONGLONG MonotonicMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<LONGLONG>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

LONGLONG NowMicroseconds() {
  if (c_manual.load(std::memory_order_acquire)) return c_manualMicroseconds.load(std::memory_order_acquire);
  return MonotonicMicroseconds();
}
}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = NowMicroseconds();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}

DWORD GetTickCount() { return static_cast<DWORD>(NowMicroseconds() / 1000); }

void ZwinSetManualTime(bool on, LONGLONG startMicroseconds) {
  c_manualMicroseconds.store(startMicroseconds, std::memory_order_release);
  c_manual.store(on, std::memory_order_release);
}

bool ZwinIsManualTime() { return c_manual.load(std::memory_order_acquire); }

void ZwinAdvanceManualTime(LONGLONG microseconds) {
  if (!c_manual.load(std::memory_order_acquire)) return;
  c_manualMicroseconds.fetch_add(microseconds, std::memory_order_acq_rel);
}

void Sleep(DWORD milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000),
              static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

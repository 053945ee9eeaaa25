// The engine clock, the profiling timer slots and two process-wide values the
// libraries share: the main window handle and the frame rate.
#pragma once

#include <cstdint>

#include "ZKernApi.h"
#include "win/types.h"

constexpr int kZuvTimerSlots = 20;

// Milliseconds since the clock started; the first call starts it and returns 0.
ZKERN_API uint32_t ZuvGetSystemTime();
// Stores the current counter value in a slot (0..19), starting the clock first.
ZKERN_API void ZuvStartTimer(int slot);
// Counter ticks since ZuvStartTimer(slot), from the low 32 bits of both
// readings. A slot outside 0..19 gives 0.
ZKERN_API uint32_t ZuvStopTimer(int slot);
// Ticks of the counter converted to microseconds.
ZKERN_API uint32_t ZuvTimeAsMicroSeconds(uint32_t ticks);
// The raw counter value.
ZKERN_API uint64_t ZuvGetHiresTime();

ZKERN_API void ZuvSetMainHwnd(HWND hwnd);
ZKERN_API HWND ZuvGetMainHwnd();
ZKERN_API void ZuvSetFrameRate(unsigned rate);
ZKERN_API unsigned ZuvGetFrameRate();

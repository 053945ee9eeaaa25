// Kernel services of the platform layer: high-resolution counters, sleeping.
// Further services (modules, files, paths, environment, virtual memory,
// debug output, the runtime's random numbers, handles) are declared here too.
#pragma once

#include "win/types.h"

// The performance counter counts microseconds (frequency 1,000,000), so a
// 32-bit difference of two readings wraps after about 71 minutes.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

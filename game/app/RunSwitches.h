// Switches for headless, repeatable runs of the program, read from the
// environment once at start (the README lists them):
//
//   GRUBSHAVOC_CLOCK=virtual:<ms>   every pass of the main loop advances one
//                                   manual clock by exactly <ms> milliseconds,
//                                   and every time source the game reads
//                                   follows it: the performance counter (so
//                                   the engine clock, the game clock and the
//                                   frame time), the tick count (so the
//                                   random seed and input event times), the
//                                   multimedia clock and the window layer's
//                                   message clock (so the input script).
//   GRUBSHAVOC_MAX_FRAMES=<n>       after n passes the loop ends as on a
//                                   window close; the exit code is 3.
//   GRUBSHAVOC_CAPTURE=<file.png>   the last presented frame is written as
//                                   PNG at the end of the run.
//   GRUBSHAVOC_INPUT=<file>         an input script in the window layer's
//                                   format (ZwinLoadInputScript), its times
//                                   counted on the same clock from the
//                                   moment the window exists (0 with the
//                                   virtual clock).
//
// Without them nothing changes: the clocks run in real time.
#pragma once

#include <cstdint>
#include <string>

#include "win/winmm.h"

struct IZD3DScreen;

struct RunSwitches {
  uint32_t virtualFrameMs = 0;  // 0: the real clock
  uint64_t maxFrames = 0;       // 0: no limit
  std::string capture;
  std::string input;

  static RunSwitches FromEnvironment();
};

// The manual clock of a virtual-clock run. While it exists the kernel's
// counter and tick count, the multimedia clock and (in the window layer's
// scripted back end) the message clock read it; they start at 0. Make it
// before the engine starts and keep it until the engine is down.
class VirtualClock {
 public:
  explicit VirtualClock(uint32_t frameMs);
  ~VirtualClock();
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  // One frame on.
  void Advance();
  uint32_t GetFrameMs() const { return m_frameMs; }

 private:
  uint32_t m_frameMs;
  zwin::ManualMmClock m_mmClock;
};

// Writes the frame the renderer presented last as an RGB PNG file. False
// when there is no device or no frame, or the file cannot be written.
bool CaptureLastFrame(IZD3DScreen* screen, const char* path);

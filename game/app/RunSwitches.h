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
#include <vector>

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

// The frame the renderer presented last, kept after every present (the
// window may be gone when the run ends: a close destroys it), and written
// as an RGB PNG file at the end.
class FrameCapture {
 public:
  // Reads the frame the screen's device presented last; false (the frame
  // kept before stays) when there is none.
  bool Take(IZD3DScreen* screen);
  // False when no frame was taken or the file cannot be written.
  bool Write(const char* path) const;
  bool HasFrame() const { return m_width != 0; }

 private:
  std::vector<uint32_t> m_pixels;  // 0x00RRGGBB, top row first
  uint32_t m_width = 0;
  uint32_t m_height = 0;
};

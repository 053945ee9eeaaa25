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
//   GRUBSHAVOC_CAPTURE_AT=<n>:<file.png>[,<n>:<file.png>...]
//                                   the frame drawn in pass n (from 1) is
//                                   written as PNG to the file; that pass
//                                   is drawn even when GRUBSHAVOC_NO_DRAW
//                                   skips the others. Entries that are not
//                                   a pass above 0 and a file are ignored.
//   GRUBSHAVOC_INPUT=<file>         an input script in the window layer's
//                                   format (ZwinLoadInputScript), its times
//                                   counted on the same clock from the
//                                   moment the window exists (0 with the
//                                   virtual clock).
//   GRUBSHAVOC_SOUND_CAPTURE=<file.wav>
//                                   the sound plays into the platform's
//                                   loopback output instead of a device,
//                                   and each pass of the main loop renders
//                                   exactly its frame time's worth of the
//                                   mix into the WAV file (22050 Hz, 16-bit
//                                   stereo); with the virtual clock two runs
//                                   write the same bytes.
//   GRUBSHAVOC_SEED=<n>             the runtime's random numbers are seeded
//                                   with n (0-4294967295) instead of the
//                                   tick count; another value is ignored.
//   GRUBSHAVOC_NO_DRAW=1            the main loop skips its draw step
//                                   (cull-sort, draw, present); everything
//                                   else runs. Without a capture the run
//                                   makes no OpenGL context at all: its
//                                   window is a plain one and its device
//                                   keeps resources and states but draws
//                                   nowhere.
//   GRUBSHAVOC_EXIT_AT_END=1        once the end of a match asks the front
//                                   end for a result screen, the loop ends
//                                   after that frame as on a window close
//                                   (exit code 0).
//   GRUBSHAVOC_ROUND_REPORT=<file>  the run's report (tasks/RoundReport.h)
//                                   is written to the file at shutdown.
//
// Without them nothing changes: the clocks run in real time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/wav_writer.h"
#include "win/winmm.h"

struct IZD3DScreen;

// A frame to write out: the one drawn in a pass.
struct PassCapture {
  uint64_t pass = 0;
  std::string file;
};

struct RunSwitches {
  uint32_t virtualFrameMs = 0;  // 0: the real clock
  uint64_t maxFrames = 0;       // 0: no limit
  std::string capture;
  std::vector<PassCapture> captureAt;
  std::string input;
  std::string soundCapture;
  bool seedSet = false;
  uint32_t seed = 0;
  bool noDraw = false;
  bool exitAtEnd = false;
  std::string roundReport;

  static RunSwitches FromEnvironment();
  // The files of the captures of the pass (none for most).
  std::vector<std::string> CapturesOf(uint64_t pass) const;
  // Nothing is drawn and no frame is captured: the run needs no OpenGL.
  bool DrawsNothing() const { return noDraw && capture.empty() && captureAt.empty(); }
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

// The sound of a run, captured: the DirectSound objects made while it is
// open play into the loopback output, and every pass renders the mix of
// its frame time into a WAV file (22050 Hz, 16-bit stereo). Frame times
// are summed in milliseconds, so that passes of m ms each hold exactly
// their due share of sum x 22050 / 1000 frames in all. Open it before the
// sound library starts. A pass that cannot be written (a full disk, a file
// past 2 GiB) makes Close report the failure.
class SoundCapture {
 public:
  static constexpr uint32_t kFrequency = 22050;
  static constexpr uint16_t kChannels = 2;

  SoundCapture() = default;
  // Closes the file and puts the system output back.
  ~SoundCapture();
  SoundCapture(const SoundCapture&) = delete;
  SoundCapture& operator=(const SoundCapture&) = delete;

  // Creates the file (a header without samples yet) and selects the
  // loopback output; false, and nothing selected, when it cannot be made.
  bool Open(const char* path);
  // One pass of ms milliseconds.
  void Pass(int ms);
  // Closes the file and selects the system output again; false when a
  // write failed.
  bool Close();
  bool IsOpen() const { return m_writer.IsOpen(); }
  uint64_t GetFramesWritten() const { return m_framesWritten; }

 private:
  zwin::WavWriter m_writer;
  uint64_t m_totalMs = 0;
  uint64_t m_framesWritten = 0;
  bool m_failed = false;
  std::vector<float> m_mix;
  std::vector<uint8_t> m_bytes;
};

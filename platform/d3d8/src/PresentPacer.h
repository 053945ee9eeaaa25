// Keeps a device's presents to the display: with a swap interval of one
// (every presentation interval but D3DPRESENT_INTERVAL_IMMEDIATE), at most
// one present per refresh period. Where the driver's swap waits for the
// display (a GPU with vsync on), the pacer adds nothing; where it does not
// (Xvfb, software GL, a driver that refused the interval), the rest of the
// period is waited out after the swap, so that an idle program does not
// present as fast as a core allows. The program's loop stays uncapped: only
// presents wait. IMMEDIATE never waits.
//
// Whether the driver waits is read from the loop's own pace: the time from
// the end of one present to the return of the next swap, the pacer's holds
// left out (the driver's wait falls in it, in the swap or in the next
// frame's drawing). Over the last kWindow presents a driver that waits
// takes at least a period a present but for the noise at the window's two
// ends; the pacer holds presents back only when those presents took less
// than one period fewer than their count in all, that is when more of them
// came than the display could show. Holding back swaps that had waited,
// after one that came back late, made every later one look early and held
// each back from then on (the phase of the late one kept); on a display a
// little faster than its stated rate the hold grew into missed refreshes.
#pragma once

#include <array>
#include <chrono>
#include <functional>

namespace zwin_d3d8 {

class PresentPacer {
 public:
  using Clock = std::chrono::steady_clock;
  // How the pacer reads the time and waits (tests give a manual clock).
  struct Timing {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
  };
  static Timing RealTiming();

  // The refresh rate taken when the display's is unknown (0) or beyond
  // what a display has.
  static constexpr int kDefaultRefreshHz = 60;
  static constexpr int kMaxRefreshHz = 1000;
  // How many of the last presents tell whether the driver waits.
  static constexpr int kWindow = 16;

  explicit PresentPacer(Timing timing = RealTiming());

  // `paced`: the swap interval is one. `refreshHz`: the display's rate, 0
  // when unknown. The next present counts from the last one as before.
  void Configure(bool paced, int refreshHz);
  bool Paced() const { return m_paced; }
  Clock::duration Period() const { return m_period; }
  // After each swap: when the presents come faster than the display
  // refreshes, waits until one period has passed since the last present.
  void AfterSwap();
  // Whether the last presents came faster than the display refreshes (the
  // driver does not wait for it), so that early ones are held back.
  bool DriverRunsAhead() const;

 private:
  Timing m_timing;
  bool m_paced = false;
  Clock::duration m_period;
  bool m_presented = false;
  // When the last present was due (its hold's end, or its swap's return
  // when not held) and when the pacer let it go.
  Clock::time_point m_last;
  Clock::time_point m_released;
  // The loop's time for each of the last presents, the holds left out.
  std::array<Clock::duration, kWindow> m_loopTimes{};
  int m_loopCount = 0;
  int m_loopNext = 0;
};

}  // namespace zwin_d3d8

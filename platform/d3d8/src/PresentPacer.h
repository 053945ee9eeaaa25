// Keeps a device's presents to the display: with a swap interval of one
// (every presentation interval but D3DPRESENT_INTERVAL_IMMEDIATE), at most
// one present per refresh period. The swap itself waits for the display
// where the driver honours the interval; where it returns early (Xvfb,
// software GL, a driver that refused the interval) the rest of the period
// is waited out after it, so that an idle program does not present as
// fast as a core allows. A present less than half a millisecond short of a
// period counts as on time, so that swaps that did wait for a display a
// little faster than its stated rate are not held back into a missed
// refresh. The program's loop stays uncapped: only presents wait.
// IMMEDIATE never waits.
#pragma once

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
  // How much earlier than a whole period a present still counts as on
  // time (at most an eighth of the period).
  static constexpr int kSlackMicroseconds = 500;

  explicit PresentPacer(Timing timing = RealTiming());

  // `paced`: the swap interval is one. `refreshHz`: the display's rate, 0
  // when unknown. The next present counts from the last one as before.
  void Configure(bool paced, int refreshHz);
  bool Paced() const { return m_paced; }
  Clock::duration Period() const { return m_period; }
  // After each swap: waits until one period has passed since the last
  // present, when it has not.
  void AfterSwap();

 private:
  Timing m_timing;
  bool m_paced = false;
  Clock::duration m_period;
  Clock::duration m_slack;
  bool m_presented = false;
  Clock::time_point m_last;
};

}  // namespace zwin_d3d8

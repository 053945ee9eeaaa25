// Keeps a device's presents to the display: with a swap interval of one
// (every presentation interval but D3DPRESENT_INTERVAL_IMMEDIATE), about one
// present per refresh period. Where the driver's swap waits for the display
// (a GPU with vsync on), the pacer adds nothing; where it does not (Xvfb,
// software GL, a driver that refused the interval, a hidden window), the
// rest of the period is waited out after the swap, so that an idle program
// does not present as fast as a core allows. The program's loop stays
// uncapped: only presents wait. IMMEDIATE never waits.
//
// Whether the driver waits is read from the loop's pace while nothing is
// held: the time from the end of one present to the return of the next
// swap. A driver that waits takes at least a period a present, so the last
// kWindow of those times add up to at least that many periods less the
// lateness of the first swap's return; the driver runs ahead when they fall
// half a period short of it. Once presents are held, their pace tells
// nothing (a swap that waits then returns at the display's next refresh,
// less than a period after a hold that ended at another phase), so the
// pacer lets one present go unheld now and then (after 2, then 4, 8 and at
// most kWindow held presents) and judges afresh from there on. A driver
// that has begun to wait (a swap queue that filled in the first frames, a
// window shown again) is thus held for at most kWindow more presents; one
// that still runs ahead is held again at once, the early present taking
// the slot of the next, so that the average stays one present a period.
//
// Where this departs from "at most one present per refresh": SDL states a
// display's rate in whole hertz (59.94 Hz may read 59), so presents are
// held to the rate stated plus one, which a display may have, and never
// held longer than its refresh (a hold at the stated rate missed refreshes
// of a display a little faster than stated); a driver that runs ahead with
// frames within 1/32 of that period is not held; and the presents let go
// to look come two in a period. Where the rate is unknown, running ahead is
// judged against the fastest display there is (kMaxRefreshHz) and what
// comes faster is held to kDefaultRefreshHz: a driver that waits on a
// 144 Hz display of unknown rate is not held to 60.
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

  // The rate held to when the display's is unknown (0).
  static constexpr int kDefaultRefreshHz = 60;
  // The fastest display there is: a rate beyond it is taken as unknown, and
  // with an unknown rate only presents faster than it are held.
  static constexpr int kMaxRefreshHz = 1000;
  // How many of the last unheld presents tell whether the driver waits, and
  // the most presents held before one is let go to look again.
  static constexpr int kWindow = 16;
  // Held presents before the first one let go to look.
  static constexpr int kFirstLook = 2;

  explicit PresentPacer(Timing timing = RealTiming());

  // `paced`: the swap interval is one. `refreshHz`: the display's rate, 0
  // when unknown. The next present counts from the last one as before.
  void Configure(bool paced, int refreshHz);
  bool Paced() const { return m_paced; }
  // The display's rate as stated (kDefaultRefreshHz when unknown).
  int RefreshHz() const { return m_refreshHz; }
  // The period early presents are held to.
  Clock::duration Period() const { return m_holdPeriod; }
  // After each swap: when the driver runs ahead of the display, waits until
  // one period has passed since the last present's slot.
  void AfterSwap();
  // Whether the driver is taken to run ahead of the display, so that early
  // presents are held back.
  bool DriverRunsAhead() const { return m_holding; }

 private:
  bool WindowRunsAhead() const;
  void Record(Clock::duration loop);
  // Holds a present back to one period after the last slot; a late one
  // waits for nothing and starts the count afresh.
  void Hold(Clock::time_point now);

  Timing m_timing;
  bool m_paced = false;
  int m_refreshHz = kDefaultRefreshHz;
  Clock::duration m_holdPeriod{};
  // Unheld presents closer than this are early: the period of the fastest
  // display the stated rate may stand for.
  Clock::duration m_judgePeriod{};
  bool m_presented = false;
  // When the last present was due (its slot) and when the pacer let it go.
  Clock::time_point m_last;
  Clock::time_point m_released;
  // The loop's time for each of the last unheld presents.
  std::array<Clock::duration, kWindow> m_loopTimes{};
  int m_loopCount = 0;
  int m_loopNext = 0;
  bool m_holding = false;
  // Held presents left before one is let go, the count the next holding
  // starts with, and the unheld presents since the last hold.
  int m_untilLook = 0;
  int m_lookGap = kFirstLook;
  int m_unheldRun = 0;
};

}  // namespace zwin_d3d8

// Keeps a device's presents to the display: with a swap interval of one
// (every presentation interval but D3DPRESENT_INTERVAL_IMMEDIATE), about one
// present per refresh period. Where the driver's swap waits for the display
// (a GPU with vsync on), the pacer lets it be; where it runs ahead (Xvfb,
// SDL's offscreen driver, Mesa's software renderer, a driver that refused
// the interval, a virtual machine, a hidden window), each present is held
// until a period after the slot of the one before, so that an idle program
// does not present as fast as a core allows. The program's loop stays
// uncapped: only presents wait. IMMEDIATE never waits.
//
// It is judged on the display: a refresh that gets no new frame although
// the frame would have made it unheld, a frame never shown (two presents in
// one refresh) and a loop that runs free cost a person; a held present of a
// driver that waits costs nothing while its frame still makes the same
// refresh (the hold moves the frame's start, and its reading of the keys,
// closer to it).
//
// Whether the driver waits is told by how long its swap call blocked
// (BeforeSwap marks the call; the device finishes the frame's drawing
// before it, so that the block is the swap's own):
// - A swap waited when it blocked beyond its copy (the software swap's copy
//   of a large window takes 1 to 3 ms) by a margin of an eighth of the
//   period, at least 1 ms, and, where the rate is known, half a period or
//   more. The copy is the least block of the presents that ran ahead since
//   holding last started, taken as 3 ms before it first did. A swap that
//   blocked less than 1 ms returned at once.
// - Holding starts at the second present in a row that came more than
//   1/32 of the period held to before it and ran ahead: its swap returned
//   at once, or it returned as much later as the frame started or cost
//   more (a swap that waits returns on the refreshes, its block taking up
//   the difference, so its block changes and its pace does not). A block
//   from 1 ms to where a swap waited may also be the wait of a display
//   faster than the rate held to, or of frames that take most of a period:
//   that present is held by half its block, a probe that a frame of a
//   driver that waits takes out of its block (still making its refresh)
//   and that one that runs ahead adds to its pace; the next present reads
//   which, holding starts there if it ran ahead, and a driver found waiting
//   is probed again after 16 presents. Presents that keep coming early with
//   blocks beyond that and steady frames are probed after 16, then after
//   twice as many each time up to 1024, in case the copy has grown.
// - While holding, no present is let go early: a driver that runs ahead is
//   held steadily to its slots. Holding stops at the second swap in a row
//   of a held present that waited, or that came after its slot and blocked
//   beyond its copy by the margin: a single one may be a driver that runs
//   ahead delayed once on a busy processor. Its present is held all the
//   same where the rate is known; where it is not, it goes at once, and
//   holding goes on only if the next swap returns at once.
// Each hold is shorter than the display's period, so a held frame of a
// driver that waits makes the refresh after the last one's unless it costs
// more than that one by more than the last swap's block; then one refresh
// is lost, and the count starts afresh from the late present, on the
// driver's refreshes. That is why, where the rate is known, a swap counts as
// waiting only from half a period: a copy that varies by a few milliseconds
// does not stop the holding (each stop lets presents go unheld), at the cost
// of holding a driver that has begun to wait until the holds have drifted
// onto its refreshes (up to some 30 presents at 60 Hz, 70 at 144 Hz and 500
// at 59.94 Hz stated as 59). Where the rate is unknown, the margin alone
// tells, so that a driver that waits for a display faster than the rate
// held to is let go within a few presents and presented at its own rate.
//
// Changes from one present per refresh at the display's rate:
// - Held to the rate stated plus one: SDL states whole hertz (59.94 Hz may read 59); a hold never outlasts a refresh, and a driver that runs ahead shows two presents in one refresh about once a second.
// - An unknown rate (0: Xvfb, SDL's offscreen driver) is taken as 60, held to 61: an idle program there does not run free.
// - A driver that has begun to wait may stay held for a while (above): it loses no refresh to it, and the hold moves its frames' start closer to the refresh they show at.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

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

  // The rate taken when the display's is unknown (0).
  static constexpr int kDefaultRefreshHz = 60;
  // The fastest display there is: a rate beyond it is taken as unknown.
  static constexpr int kMaxRefreshHz = 1000;
  // What a swap that does not wait is taken to cost (its copy) until
  // presents that ran ahead have shown it.
  static constexpr std::chrono::microseconds kCopyAllowance{3000};
  // How much longer than the copy a swap must block to count as waiting:
  // an eighth of the period held to, and at least this. A swap that blocked
  // less than this returned at once.
  static constexpr std::chrono::microseconds kMinWaitMargin{1000};
  // Unheld presents in a row that must read as running ahead before holding starts.
  static constexpr int kAheadToHold = 2;
  // How far the block and the pace of two presents must differ to tell.
  static constexpr std::chrono::microseconds kPaceTolerance{250};
  // Early presents in a row that read neither way before the first probe
  // (and presents before a driver a probe found waiting is probed again),
  // and the most between probes.
  static constexpr int kFirstProbe = 16;
  static constexpr int kMaxProbeGap = 1024;

  explicit PresentPacer(Timing timing = RealTiming());

  // `paced`: the swap interval is one. `refreshHz`: the display's rate, 0
  // when unknown. The next present counts from the last one as before.
  void Configure(bool paced, int refreshHz);
  bool Paced() const { return m_paced; }
  // The display's rate as stated (kDefaultRefreshHz when unknown).
  int RefreshHz() const { return m_refreshHz; }
  // The period early presents are held to.
  Clock::duration Period() const { return m_holdPeriod; }
  // The block beyond which a swap counts as having waited for the display.
  Clock::duration WaitThreshold() const;
  // Just before the driver's swap call, so that the pacer can tell how long
  // the call blocked; AfterSwap without it takes the swap as returning at once.
  void BeforeSwap();
  // After each swap: while the driver runs ahead of the display, waits until
  // one period has passed since the last present's slot.
  void AfterSwap();
  // Whether the driver is taken to run ahead of the display, so that early
  // presents are held back.
  bool DriverRunsAhead() const { return m_holding; }

 private:
  // A swap: how long its call blocked, and the time from the swap before's
  // return to its own.
  struct Swap {
    Clock::duration block;
    Clock::duration sinceReturn;
  };
  // The block beyond the copy.
  Clock::duration BeyondCopy() const;
  // After a present while holding, and while not.
  void AfterHeld(Clock::time_point now, Clock::duration block);
  void AfterUnheld(Clock::time_point now, const Swap& swap, const std::optional<Swap>& last);
  // Holds a present back to one period after the last slot; a late one
  // waits for nothing and starts the count afresh.
  void Hold(Clock::time_point now);

  Timing m_timing;
  bool m_paced = false;
  int m_refreshHz = kDefaultRefreshHz;
  bool m_rateKnown = false;
  Clock::duration m_holdPeriod{};
  bool m_presented = false;
  // When the last present was due (its slot) and when the pacer let it go.
  Clock::time_point m_last;
  Clock::time_point m_released;
  // When the swap under way was called.
  std::optional<Clock::time_point> m_swapCalled;
  // The last swap's return and the swap; whether its pace tells the
  // driver's (nothing was held before it but a probe).
  Clock::time_point m_lastReturn;
  Swap m_lastSwap{};
  bool m_paceKnown = false;
  // What a swap that returned at once cost: the least block since holding
  // last started (none before it first did).
  std::optional<Clock::duration> m_copy;
  bool m_holding = false;
  // While holding: whether the last swap waited.
  bool m_waitedOnce = false;
  // Unheld presents in a row that read as running ahead, and their least block.
  int m_aheadRun = 0;
  Clock::duration m_aheadRunBlock{};
  // Early presents in a row whose blocks were beyond the copy and read
  // neither way, and how many of them before a probe.
  int m_unclearRun = 0;
  int m_probeGap = kFirstProbe;
  // Whether the last present was held as a probe, and the presents before
  // a block within the copy is probed again.
  bool m_probed = false;
  int m_probeRest = 0;
};

}  // namespace zwin_d3d8

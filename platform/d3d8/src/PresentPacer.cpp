#include "PresentPacer.h"

#include <algorithm>
#include <thread>

namespace zwin_d3d8 {

namespace {

using Duration = PresentPacer::Clock::duration;

// Rounded up, so that a period is never shorter than the rate's.
Duration PeriodOf(int hz) {
  return std::chrono::ceil<Duration>(std::chrono::duration<double>(1.0 / hz));
}

Duration Abs(Duration d) { return d < Duration::zero() ? -d : d; }

}  // namespace

PresentPacer::Timing PresentPacer::RealTiming() {
  return Timing{[] { return Clock::now(); }, [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

PresentPacer::PresentPacer(Timing timing) : m_timing(std::move(timing)) { Configure(false, 0); }

void PresentPacer::Configure(bool paced, int refreshHz) {
  m_paced = paced;
  // A rate stated in whole hertz may stand for up to one more; an unknown
  // one is taken as the usual 60.
  m_rateKnown = refreshHz > 0 && refreshHz <= kMaxRefreshHz;
  m_refreshHz = m_rateKnown ? refreshHz : kDefaultRefreshHz;
  m_holdPeriod = PeriodOf(m_refreshHz + 1);
}

PresentPacer::Clock::duration PresentPacer::BeyondCopy() const {
  return m_copy.value_or(Clock::duration(kCopyAllowance)) + std::max<Clock::duration>(kMinWaitMargin, m_holdPeriod / 8);
}

PresentPacer::Clock::duration PresentPacer::WaitThreshold() const {
  return m_rateKnown ? std::max(BeyondCopy(), m_holdPeriod / 2) : BeyondCopy();
}

void PresentPacer::BeforeSwap() {
  if (m_paced) m_swapCalled = m_timing.now();
}

void PresentPacer::Hold(Clock::time_point now) {
  // Held to exactly one period after the last slot, so that a steady
  // stream of early presents comes once per period without drifting.
  const Clock::time_point due = m_last + m_holdPeriod;
  if (now < due) {
    m_timing.sleepUntil(due);
    m_last = due;
    m_released = m_timing.now();
  } else {
    m_last = m_released = now;
  }
}

void PresentPacer::AfterSwap() {
  if (!m_paced) {
    m_swapCalled.reset();
    return;
  }
  const Clock::time_point now = m_timing.now();
  // Without the hook the swap counts as one that returned at once.
  const Swap swap{m_swapCalled ? now - *m_swapCalled : Clock::duration::zero(), now - m_lastReturn};
  m_swapCalled.reset();
  const std::optional<Swap> last = m_paceKnown ? std::optional<Swap>(m_lastSwap) : std::nullopt;
  m_lastReturn = now;
  m_lastSwap = swap;
  m_paceKnown = false;
  if (!m_presented) {
    m_presented = true;
    m_last = m_released = now;
  } else if (m_holding) {
    AfterHeld(now, swap.block);
  } else {
    AfterUnheld(now, swap, last);
  }
}

void PresentPacer::AfterHeld(Clock::time_point now, Clock::duration block) {
  const bool late = now >= m_last + m_holdPeriod;
  const bool waited = block >= WaitThreshold() || (late && block >= BeyondCopy());
  const bool confirm = m_waitedOnce;
  m_waitedOnce = false;
  if (waited && !confirm) {
    // A single swap that blocked long may be a driver that runs ahead
    // delayed once (a busy processor): the next present confirms. Where
    // the rate is known this one is held meanwhile, which costs a driver
    // that waits nothing (see above); where it is not, the display may be
    // faster than the rate held to, and it goes at once.
    m_waitedOnce = true;
    if (m_rateKnown) {
      Hold(now);
    } else {
      m_last = m_released = now;
    }
    return;
  }
  // After one that went at once, holding goes on only where the swap
  // returned at once.
  if (waited || (confirm && !m_rateKnown && block >= kMinWaitMargin)) {
    // The driver now waits for the display, and is let be from here.
    m_holding = false;
    m_aheadRun = m_unclearRun = 0;
    m_last = m_released = now;
    return;
  }
  m_copy = std::min(m_copy.value_or(block), block);
  Hold(now);
}

void PresentPacer::AfterUnheld(Clock::time_point now, const Swap& swap, const std::optional<Swap>& last) {
  const Clock::time_point previousRelease = m_released;
  const bool early = now - previousRelease < m_holdPeriod - m_holdPeriod / 32;
  const bool waited = swap.block >= WaitThreshold();
  const bool afterProbe = m_probed;
  m_probed = false;
  enum class Reading { kAhead, kWaited, kUnclear } reading = Reading::kUnclear;
  Clock::duration probe{};
  if (!early) {
    reading = Reading::kWaited;
  } else {
    if (last) {
      // A swap that waits returns on the display's refreshes, a period
      // after the last whatever the frame cost or when it started (its
      // block takes up the difference); one that runs ahead blocks for its
      // copy alone and returns as much later as the frame started or cost
      // more.
      const Clock::duration blockChange = Abs(swap.block - last->block),
                            paceChange = Abs(swap.sinceReturn - last->sinceReturn);
      if (paceChange > blockChange + kPaceTolerance) {
        reading = Reading::kAhead;
      } else if (blockChange > paceChange + kPaceTolerance) {
        reading = Reading::kWaited;
      }
    }
    if (reading == Reading::kUnclear && !waited) {
      // Within the copy: a swap that returned at once ran ahead; one that
      // blocked a little may also have waited for a display faster than
      // the rate held to, with a frame that took most of its period, and
      // is probed first.
      if (swap.block < kMinWaitMargin || afterProbe) {
        reading = Reading::kAhead;
      } else if (m_probeRest == 0) {
        probe = swap.block / 2;
      }
    }
  }
  if (m_probeRest > 0) --m_probeRest;
  // A driver that a probe found waiting is probed again after a rest.
  if (afterProbe && reading == Reading::kWaited) m_probeRest = kFirstProbe;
  m_paceKnown = true;
  m_last = m_released = now;
  switch (reading) {
    case Reading::kWaited:
      m_aheadRun = m_unclearRun = 0;
      return;
    case Reading::kAhead:
      m_unclearRun = 0;
      m_aheadRunBlock = m_aheadRun == 0 ? swap.block : std::min(m_aheadRunBlock, swap.block);
      // A probe that read as running ahead needs no second present.
      if (++m_aheadRun < kAheadToHold && !afterProbe) return;
      // The copy is read afresh each time holding starts, from the blocks
      // of the presents that ran ahead (by their pace, a copy grown beyond
      // the one known before).
      m_copy = m_aheadRunBlock;
      m_holding = true;
      m_waitedOnce = false;
      m_aheadRun = 0;
      m_probeGap = kFirstProbe;
      m_paceKnown = false;
      // Held to a period after the present before.
      m_last = previousRelease;
      Hold(now);
      return;
    case Reading::kUnclear:
      m_aheadRun = 0;
      if (probe == Clock::duration::zero()) {
        // Presents that come faster than the rate held to, with blocks
        // beyond the copy and steady frames: one is probed now and then,
        // in case the copy has grown.
        if (!waited || ++m_unclearRun < m_probeGap) return;
        m_unclearRun = 0;
        m_probeGap = std::min(m_probeGap * 2, kMaxProbeGap);
        probe = swap.block / 4;
      }
      // Held by part of its block, which a frame of a driver that waits
      // takes out of its block and still makes the same refresh, and which
      // a driver that runs ahead adds to its pace: the next present reads
      // which.
      m_timing.sleepUntil(now + probe);
      m_last = m_released = m_timing.now();
      m_probed = true;
      return;
  }
}

}  // namespace zwin_d3d8

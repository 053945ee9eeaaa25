#include "PresentPacer.h"

#include <algorithm>
#include <numeric>
#include <thread>

namespace zwin_d3d8 {

namespace {

// Rounded up, so that a period is never shorter than the rate's.
PresentPacer::Clock::duration PeriodOf(int hz) {
  return std::chrono::ceil<PresentPacer::Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

}  // namespace

PresentPacer::Timing PresentPacer::RealTiming() {
  return Timing{[] { return Clock::now(); }, [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

PresentPacer::PresentPacer(Timing timing) : m_timing(std::move(timing)) { Configure(false, 0); }

void PresentPacer::Configure(bool paced, int refreshHz) {
  m_paced = paced;
  if (refreshHz <= 0 || refreshHz > kMaxRefreshHz) {
    m_refreshHz = kDefaultRefreshHz;
    m_holdPeriod = PeriodOf(kDefaultRefreshHz);
    m_judgePeriod = PeriodOf(kMaxRefreshHz);
  } else {
    // A rate stated in whole hertz may stand for up to one more.
    m_refreshHz = refreshHz;
    m_holdPeriod = m_judgePeriod = PeriodOf(refreshHz + 1);
  }
}

bool PresentPacer::WindowRunsAhead() const {
  if (m_loopCount == 0) return false;
  const Clock::duration total = std::accumulate(m_loopTimes.begin(), m_loopTimes.begin() + m_loopCount,
                                                Clock::duration::zero());
  // n presents of a driver that waits take n periods, less at most the
  // lateness of the swap before the first: half a period's margin keeps
  // that noise from counting as running ahead.
  return total < m_judgePeriod * m_loopCount - m_judgePeriod / 2;
}

void PresentPacer::Record(Clock::duration loop) {
  m_loopTimes[static_cast<size_t>(m_loopNext)] = loop;
  m_loopNext = (m_loopNext + 1) % kWindow;
  m_loopCount = std::min(m_loopCount + 1, kWindow);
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
    m_last = now;
    m_released = now;
  }
}

void PresentPacer::AfterSwap() {
  if (!m_paced) return;
  const Clock::time_point now = m_timing.now();
  if (!m_presented) {
    m_presented = true;
    m_last = m_released = now;
    return;
  }
  if (m_holding) {
    if (m_untilLook > 0) {
      --m_untilLook;
      Hold(now);
      return;
    }
    // Let this one go to see whether the driver still runs ahead: the next
    // swap's pace is judged afresh. It keeps the slot it would have had, so
    // that a driver that still runs ahead holds the next one a period
    // after it and stays at one present a period on average.
    m_holding = false;
    m_loopCount = m_loopNext = 0;
    m_lookGap = std::min(m_lookGap * 2, kWindow);
    m_last = std::max(now, m_last + m_holdPeriod);
    m_released = now;
    return;
  }
  Record(now - m_released);
  if (WindowRunsAhead()) {
    m_holding = true;
    m_untilLook = m_lookGap;
    m_unheldRun = 0;
    Hold(now);
    return;
  }
  // A driver seen to wait for a whole window looks soon again the next time
  // it seems to run ahead.
  if (++m_unheldRun >= kWindow) m_lookGap = kFirstLook;
  m_last = m_released = now;
}

}  // namespace zwin_d3d8

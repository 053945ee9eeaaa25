#include "PresentPacer.h"

#include <algorithm>
#include <numeric>
#include <thread>

namespace zwin_d3d8 {

PresentPacer::Timing PresentPacer::RealTiming() {
  return Timing{[] { return Clock::now(); }, [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

PresentPacer::PresentPacer(Timing timing) : m_timing(std::move(timing)) { Configure(false, 0); }

void PresentPacer::Configure(bool paced, int refreshHz) {
  if (refreshHz <= 0 || refreshHz > kMaxRefreshHz) refreshHz = kDefaultRefreshHz;
  m_paced = paced;
  // Rounded up, so that a period is never shorter than the display's.
  m_period = std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(1.0 / refreshHz));
}

bool PresentPacer::DriverRunsAhead() const {
  if (m_loopCount < 2) return false;
  const Clock::duration total = std::accumulate(m_loopTimes.begin(), m_loopTimes.begin() + m_loopCount,
                                                Clock::duration::zero());
  // A driver that waits shows each present at a refresh of its own: n of
  // them take n periods, less at most the lateness of the first one's
  // return. A whole period's margin keeps that noise (and a display a
  // little faster than its stated rate) from counting as running ahead.
  return total < m_period * (m_loopCount - 1);
}

void PresentPacer::AfterSwap() {
  if (!m_paced) return;
  const Clock::time_point now = m_timing.now();
  if (m_presented) {
    m_loopTimes[static_cast<size_t>(m_loopNext)] = now - m_released;
    m_loopNext = (m_loopNext + 1) % kWindow;
    m_loopCount = std::min(m_loopCount + 1, kWindow);
  }
  // An early present of a driver that runs ahead is held back to exactly
  // one period after the last, so that a steady stream of them presents
  // once per period without drifting; a late one waits for nothing and
  // starts the count afresh. A driver that waits is never held back.
  if (m_presented && DriverRunsAhead() && now < m_last + m_period) {
    m_last += m_period;
    m_timing.sleepUntil(m_last);
    m_released = m_timing.now();
  } else {
    m_last = now;
    m_released = now;
  }
  m_presented = true;
}

}  // namespace zwin_d3d8

#include "PresentPacer.h"

#include <algorithm>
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
  m_slack = std::min<Clock::duration>(std::chrono::microseconds(kSlackMicroseconds), m_period / 8);
}

void PresentPacer::AfterSwap() {
  if (!m_paced) return;
  const Clock::time_point now = m_timing.now();
  // A present that came a period or more after the last one waits for
  // nothing and starts the count afresh; an early one is held back to
  // exactly one period after the last, so that a steady stream of early
  // swaps presents once per period without drifting. A present within the
  // slack of a period is on time: a swap that waited for a display a
  // little faster than its stated whole rate (60.05 Hz said as 60) would
  // otherwise be held back a little more each frame until it missed a
  // refresh.
  if (m_presented && now + m_slack < m_last + m_period) {
    m_last += m_period;
    m_timing.sleepUntil(m_last);
  } else {
    m_last = now;
  }
  m_presented = true;
}

}  // namespace zwin_d3d8

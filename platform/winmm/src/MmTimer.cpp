/*
 * Implements the multimedia timer calls over the monotonic clock, or over a test clock installed
 * with SetMmClock. Each timer made by timeSetEvent sits in a table keyed by id under g_timerLock.
 * A real-clock timer gets its own thread that sleeps until due and then calls back. A manual-clock
 * timer only records its due time and fires inside ManualMmClock::Advance. Whoever removes a timer
 * with TakeTimer ends it: timeKillEvent, a fired one-shot thread, or Advance.
 */
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "win/winmm.h"

namespace {

// Bounds reported by timeGetDevCaps and enforced for both periods and delays.
constexpr UINT kMinPeriod = 1;
constexpr UINT kMaxPeriod = 1000000;

struct Timer {
  UINT id = 0;
  UINT delay = 0;
  bool periodic = false;
  LPTIMECALLBACK callback = nullptr;
  DWORD_PTR user = 0;
  // Real clock: the thread, and its stop request.
  std::thread thread;
  std::mutex lock;
  std::condition_variable wake;
  // Set under the timer's lock by timeKillEvent and checked at every wait, so a kill during a
  // callback ends the loop at the next wait.
  bool stop = false;
  // Manual clock: the clock it belongs to and its next due time.
  zwin::ManualMmClock* clock = nullptr;
  // Kept 64-bit so that Now plus a delay of up to a million milliseconds cannot wrap.
  uint64_t due = 0;
};

std::mutex g_timerLock;
std::atomic<zwin::ManualMmClock*> g_clock{nullptr};
UINT g_nextId = 1;

std::map<UINT, std::shared_ptr<Timer>>& Timers() {
  // The table is allocated once and never freed, so it is never destroyed.
  static auto* timers = new std::map<UINT, std::shared_ptr<Timer>>;
  return *timers;
}

// Takes a timer out of the table; its owner then ends it.
std::shared_ptr<Timer> TakeTimer(UINT id) {
  std::lock_guard<std::mutex> g(g_timerLock);
  auto it = Timers().find(id);
  if (it == Timers().end()) return nullptr;
  auto timer = it->second;
  Timers().erase(it);
  return timer;
}

void RunRealTimer(std::shared_ptr<Timer> timer) {
  // Deadlines advance from the first one in whole delays, so callback time does not accumulate.
  // For example, a 10 ms timer fires near 10, 20 and 30 ms even when each callback takes 3 ms.
  auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(timer->delay);
  while (true) {
    {
      std::unique_lock<std::mutex> g(timer->lock);
      // True only once stop is set; a timeout falls through to the callback.
      if (timer->wake.wait_until(g, next, [&] { return timer->stop; })) return;
    }
    timer->callback(timer->id, 0, timer->user, 0, 0);
    if (!timer->periodic) break;
    next += std::chrono::milliseconds(timer->delay);
    auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;  // a late callback does not cause a burst
  }
  // A one-shot timer that has fired removes itself, unless it is being killed.
  if (auto self = TakeTimer(timer->id)) self->thread.detach();
}

}  // namespace

namespace zwin {

// Fires this clock's due timers in time order on the calling thread, with Now set to each timer's
// due time during its callback. For example, from 0 with a periodic 10 ms timer, Advance(25) fires
// at 10 and 20, leaves the next due time at 30 and ends with Now at 25.
void ManualMmClock::Advance(DWORD milliseconds) {
  uint64_t target = static_cast<uint64_t>(now_) + milliseconds;
  while (true) {
    std::shared_ptr<Timer> next;
    {
      std::lock_guard<std::mutex> g(g_timerLock);
      // The table is rescanned each round because a callback may add or kill timers. Among equal
      // due times the lowest id wins, by map order and the strict comparison.
      for (auto& [id, t] : Timers())
        if (t->clock == this && t->due <= target && (!next || t->due < next->due)) next = t;
    }
    if (!next) break;
    now_ = static_cast<DWORD>(next->due);
    if (next->periodic) next->due += next->delay;
    else TakeTimer(next->id);
    // A one-shot is removed before its callback, so it cannot fire twice. The callback runs
    // without g_timerLock, so it may call timeSetEvent or timeKillEvent.
    next->callback(next->id, 0, next->user, 0, 0);
  }
  now_ = static_cast<DWORD>(target);
}

void SetMmClock(ManualMmClock* clock) { g_clock.store(clock); }

}  // namespace zwin

DWORD timeGetTime() {
  // An installed test clock takes precedence over the real one.
  if (zwin::ManualMmClock* clock = g_clock.load()) return clock->Now();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The millisecond count wraps modulo 2^32, about every 49.7 days.
  return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT capsSize) {
  if (!caps || capsSize < sizeof(TIMECAPS)) return TIMERR_STRUCT;
  caps->wPeriodMin = kMinPeriod;
  caps->wPeriodMax = kMaxPeriod;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
  return period >= kMinPeriod && period <= kMaxPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

// No resolution state is kept, so ending a period only checks its range.
MMRESULT timeEndPeriod(UINT period) { return timeBeginPeriod(period); }

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  // Zero is the failure result, which is why ids skip 0.
  if (!callback || delay < kMinPeriod || delay > kMaxPeriod) return 0;
  if (flags & (TIME_CALLBACK_EVENT_SET | TIME_CALLBACK_EVENT_PULSE)) return 0;
  auto timer = std::make_shared<Timer>();
  timer->delay = delay;
  timer->periodic = (flags & TIME_PERIODIC) != 0;
  timer->callback = callback;
  timer->user = user;
  // The clock is captured now; installing another clock later does not move this timer.
  timer->clock = g_clock.load();
  std::lock_guard<std::mutex> g(g_timerLock);
  timer->id = g_nextId++;
  if (g_nextId == 0) g_nextId = 1;
  if (timer->clock) {
    timer->due = static_cast<uint64_t>(timer->clock->Now()) + delay;
  } else {
    try {
      // The thread starts while g_timerLock is held. A one-shot that fires before its entry is
      // added waits in TakeTimer until the entry exists.
      timer->thread = std::thread(RunRealTimer, timer);
    } catch (const std::system_error&) {
      return 0;
    }
  }
  Timers()[timer->id] = timer;
  return timer->id;
}

MMRESULT timeKillEvent(UINT timerId) {
  std::shared_ptr<Timer> timer = TakeTimer(timerId);
  if (!timer) return MMSYSERR_INVALPARAM;
  // A manual timer has no thread, so removing it from the table is all that is needed.
  if (!timer->thread.joinable()) return TIMERR_NOERROR;  // a manual timer
  {
    std::lock_guard<std::mutex> g(timer->lock);
    timer->stop = true;
  }
  timer->wake.notify_all();
  // From its own callback the thread cannot wait for itself; it ends after
  // the callback returns.
  if (timer->thread.get_id() == std::this_thread::get_id()) timer->thread.detach();
  else timer->thread.join();
  return TIMERR_NOERROR;
}

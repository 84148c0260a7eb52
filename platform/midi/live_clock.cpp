#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/midi/diagnostic_log.h"
#include "platform/midi/live_clock.h"
#include "platform/midi/monotonic_clock.h"

namespace sonavine {

LiveClock::~LiveClock() {
  if (savedSlack_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(savedSlack_), 0UL, 0UL, 0UL);
  if (priority_ > 0) {
    sched_param back{};
    back.sched_priority = savedPriority_;
    sched_setscheduler(0, savedPolicy_, &back);
  }
}

void LiveClock::raisePriority() {
  raised_ = true;
  savedPolicy_ = sched_getscheduler(0);
  sched_param saved{};
  sched_getparam(0, &saved);
  savedPriority_ = saved.sched_priority;
  if (savedPolicy_ < 0 || savedPolicy_ == SCHED_FIFO || savedPolicy_ == SCHED_RR) return;  // already real time
  // An unprivileged process may go up to RLIMIT_RTPRIO; one with the
  // capability to anything, so the modest priority is tried first.
  int priority = kPlayPriority;
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= 1)
    priority = std::min<int>(priority, int(limit.rlim_cur));
  sched_param wanted{};
  wanted.sched_priority = priority;
  // Threads and processes started from here do not inherit it.
  if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &wanted) == 0) {
    priority_ = priority;
    logFormat("play", "the play thread runs at real-time priority %d (SCHED_FIFO)", priority);
  } else {
    logFormat("play", "the play thread runs at normal priority: real-time scheduling refused (%s)",
              std::strerror(errno));
  }
}

void LiveClock::start() { startAt(monotonicNow()); }

void LiveClock::startAt(MidiMoment origin) {
  if (realTime_ && !raised_) raisePriority();
  // The default 50 us of timer slack would show as lateness of every send;
  // the thread gets its own slack back when the clock goes.
  if (savedSlack_ < 0) savedSlack_ = prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL);
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  origin_ = origin;
}

int64_t LiveClock::waitFor(int64_t due) { return waitLater(due, 0); }

int64_t LiveClock::waitLater(int64_t due, int64_t laterNs) {
  const int64_t shift = laterNs - kSendAheadNs;
  const int64_t deadline = momentOf(due) + shift;
  // Waiting longer than the ticks say, the loop still looks at its input.
  const int64_t until = laterNs > 0 ? std::min(deadline, monotonicNow() + kLongestLaterNapNs) : deadline;
  timespec ts{static_cast<time_t>(until / 1'000'000'000), static_cast<long>(until % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
  const int64_t now = monotonicNow();
  const int64_t elapsed = (now - shift - origin_) / 1'000'000;
  return elapsed > due || now < deadline ? elapsed : due;
}

}  // namespace sonavine

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

#include "engine/play_clock.h"

namespace sonavine {

namespace {

int64_t monotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

void LiveClock::start() {
  // The default 50 us of timer slack would show as lateness of every send.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  origin_ = monotonicNow();
}

int64_t LiveClock::waitFor(int64_t due) {
  const int64_t deadline = momentOf(due);
  timespec ts{static_cast<time_t>(deadline / 1'000'000'000), static_cast<long>(deadline % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
  const int64_t elapsed = (monotonicNow() - origin_) / 1'000'000;
  return elapsed > due ? elapsed : due;
}

}  // namespace sonavine

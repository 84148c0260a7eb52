#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

#include "platform/midi/live_clock.h"
#include "platform/midi/monotonic_clock.h"

namespace sonavine {

LiveClock::~LiveClock() {
  if (savedSlack_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(savedSlack_), 0UL, 0UL, 0UL);
}

void LiveClock::start() { startAt(monotonicNow()); }

void LiveClock::startAt(MidiMoment origin) {
  // The default 50 us of timer slack would show as lateness of every send;
  // the thread gets its own slack back when the clock goes.
  if (savedSlack_ < 0) savedSlack_ = prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL);
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  origin_ = origin;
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

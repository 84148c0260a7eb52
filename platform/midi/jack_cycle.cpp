#include "platform/midi/jack_cycle.h"

#include <jack/jack.h>

#include "platform/midi/monotonic_clock.h"

namespace sonavine {

namespace {

// The longest the two clock reads that relate JACK's time to the monotonic
// clock may take; beyond it the thread was held up between them, which
// would shift the mapping for good.
constexpr MidiMoment kMaxClockReadNs = 100'000;

}  // namespace

bool readJackCycleStart(jack_client_t* client, JackCycleStart& out) {
  jack_nframes_t frame;
  jack_time_t cycleUs, nextUs;
  float periodUs;
  if (jack_get_cycle_times(client, &frame, &cycleUs, &nextUs, &periodUs) != 0) return false;
  // JACK's microsecond clock is not CLOCK_MONOTONIC, so the two are read
  // back to back to relate them.
  const MidiMoment before = monotonicNow();
  const jack_time_t jackNow = jack_get_time();
  const MidiMoment after = monotonicNow();
  out.frame = frame;
  out.moment = before + (after - before) / 2 - (int64_t(jackNow) - int64_t(cycleUs)) * 1000;
  out.clean = after - before <= kMaxClockReadNs;
  return true;
}

}  // namespace sonavine

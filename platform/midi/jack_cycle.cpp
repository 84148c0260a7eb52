#include "platform/midi/jack_cycle.h"

#include <jack/jack.h>

#include <algorithm>

#include "platform/midi/monotonic_clock.h"

namespace sonavine {

namespace {

// The longest the two clock reads that relate JACK's time to the monotonic
// clock may take; beyond it the thread was held up between them, which
// would shift the mapping for good.
constexpr MidiMoment kMaxClockReadNs = 100'000;
// How many periods before its callback a cycle may believably have begun.
constexpr MidiMoment kPlausibleStarts = 2;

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
  const MidiMoment now = before + (after - before) / 2;
  out.frame = frame;
  out.moment = now - (int64_t(jackNow) - int64_t(cycleUs)) * 1000;
  // The server's estimate of the cycle's start runs off for seconds after
  // it was held up (it puts the start seconds back, then ahead of now). A
  // start after the callback, or long before it, is not believed: the
  // callback's own moment stands in, late by no more than it ran late.
  const MidiMoment period = MidiMoment(jack_get_buffer_size(client)) * 1'000'000'000 /
                            std::max<MidiMoment>(jack_get_sample_rate(client), 1);
  if (out.moment > now || now - out.moment > kPlausibleStarts * period) out.moment = now;
  out.clean = after - before <= kMaxClockReadNs;
  return true;
}

}  // namespace sonavine

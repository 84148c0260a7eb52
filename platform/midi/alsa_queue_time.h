#pragma once
// The ALSA port's rule from a message's moment to its time on the
// sequencer's real-time queue: the moment (the present for kNow) plus a
// constant latency, counted from the queue's start on the monotonic clock;
// never in the past, and never before the message queued last, so messages
// leave in the order they were sent. Pure: no sequencer needed to check it.

#include <algorithm>
#include <cstdint>

#include "engine/midi_device.h"

namespace sonavine {

// Enough for the sending thread's own wake-up jitter; constant, so intervals stay exact.
inline constexpr MidiMoment kAlsaLatencyNs = 5'000'000;

// now and queueStart on the monotonic clock (queueStart <= now); lastQueued
// is the queue time this returned for the previous message (0 before any).
inline MidiMoment alsaQueueTime(MidiMoment moment, MidiMoment now, MidiMoment queueStart, MidiMoment lastQueued) {
  const MidiMoment meant = (moment == kNow ? now : moment) + kAlsaLatencyNs - queueStart;
  return std::max({meant, now - queueStart, lastQueued});
}

// A queue time as the sequencer's real-time stamp takes it.
struct AlsaRealTime {
  uint32_t seconds = 0;
  uint32_t nanoseconds = 0;
  bool operator==(const AlsaRealTime&) const = default;
};

inline AlsaRealTime alsaRealTime(MidiMoment queueTime) {
  return {uint32_t(queueTime / 1'000'000'000), uint32_t(queueTime % 1'000'000'000)};
}

}  // namespace sonavine

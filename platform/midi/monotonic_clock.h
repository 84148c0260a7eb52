#pragma once
// The clock every MidiMoment is measured on.

#include <ctime>

#include "engine/midi_device.h"

namespace sonavine {

inline MidiMoment monotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return MidiMoment(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace sonavine

#pragma once
// The benchmarks' composition: 16 tracks, each a Notes loop of units
// `unitTime` hundredths (+1 ms), started a tenth apart so they do not all
// fall on the same ticks.

#include "engine/composition_model.h"
#include "engine/track_event.h"

namespace sonavine {

inline void composeBusyTracks(CompositionModel& model, int32_t tenths, int16_t unitTime) {
  for (int t = 0; t < kTracks; ++t) {
    LoopRecord& loop = model.workingLoops[0];
    loop = LoopRecord{};
    loop.channel = static_cast<int16_t>(t);
    loop.units = 11;
    for (int i = 0; i <= loop.units; ++i) loop.values[i] = static_cast<int16_t>(40 + 3 * i + t);
    loop.lowValue = 0;
    loop.highValue = 127;
    loop.unitTimeStart = loop.unitTimeEnd = unitTime;
    loop.symmetrical = 1;
    model.storeLoop(0, t);
    model.insertEvent(t, static_cast<int16_t>(t), tenthsToTime(t % 4));
  }
  model.totalTenths = tenths;
  model.totalTime = tenthsToTime(tenths);
}

}  // namespace sonavine

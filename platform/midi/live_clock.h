#pragma once
// The live driver of the play loop: real time on the monotonic clock.
// Owned by whoever starts a live play and handed to runPlayback.

#include <cstdint>

#include "engine/play_clock.h"

namespace sonavine {

// Absolute 1 ms deadlines on CLOCK_MONOTONIC, slept for with clock_nanosleep.
// Input is looked at on every wake, and at least every pollEveryTicks ms.
class LiveClock : public PlayClock {
 public:
  explicit LiveClock(int64_t pollEveryTicks = 8) : poll_(pollEveryTicks) {}
  ~LiveClock() override;
  LiveClock(const LiveClock&) = delete;
  LiveClock& operator=(const LiveClock&) = delete;
  void start() override;
  int64_t waitFor(int64_t due) override;
  MidiMoment momentOf(int64_t tick) const override { return origin_ + tick * 1'000'000; }
  int64_t pollTicks() const override { return poll_; }

 protected:
  // Tick 0 at a moment of the caller's choosing, now or not.
  void startAt(MidiMoment origin);

 private:
  int64_t origin_ = 0;
  int64_t poll_;
  long savedSlack_ = -1;
};

}  // namespace sonavine

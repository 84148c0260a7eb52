#pragma once
// The two drivers of the play loop. Tick n of a performance is due n ms after
// its start; the play loop asks the clock to wait for the next tick at which
// something can become due and runs every tick that has come, each followed
// by its pass. The offline clock here is virtual and never waits; the live
// clock (platform/midi/live_clock.h) waits on CLOCK_MONOTONIC, so both drive
// the same performance.
// A clock may follow an outside transport (JACK's): it then tells the play
// loop, with the input, when the transport stopped or jumped.
// Clocks are owned by whoever starts a play and handed to runPlayback.

#include <cstdint>

#include "engine/midi_device.h"

namespace sonavine {

// What an outside transport asks of a play under way.
struct TransportCue {
  enum class Kind { None, Stop, Relocate };
  Kind kind = Kind::None;
  int32_t tenths = 0;  // Relocate: the composition time to go on from
};

class PlayClock {
 public:
  virtual ~PlayClock() = default;
  // Tick 0 is now.
  virtual void start() = 0;
  // Waits until tick `due` has come and returns the last tick that has come:
  // more than `due` when the wait overran.
  virtual int64_t waitFor(int64_t due) = 0;
  // The moment messages of a tick are meant for.
  virtual MidiMoment momentOf(int64_t tick) const = 0;
  // Ticks between two polls of the input; 0 for a clock nobody can interrupt.
  virtual int64_t pollTicks() const = 0;
  // Looked at with the input. After a Relocate the play loop starts the
  // clock again: tick 0 is then the new place's.
  virtual TransportCue cue() { return {}; }
};

// Virtual time from moment 0; as fast as the processor allows.
class OfflineClock : public PlayClock {
 public:
  // A poll interval lets a scripted input stop a play that has no end.
  explicit OfflineClock(int64_t pollEveryTicks = 0) : poll_(pollEveryTicks) {}
  void start() override { now_ = 0; }
  int64_t waitFor(int64_t due) override { return now_ = due; }
  MidiMoment momentOf(int64_t tick) const override { return tick * 1'000'000; }
  int64_t pollTicks() const override { return poll_; }
  int64_t now() const { return now_; }

 private:
  int64_t now_ = 0;
  int64_t poll_;
};

}  // namespace sonavine

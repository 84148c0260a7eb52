#pragma once
// The live driver of the play loop: real time on the monotonic clock.
// Owned by whoever starts a live play and handed to runPlayback.

#include <cstdint>

#include "engine/play_clock.h"

namespace sonavine {

// Absolute 1 ms deadlines on CLOCK_MONOTONIC, slept for with clock_nanosleep.
// The thread wakes kSendAheadNs before each: a machine's wake comes late by
// about as much, and every device places a message by its moment, so a
// message sent a little ahead sounds on time and one sent late may not.
// Input is looked at on every wake, and at least every pollEveryTicks ms.
// From start on, the thread that waits asks for real-time scheduling
// (SCHED_FIFO at kPlayPriority, or the lower ceiling RLIMIT_RTPRIO allows),
// as a JACK client's thread has it, so a busy machine wakes it on time; where
// that is refused it plays on at normal priority. The diagnostic log says
// which. The thread's scheduling comes back when the clock goes.
class LiveClock : public PlayClock {
 public:
  // Below a JACK server's own threads (10 and up by default).
  static constexpr int kPlayPriority = 5;
  static constexpr int64_t kSendAheadNs = 250'000;

  explicit LiveClock(int64_t pollEveryTicks = 8, bool realTime = true) : poll_(pollEveryTicks), realTime_(realTime) {}
  ~LiveClock() override;
  LiveClock(const LiveClock&) = delete;
  LiveClock& operator=(const LiveClock&) = delete;
  void start() override;
  int64_t waitFor(int64_t due) override;
  MidiMoment momentOf(int64_t tick) const override { return origin_ + tick * 1'000'000; }
  int64_t pollTicks() const override { return poll_; }
  // The real-time priority the thread got at start, 0 for none.
  int realTimePriority() const { return priority_; }

 protected:
  // Tick 0 at a moment of the caller's choosing, now or not.
  void startAt(MidiMoment origin);
  // waitFor, with every tick laterNs after its moment (earlier when
  // negative): a clock that follows another one's drift. Waiting later, it
  // returns at least every kLongestLaterNapNs, with the tick reached so far
  // (less than due), so the loop still looks at its input.
  static constexpr int64_t kLongestLaterNapNs = 10'000'000;
  int64_t waitLater(int64_t due, int64_t laterNs);

 private:
  void raisePriority();

  int64_t origin_ = 0;
  int64_t poll_;
  long savedSlack_ = -1;
  bool realTime_;
  bool raised_ = false;
  int priority_ = 0;
  int savedPolicy_ = 0;
  int savedPriority_ = 0;
};

}  // namespace sonavine

#pragma once
// The relation between moments on the monotonic clock and the frames of a
// stream that runs on its own clock (a JACK server's frame time, the samples
// an audio driver has pulled). Frames count modulo 2^32, as JACK's do.
// Owned by the one thread that feeds it the cycle starts (an audio or
// process callback); not shared.

#include <algorithm>
#include <cstdint>

#include "engine/midi_device.h"

namespace sonavine {

class FrameMapping {
 public:
  // How far the stream's frames may fall behind the monotonic clock before
  // the mapping follows them. A server without real-time scheduling on a
  // busy machine runs behind for seconds, and one held up stays behind by
  // as long as it was held; the messages only wait that much longer. With
  // nothing queued the mapping moves at once (the gap between two notes);
  // with messages waiting it closes in on the stream by at most a quarter of
  // each cycle's frames, however long the lag: the waiting messages come a
  // little closer together, in order, and none jumps or waits for ever.
  static constexpr uint32_t kMaxLagMs = 250;
  static constexpr uint32_t kCatchUpShare = 4;

  explicit FrameMapping(uint32_t rate) : rate_(rate) {}

  // The start of a cycle on both clocks, the cycle's length in frames, and
  // queued: messages are waiting to be placed. A fixed anchor keeps
  // intervals exact to the frame, so it moves only when it must. When the
  // stream runs ahead of the monotonic clock (periods the driver skipped),
  // messages would come late and eat the latency: moved at a millisecond.
  // When it falls behind (a server that overruns its cycles, a callback that
  // comes late, a slow crystal) messages only wait a little longer.
  // Held, the anchor stays wherever the stream goes: a sender that follows
  // the stream's own clock by lag() keeps its messages on their frames.
  void follow(uint32_t cycleFrame, MidiMoment cycleNs, uint32_t cycleFrames, bool queued, bool held = false) {
    if (anchored_) {
      const int64_t drift = int32_t(frameOf(cycleNs) - cycleFrame);
      lag_ = drift;
      if (held) return;
      const int64_t maxLag = int64_t(rate_) * kMaxLagMs / 1000;
      if (drift <= maxLag && drift >= -int64_t(rate_ / 1000)) return;
      if (drift > maxLag && queued) {
        // Earlier by part of the excess: the same shift for every waiting
        // message, so their order holds.
        anchorFrame_ -= uint32_t(std::min<int64_t>(drift - maxLag, std::max<uint32_t>(cycleFrames / kCatchUpShare, 1)));
        return;
      }
    }
    anchorFrame_ = cycleFrame;
    anchorNs_ = cycleNs;
    anchored_ = true;
    lag_ = 0;
  }
  bool anchored() const { return anchored_; }
  // Frames the stream was behind the anchor at the last cycle (negative:
  // ahead of it).
  int64_t lag() const { return lag_; }

  uint32_t frameOf(MidiMoment moment) const {
    const int64_t p = (moment - anchorNs_) * int64_t(rate_);
    const int64_t since = p >= 0 ? p / 1000000000 : -((-p + 999999999) / 1000000000);  // floor
    return anchorFrame_ + uint32_t(since);
  }

 private:
  uint32_t rate_;
  bool anchored_ = false;
  uint32_t anchorFrame_ = 0;
  MidiMoment anchorNs_ = 0;
  int64_t lag_ = 0;
};

}  // namespace sonavine

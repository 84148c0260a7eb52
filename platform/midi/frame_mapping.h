#pragma once
// The relation between moments on the monotonic clock and the frames of a
// stream that runs on its own clock (a JACK server's frame time, the samples
// an audio driver has pulled). Frames count modulo 2^32, as JACK's do.
// Owned by the one thread that feeds it the cycle starts (an audio or
// process callback); not shared.

#include <cstdint>

#include "engine/midi_device.h"

namespace sonavine {

class FrameMapping {
 public:
  // How far the stream's frames may fall behind the monotonic clock before
  // the mapping is moved, and how far while messages wait to be placed by
  // it. A server without real-time scheduling on a busy machine runs behind
  // for seconds, resetting its clock to the wall's at every overrun; the
  // messages only wait that much longer, where a move would shift the
  // queued ones at once. So a large move waits for a moment with nothing
  // queued (the gap between two notes), unless the lag grows past 2 s.
  static constexpr uint32_t kMaxLagMs = 250;
  static constexpr uint32_t kMaxLagQueuedMs = 2000;

  explicit FrameMapping(uint32_t rate) : rate_(rate) {}

  // The start of a cycle on both clocks; queued: messages are waiting to be
  // placed. A fixed anchor keeps intervals exact to the frame, so it moves
  // only when it must. When the stream runs ahead of the monotonic clock,
  // messages would come late and eat the latency: moved at a millisecond.
  // When it falls behind (a server that overruns its cycles, a callback that
  // comes late, a slow crystal) messages only wait a little longer.
  void follow(uint32_t cycleFrame, MidiMoment cycleNs, bool queued) {
    if (anchored_) {
      const int32_t drift = int32_t(frameOf(cycleNs) - cycleFrame);
      const int32_t maxLag = int32_t(rate_ / 1000 * (queued ? kMaxLagQueuedMs : kMaxLagMs));
      if (drift <= maxLag && drift >= -int32_t(rate_ / 1000)) return;
    }
    anchorFrame_ = cycleFrame;
    anchorNs_ = cycleNs;
    anchored_ = true;
  }
  bool anchored() const { return anchored_; }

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
};

}  // namespace sonavine

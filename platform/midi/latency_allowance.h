#pragma once
// How far after its moment a scheduled message is placed: one period for
// the callback to pick it up, and room for the sending thread to be late by.
// A message sent later than the room allows would slip to a later block and
// break the interval before it; steady latency beats jitter, so the room
// follows the lateness seen instead. It starts at a period and at least
// kLeastRoomMs (two periods of 64 frames are less than a loaded machine's
// wake tail), and when a message comes later than the room, it grows at
// once to twice that lateness: the delay grows in a few steps at most, and
// every note keeps its interval from the next. It never grows beyond
// kMostExtraMs over its start. A plain value, owned by the one thread that
// places the messages.

#include <algorithm>
#include <cstdint>

namespace sonavine {

class LatencyAllowance {
 public:
  static constexpr uint32_t kLeastRoomMs = 5;
  static constexpr uint32_t kMostExtraMs = 20;

  LatencyAllowance() = default;
  // Frames at rate; messages are picked up a period at a time and placed at
  // steps of `step` frames (the synthesiser's block; 1 for a MIDI port).
  LatencyAllowance(uint32_t rate, uint32_t period, uint32_t step)
      : period_(period), step_(std::max<uint32_t>(step, 1)) {
    room_ = roundUp(std::max({period, step_, uint32_t(uint64_t(rate) * kLeastRoomMs / 1000)}));
    mostRoom_ = room_ + uint32_t(uint64_t(rate) * kMostExtraMs / 1000) / step_ * step_;
  }

  // From a message's moment to where it is placed.
  uint32_t frames() const { return period_ + room_; }
  // The most frames() becomes.
  uint32_t most() const { return period_ + mostRoom_; }

  // A message was sent `late` frames after its moment.
  void senderLate(uint32_t late) {
    if (late > room_) room_ = std::min(roundUp(uint32_t(std::min<uint64_t>(2ull * late, mostRoom_))), mostRoom_);
  }
  // A message was placed `slip` frames after its place (its sender was that
  // much later than the room).
  void slipped(uint32_t slip) {
    if (slip) senderLate(room_ + slip);
  }

 private:
  uint32_t roundUp(uint32_t frames) const { return (frames + step_ - 1) / step_ * step_; }

  uint32_t period_ = 0;
  uint32_t step_ = 1;
  uint32_t room_ = 0;
  uint32_t mostRoom_ = 0;
};

}  // namespace sonavine

#pragma once
// The internal synthesiser played on its stream's own clock: messages are
// queued with their moment and applied at the 64-sample block that holds the
// moment's frame, between the blocks the synthesiser renders. The live
// device runs it from its audio callback, the offline renderer from its own
// loop; both place a message the same way. Volume changes travel the same
// queue, so they keep their order with the notes. Holds a reference to the
// synthesiser it plays, which it alone touches once rendering started.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/midi_device.h"
#include "platform/midi/frame_mapping.h"
#include "platform/midi/midi_event_ring.h"

namespace sonavine {

class FluidSynthSynth;

class SynthSchedule {
 public:
  // FluidSynth renders in blocks of this many samples; a message applied
  // between two blocks sounds from the second.
  static constexpr uint32_t kBlock = 64;

  explicit SynthSchedule(FluidSynthSynth& synth);

  // Producer side (one sending thread). False when the queue is full or the
  // message is not one the synthesiser can take.
  bool push(const uint8_t* bytes, size_t count, MidiMoment moment);
  bool pushVolume(uint32_t volume, MidiMoment moment);
  // The volume last queued: what the synthesiser plays at once it is due.
  uint32_t volume() const { return volume_.load(std::memory_order_relaxed); }

  // Consumer side (the rendering thread; never locks or allocates). Renders
  // frames into left and right, which start at stream frame start. A queued
  // message goes at the block that holds frameOf(moment) + latency; one due
  // earlier (late) at the first block. Before the mapping is anchored every
  // message is due.
  // Samples of one side are stride floats apart (2 for interleaved stereo).
  // Whether messages wait to be applied (either side may ask).
  bool queued() const { return !ring_.empty(); }
  // Applies every queued message now, for a renderer whose queue is full of
  // messages due at the block it renders next.
  void applyQueued();
  void render(float* left, float* right, int stride, uint32_t frames, uint32_t start, const FrameMapping& mapping,
              uint32_t latency);
  // The most frames a message was applied after its due block since the
  // last call (0: none late), for the caller to widen its latency by.
  uint32_t takeLateness() { return std::exchange(lateFrames_, 0); }

 private:
  void applyDue(uint32_t blockEnd, const FrameMapping& mapping, uint32_t latency);
  // Whole blocks from blockStart before the one the next queued message is
  // due at; as good as endless when none is queued.
  uint32_t blocksBeforeNext(uint32_t blockStart, const FrameMapping& mapping, uint32_t latency) const;

  FluidSynthSynth& synth_;
  MidiEventRing<4096> ring_;
  std::atomic<uint32_t> volume_;
  uint64_t rendered_ = 0;  // frames handed to the synthesiser: its block grid
  uint32_t lateFrames_ = 0;
  bool held_ = false;  // the rendering thread's OpenMP team is the synthesiser's size
};

}  // namespace sonavine

#include "platform/midi/synth_schedule.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>

#include "platform/midi/fluidsynth_synth.h"

namespace sonavine {

namespace {

// A volume change in the queue: a status no message of ours uses, then the
// volume word.
constexpr uint8_t kVolumeStatus = 0xF4;

}  // namespace

SynthSchedule::SynthSchedule(FluidSynthSynth& synth) : synth_(synth), volume_(synth.volume()) {}

bool SynthSchedule::push(const uint8_t* bytes, size_t count, MidiMoment moment) {
  if (!FluidSynthSynth::accepts(bytes, count) || bytes[0] == kVolumeStatus) return false;
  return ring_.push(bytes, count, moment);
}

bool SynthSchedule::pushVolume(uint32_t volume, MidiMoment moment) {
  uint8_t message[5] = {kVolumeStatus};
  std::memcpy(message + 1, &volume, 4);
  if (!ring_.push(message, sizeof message, moment)) return false;
  volume_.store(volume, std::memory_order_relaxed);
  return true;
}

void SynthSchedule::applyDue(uint32_t blockEnd, const FrameMapping& mapping, uint32_t latency) {
  while (const QueuedMidiMessage* m = ring_.front()) {
    if (mapping.anchored()) {
      const int32_t ahead = int32_t(mapping.frameOf(m->moment) + latency - blockEnd);
      if (ahead >= 0) break;
      // Due before this block began: it came too late for its own.
      if (ahead < -int32_t(kBlock)) lateFrames_ = std::max(lateFrames_, uint32_t(-ahead) - kBlock);
    }
    if (m->bytes[0] == kVolumeStatus) {
      uint32_t volume;
      std::memcpy(&volume, m->bytes.data() + 1, 4);
      synth_.setVolume(volume);
    } else {
      synth_.apply(m->bytes.data(), m->count);
    }
    ring_.pop();
  }
}

uint32_t SynthSchedule::blocksBeforeNext(uint32_t blockStart, const FrameMapping& mapping, uint32_t latency) const {
  const QueuedMidiMessage* m = ring_.front();
  if (!m) return UINT32_MAX / kBlock;
  if (!mapping.anchored()) return 1;
  // applyDue took every message due in this block: the next one lies a
  // block or more ahead.
  const int32_t ahead = int32_t(mapping.frameOf(m->moment) + latency - blockStart);
  return std::max<uint32_t>(1, uint32_t(std::max(ahead, 0)) / kBlock);
}

void SynthSchedule::applyQueued() {
  const FrameMapping unanchored(1);
  applyDue(0, unanchored, 0);
}

void SynthSchedule::render(float* left, float* right, int stride, uint32_t frames, uint32_t start,
                           const FrameMapping& mapping, uint32_t latency) {
  if (!held_) {
    synth_.holdToItsCores();
    held_ = true;
  }
  for (uint32_t done = 0; done < frames;) {
    // Up to the end of the synthesiser's current block, however the driver
    // cuts its buffers; from a block's start, up to the block the next
    // message is due at, in one call, which FluidSynth can spread over its
    // threads.
    uint32_t n = std::min(frames - done, kBlock - uint32_t(rendered_ % kBlock));
    if (rendered_ % kBlock == 0) {
      applyDue(start + done + kBlock, mapping, latency);
      n = std::min(frames - done, blocksBeforeNext(start + done, mapping, latency) * kBlock);
    }
    fluid_synth_write_float(synth_.synth(), int(n), left, int(done) * stride, stride, right, int(done) * stride, stride);
    done += n;
    rendered_ += n;
  }
}

}  // namespace sonavine

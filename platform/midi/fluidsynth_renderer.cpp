#include "platform/midi/fluidsynth_renderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdint>

#include "platform/midi/idle_cores.h"

namespace sonavine {

namespace {
// Frames of one render call, and of one piece of a stream: the longest pass
// FluidSynth renders at once, over all its threads (its threads wait for
// each other once a pass).
constexpr size_t kChunk = 8192;
}

int FluidSynthRenderer::machineCores() { return int(allowedCpus().size()); }

std::unique_ptr<FluidSynthRenderer> FluidSynthRenderer::create(const std::string& soundfont, uint32_t sampleRate,
                                                               int cores) {
  std::unique_ptr<FluidSynthRenderer> r(new FluidSynthRenderer);
  r->rate_ = sampleRate;
  r->synth_ = FluidSynthSynth::create(soundfont, sampleRate, true, cores);
  if (!r->synth_) return nullptr;
  r->schedule_ = std::make_unique<SynthSchedule>(*r->synth_);
  r->mapping_ = FrameMapping(sampleRate);
  r->mapping_.follow(0, 0, 0, false);
  return r;
}

bool FluidSynthRenderer::send(const uint8_t* bytes, size_t count, MidiMoment moment) {
  if (moment) renderUntil(moment);
  if (schedule_->push(bytes, count, moment)) return true;
  // Full: everything queued is due at the next block, this message too.
  schedule_->applyQueued();
  return schedule_->push(bytes, count, moment);
}

void FluidSynthRenderer::renderUntil(MidiMoment moment) {
  if (moment <= 0) return;
  const size_t blockStart = size_t(mapping_.frameOf(moment)) / SynthSchedule::kBlock * SynthSchedule::kBlock;
  if (blockStart > frames()) renderFrames(blockStart - frames());
}

void FluidSynthRenderer::renderFrames(size_t count) {
  const size_t most = std::min(maxWavDataBytes, kMaxWavDataBytes) / WavWriter::kBytesPerFrame;
  const size_t room = most > frames_ ? most - frames_ : 0;
  if (count > room) {
    count = room;
    full_ = true;
  }
  if (!stream_) samples_.resize(samples_.size() + 2 * count);
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(kChunk, count - done);
    float* out = nullptr;
    if (stream_) {
      piece_.resize(2 * kChunk);
      out = piece_.data();
    } else {
      out = samples_.data() + 2 * (frames_ + done);
    }
    schedule_->render(out, out + 1, 2, uint32_t(n), uint32_t(frames_ + done), mapping_, 0);
    if (stream_ && !streamFailed_) streamFailed_ = !stream_->append(out, n);
    done += n;
  }
  frames_ += count;
}

uint32_t FluidSynthRenderer::volume() const { return schedule_->volume(); }

// At the current end, in order with the messages sent before it.
void FluidSynthRenderer::setVolume(uint32_t volume) { schedule_->pushVolume(volume, 0); }

bool FluidSynthRenderer::streamTo(const std::string& path) {
  if (frames_ > 0) return false;
  stream_ = std::make_unique<WavWriter>();
  if (stream_->create(path, rate_)) return true;
  stream_.reset();
  return false;
}

bool FluidSynthRenderer::finishStream() { return stream_ && stream_->commit(); }

bool FluidSynthRenderer::writeWav(const std::string& path) const {
  WavWriter file;
  return file.create(path, rate_) && file.append(samples_.data(), frames_) && file.commit();
}

}  // namespace sonavine

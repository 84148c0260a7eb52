#include "platform/midi/fluidsynth_renderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

#include "engine/byte_codec.h"
#include "engine/safe_write.h"

namespace sonavine {

namespace {
constexpr size_t kWavHeaderBytes = 44;
constexpr size_t kBytesPerFrame = 4;  // two 16-bit samples
constexpr size_t kWavPieceSamples = 1 << 16;
static_assert(FluidSynthRenderer::kMaxWavDataBytes + kWavHeaderBytes < INT32_MAX);
}

int FluidSynthRenderer::machineCores() { return int(std::max(1u, std::thread::hardware_concurrency())); }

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
  const size_t most = std::min(maxWavDataBytes, kMaxWavDataBytes) / kBytesPerFrame;
  const size_t room = most > frames() ? most - frames() : 0;
  if (count > room) {
    count = room;
    full_ = true;
  }
  const size_t start = frames();
  samples_.resize(samples_.size() + 2 * count);
  constexpr size_t kChunk = 4096;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(kChunk, count - done);
    float* out = samples_.data() + 2 * (start + done);
    schedule_->render(out, out + 1, 2, uint32_t(n), uint32_t(start + done), mapping_, 0);
    done += n;
  }
}

uint32_t FluidSynthRenderer::volume() const { return schedule_->volume(); }

// At the current end, in order with the messages sent before it.
void FluidSynthRenderer::setVolume(uint32_t volume) { schedule_->pushVolume(volume, 0); }

bool FluidSynthRenderer::writeWav(const std::string& path) const {
  // Rendering stops at the limit, so the sizes fit the header's fields.
  const uint32_t dataBytes = uint32_t(frames() * kBytesPerFrame);
  uint8_t header[kWavHeaderBytes];
  ByteWriter w(header);
  w.bytes("RIFF", 4);
  w.i32(int32_t(36 + dataBytes));
  w.bytes("WAVEfmt ", 8);
  w.i32(16);
  w.u16(1);  // PCM
  w.u16(2);
  w.i32(int32_t(rate_));
  w.i32(int32_t(rate_ * 4));
  w.u16(4);
  w.u16(16);
  w.bytes("data", 4);
  w.i32(int32_t(dataBytes));

  SafeFile file;
  if (!file.create(path) || !file.write(header, sizeof header)) return false;
  // The samples in pieces: at the limit a whole 16-bit copy would be another GiB.
  std::vector<uint8_t> piece(kWavPieceSamples * 2);
  for (size_t done = 0; done < samples_.size();) {
    const size_t n = std::min(kWavPieceSamples, samples_.size() - done);
    ByteWriter p(std::span<uint8_t>(piece.data(), 2 * n));
    for (size_t i = done; i < done + n; ++i) p.i16(int16_t(std::lround(std::clamp(samples_[i], -1.0f, 1.0f) * 32767.0f)));
    if (!file.write(piece.data(), 2 * n)) return false;
    done += n;
  }
  return file.commit();
}

}  // namespace sonavine

#include "platform/midi/fluidsynth_renderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

#include "engine/byte_codec.h"
#include "engine/safe_write.h"

namespace sonavine {

namespace {
constexpr size_t kWavHeaderBytes = 44;
}

std::unique_ptr<FluidSynthRenderer> FluidSynthRenderer::create(const std::string& soundfont, uint32_t sampleRate) {
  std::unique_ptr<FluidSynthRenderer> r(new FluidSynthRenderer);
  r->rate_ = sampleRate;
  r->synth_ = FluidSynthSynth::create(soundfont, sampleRate);
  if (!r->synth_) return nullptr;
  return r;
}

bool FluidSynthRenderer::send(const uint8_t* bytes, size_t count, MidiMoment moment) {
  if (moment) renderUntil(moment);
  return synth_->apply(bytes, count);
}

void FluidSynthRenderer::renderUntil(MidiMoment moment) {
  const MidiMoment since = moment - origin_;
  if (since <= 0) return;
  const size_t target = size_t(since / 1000 * rate_ / 1000000);
  if (target > frames()) renderFrames(target - frames());
}

void FluidSynthRenderer::renderFrames(size_t count) {
  const size_t start = samples_.size();
  samples_.resize(start + 2 * count);
  // FluidSynth renders in blocks; interleaved stereo straight into the buffer.
  constexpr size_t kBlock = 4096;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(kBlock, count - done);
    float* out = samples_.data() + start + 2 * done;
    fluid_synth_write_float(synth_->synth(), int(n), out, 0, 2, out, 1, 2);
    done += n;
  }
}

uint32_t FluidSynthRenderer::volume() const { return synth_->volume(); }

void FluidSynthRenderer::setVolume(uint32_t volume) { synth_->setVolume(volume); }

bool FluidSynthRenderer::writeWav(const std::string& path) const {
  const uint32_t dataBytes = uint32_t(samples_.size() * 2);
  std::vector<uint8_t> out(kWavHeaderBytes + dataBytes);
  ByteWriter w(out);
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
  for (float s : samples_) w.i16(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));

  return saveFileSafely(path, out) == SaveResult::Saved;
}

}  // namespace sonavine

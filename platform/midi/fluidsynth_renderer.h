#pragma once
// The internal synthesiser rendering offline: messages are played at the
// block of their moment's frame (the live device's schedule, on a clock
// that starts at frame 0 at moment 0) into a growing stereo buffer, which
// can be written as a 16-bit WAV file. For rendering a performance on the
// virtual clock; not for the live path (the buffer grows as it renders).
// Owns its synth.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/midi_device.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/frame_mapping.h"
#include "platform/midi/synth_schedule.h"

namespace sonavine {

class FluidSynthRenderer : public MidiDevice {
 public:
  // The most sound data a WAV file gets: about 1 h 41 min of 44.1 kHz stereo,
  // well inside the format's 32-bit sizes. Rendering stops there.
  static constexpr uint64_t kMaxWavDataBytes = uint64_t{1} << 30;

  // nullptr when the soundfont does not load. The voices are rendered on
  // cores threads: by default as many as the machine has, an offline render
  // having no deadline to share them with.
  static std::unique_ptr<FluidSynthRenderer> create(const std::string& soundfont, uint32_t sampleRate = 44100,
                                                    int cores = machineCores());
  static int machineCores();

  // Moment 1 s is frame sampleRate. Moment 0 and moments already rendered
  // play at the next block.
  bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override;
  bool supportsVolume() const override { return true; }
  uint32_t volume() const override;
  void setVolume(uint32_t volume) override;

  // Renders the blocks before the one that holds the moment's frame, or a
  // number of further frames; never past the WAV file's limit.
  void renderUntil(MidiMoment moment);
  void renderFrames(size_t frames);
  // The limit was reached: what comes later is not rendered.
  bool full() const { return full_; }
  // Lets a test reach the limit with a short render.
  uint64_t maxWavDataBytes = kMaxWavDataBytes;

  // Interleaved left/right samples, about -1..1.
  const std::vector<float>& samples() const { return samples_; }
  size_t frames() const { return samples_.size() / 2; }
  uint32_t sampleRate() const { return rate_; }

  // 16-bit stereo PCM through the safe save; false when the file cannot be
  // written whole (a previous file then stays as it was).
  bool writeWav(const std::string& path) const;

 private:
  FluidSynthRenderer() = default;
  std::unique_ptr<FluidSynthSynth> synth_;
  std::unique_ptr<SynthSchedule> schedule_;
  FrameMapping mapping_{44100};
  std::vector<float> samples_;
  uint32_t rate_ = 44100;
  bool full_ = false;
};

}  // namespace sonavine

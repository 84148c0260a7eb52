#pragma once
// The internal synthesiser rendering offline: messages are played at the
// block of their moment's frame (the live device's schedule, on a clock
// that starts at frame 0 at moment 0). The sound either streams into a WAV
// file as it is rendered (memory stays the same whatever the length) or,
// for tests and short pieces, is kept as float samples. For rendering a
// performance on the virtual clock; not for the live path.
// Owns its synth and the WAV file it streams to.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/midi_device.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/frame_mapping.h"
#include "platform/midi/synth_schedule.h"
#include "platform/midi/wav_writer.h"

namespace sonavine {

class FluidSynthRenderer : public MidiDevice {
 public:
  // The most sound data a WAV file gets; rendering stops there.
  static constexpr uint64_t kMaxWavDataBytes = WavWriter::kMaxDataBytes;

  // nullptr when the soundfont does not load. The voices are rendered on
  // cores threads (FluidSynth's workers beside the calling one).
  static std::unique_ptr<FluidSynthRenderer> create(const std::string& soundfont, uint32_t sampleRate = 44100,
                                                    int cores = 1);
  // The cores the process may use.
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
  size_t frames() const { return frames_; }
  uint32_t sampleRate() const { return rate_; }

  // Before anything is rendered: the sound goes to a WAV file at path
  // through the safe save, and is not kept. False when the file cannot be
  // created. A stream that is not finished leaves the previous file.
  bool streamTo(const std::string& path);
  // Finishes the streamed file; false when it was not written whole (or a
  // write failed on the way), and the previous file stays as it was.
  bool finishStream();
  // Whether a write of the stream failed: rendering on is lost work.
  bool streamFailed() const { return streamFailed_; }

  // Without a stream: interleaved left/right samples, about -1..1, and the
  // same 16-bit WAV file a stream gives.
  const std::vector<float>& samples() const { return samples_; }
  bool writeWav(const std::string& path) const;

 private:
  FluidSynthRenderer() = default;
  std::unique_ptr<FluidSynthSynth> synth_;
  std::unique_ptr<SynthSchedule> schedule_;
  FrameMapping mapping_{44100};
  std::vector<float> samples_;
  std::unique_ptr<WavWriter> stream_;
  std::vector<float> piece_;
  size_t frames_ = 0;
  uint32_t rate_ = 44100;
  bool full_ = false;
  bool streamFailed_ = false;
};

}  // namespace sonavine

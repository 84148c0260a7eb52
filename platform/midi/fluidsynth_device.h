#pragma once
// The internal synthesiser: FluidSynth in-process, heard through our own
// PulseAudio or JACK output, or else the first of FluidSynth's audio
// drivers that opens. Messages are scheduled: the audio callback applies
// each at the block of its moment on the stream's clock, a fixed latency
// later (a driver that cannot call back, as the file driver, plays them at
// once). Volume is the synthesiser's gain.
// Owned by the output layer once opened.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/midi_device.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/frame_mapping.h"
#include "platform/midi/jack_cycle.h"
#include "platform/midi/latency_allowance.h"
#include "platform/midi/stream_write_start.h"
#include "platform/midi/synth_schedule.h"

typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace sonavine {

class JackSynthOutput;
class PulseSynthOutput;

// The desktop sound servers first, then the raw devices.
std::vector<std::string> defaultAudioDrivers();

class FluidSynthDevice : public MidiDevice {
 public:
  // nullptr when the soundfont does not load or no driver of the list opens.
  static std::unique_ptr<FluidSynthDevice> open(const std::string& soundfont,
                                                const std::vector<std::string>& drivers = defaultAudioDrivers());
  ~FluidSynthDevice() override;
  FluidSynthDevice(const FluidSynthDevice&) = delete;
  FluidSynthDevice& operator=(const FluidSynthDevice&) = delete;

  bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override;
  // The sound server of our own output (PulseAudio or JACK) went away.
  bool lost() const override;
  bool supportsVolume() const override { return true; }
  uint32_t volume() const override;
  // Takes effect in order with the messages sent before it.
  void setVolume(uint32_t volume) override;
  // The frames between a message's moment and where it sounds now (0 before
  // the first buffer); it grows when the sender comes late.
  uint32_t latencyFrames() const { return latencyShown_.load(std::memory_order_relaxed); }

 private:
  static constexpr uint32_t kDefaultRate = 44100;

  FluidSynthDevice() = default;
  // A synthesiser at the rate, scheduled or played at once; kept when it is
  // one already. False when the soundfont does not load.
  bool makeSynth(const std::string& soundfont, uint32_t rate, bool scheduled);
  static int render(void* self, int frames, int nfx, float* fx[], int nout, float* out[]);
  static void renderJack(void* self, float* left, float* right, uint32_t frames, const JackCycleStart& cycle);
  static void renderPulse(void* self, float* interleaved, uint32_t frames, const StreamWriteStart& start);
  // Opens our own PulseAudio stream; false when no server answers.
  bool openPulse(const std::string& soundfont);
  // steady: the stream went on from the last buffer by the same mapping, so
  // a message that comes late for its block had a late sender.
  void render(float* left, float* right, uint32_t frames, uint32_t start, bool steady);

  std::unique_ptr<FluidSynthSynth> synth_;
  std::unique_ptr<SynthSchedule> schedule_;
  uint32_t rate_ = 0;
  fluid_audio_driver_t* driver_ = nullptr;
  std::unique_ptr<JackSynthOutput> jack_;
  std::unique_ptr<PulseSynthOutput> pulse_;
  bool pulseTried_ = false;

  // Touched by the audio callback only: the driver's sample clock (JACK's
  // frame time, or the frames a driver has pulled) and its relation to the
  // monotonic clock.
  FrameMapping mapping_{44100};
  uint32_t streamFrame_ = 0;
  uint32_t nextCycleFrame_ = 0;
  bool cycled_ = false;
  LatencyAllowance allowance_;

  // The most frames the sending thread was late by since the audio callback
  // last looked, and what the callback's latency is.
  std::atomic<uint32_t> senderLate_{0};
  std::atomic<uint32_t> latencyShown_{0};
};

}  // namespace sonavine

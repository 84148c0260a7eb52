#pragma once
// The internal synthesiser: FluidSynth in-process, heard through the first
// of FluidSynth's audio drivers that opens. Volume is the synthesiser's gain.
// Owned by the output layer once opened.

#include <memory>
#include <string>
#include <vector>

#include "engine/midi_device.h"
#include "platform/midi/fluidsynth_synth.h"

typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace sonavine {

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

  // Plays at once: the synthesiser runs in this process, the audio driver's
  // own buffer is the only latency.
  bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override;
  bool supportsVolume() const override { return true; }
  uint32_t volume() const override;
  void setVolume(uint32_t volume) override;

  const std::string& driverName() const { return driverName_; }

 private:
  FluidSynthDevice() = default;
  std::unique_ptr<FluidSynthSynth> synth_;
  fluid_audio_driver_t* driver_ = nullptr;
  std::string driverName_;
};

}  // namespace sonavine

#include "platform/midi/fluidsynth_device.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/midi/diagnostic_log.h"

namespace sonavine {

std::vector<std::string> defaultAudioDrivers() { return {"pipewire", "pulseaudio", "jack", "alsa", "sdl2", "oss"}; }

std::unique_ptr<FluidSynthDevice> FluidSynthDevice::open(const std::string& soundfont,
                                                         const std::vector<std::string>& drivers) {
  std::unique_ptr<FluidSynthDevice> d(new FluidSynthDevice);
  d->synth_ = FluidSynthSynth::create(soundfont);
  if (!d->synth_) return nullptr;
  fluid_settings_t* settings = d->synth_->settings();
  fluid_settings_setstr(settings, "audio.jack.id", "Sonavine");
  fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
  fluid_settings_setstr(settings, "audio.pulseaudio.media-role", "music");
  // Trying the JACK driver must not start a server behind the user's back
  // (its failure would also be printed on the terminal).
  setenv("JACK_NO_START_SERVER", "1", 0);
  for (const std::string& name : drivers) {
    if (fluid_settings_setstr(settings, "audio.driver", name.c_str()) != FLUID_OK) {
      logFormat("synthesiser", "audio driver \"%s\": not built into this FluidSynth", name.c_str());
      continue;
    }
    d->driver_ = new_fluid_audio_driver(settings, d->synth_->synth());
    if (d->driver_) {
      d->driverName_ = name;
      logFormat("synthesiser", "playing through the audio driver \"%s\"", name.c_str());
      return d;
    }
    logFormat("synthesiser", "audio driver \"%s\": did not start", name.c_str());
  }
  logLine("synthesiser", "no audio driver started: the internal synthesiser is not available");
  return nullptr;
}

FluidSynthDevice::~FluidSynthDevice() {
  // The driver pulls from the synthesiser: it goes first.
  if (driver_) delete_fluid_audio_driver(driver_);
}

bool FluidSynthDevice::send(const uint8_t* bytes, size_t count, MidiMoment) { return synth_->apply(bytes, count); }

uint32_t FluidSynthDevice::volume() const { return synth_->volume(); }

void FluidSynthDevice::setVolume(uint32_t volume) { synth_->setVolume(volume); }

}  // namespace sonavine

#pragma once
// The output devices of this machine, in the order the program lists them:
// the internal synthesiser (FluidSynth, when a soundfont is found), then the
// MIDI port (the ALSA sequencer, or JACK when no ALSA sequencer answers).
// Owned by the application; it owns nothing but the choices it discovered.

#include <string>
#include <vector>

#include "engine/midi_device.h"
#include "platform/midi/fluidsynth_device.h"

namespace sonavine {

struct SystemOutputsOptions {
  std::string soundfontRoot = "/usr/share/sounds";
  std::string soundfont;  // when set, used instead of the search under soundfontRoot
  std::vector<std::string> audioDrivers = defaultAudioDrivers();
  std::string clientName = "Sonavine";
};

class SystemOutputs : public OutputList {
 public:
  explicit SystemOutputs(SystemOutputsOptions options = {});

  std::vector<OutputDescription> describe() override;
  std::unique_ptr<MidiDevice> open(unsigned id) override;

 private:
  enum class Kind { Synth, AlsaPort, JackPort };
  SystemOutputsOptions options_;
  std::vector<Kind> kinds_;
  std::string soundfont_;
  bool openedBefore_ = false;
};

}  // namespace sonavine

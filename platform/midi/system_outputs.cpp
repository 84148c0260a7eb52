#include "platform/midi/system_outputs.h"

#include <chrono>
#include <thread>

#include "platform/midi/alsa_port_device.h"
#include "platform/midi/jack_port_device.h"

namespace sonavine {

namespace {
// Some drivers want a moment between a close and the next open.
constexpr auto kReopenPause = std::chrono::milliseconds(20);
}  // namespace

SystemOutputs::SystemOutputs(SystemOutputsOptions options) : options_(std::move(options)) {}

std::vector<OutputDescription> SystemOutputs::describe() {
  std::vector<OutputDescription> out;
  kinds_.clear();
  soundfont_ = options_.soundfont.empty() ? findSoundfont(options_.soundfontRoot) : options_.soundfont;
  if (!soundfont_.empty()) {
    out.push_back({"Internal synthesiser (FluidSynth)", OutputTechnology::Synth});
    kinds_.push_back(Kind::Synth);
  }
  if (AlsaPortDevice::sequencerAvailable()) {
    out.push_back({"MIDI port (ALSA sequencer)", OutputTechnology::MidiPort});
    kinds_.push_back(Kind::AlsaPort);
  } else if (JackPortDevice::serverRunning()) {
    out.push_back({"MIDI port (JACK)", OutputTechnology::MidiPort});
    kinds_.push_back(Kind::JackPort);
  }
  return out;
}

std::unique_ptr<MidiDevice> SystemOutputs::open(unsigned id) {
  if (id >= kinds_.size()) return nullptr;
  if (openedBefore_) std::this_thread::sleep_for(kReopenPause);
  openedBefore_ = true;
  switch (kinds_[id]) {
    case Kind::Synth:
      return FluidSynthDevice::open(soundfont_, options_.audioDrivers);
    case Kind::AlsaPort:
      return AlsaPortDevice::open(options_.clientName.c_str());
    case Kind::JackPort:
      return JackPortDevice::open(options_.clientName.c_str());
  }
  return nullptr;
}

}  // namespace sonavine

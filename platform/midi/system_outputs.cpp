/*
 * Lists the outputs this machine offers and opens one by its place in that list. describe() probes
 * for them and fills kinds_ in step with the list it returns, and keeps the soundfont it settled
 * on. open() goes by those two alone, so an id means what the latest describe() gave it, and
 * before the first one no id is in range.
 */
#include "platform/midi/system_outputs.h"

#include <chrono>
#include <thread>

#include "platform/midi/alsa_port_device.h"
#include "platform/midi/diagnostic_log.h"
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
  } else {
    logFormat("outputs", "no soundfont in %s/sf2 or %s/sf3: no internal synthesiser",
              options_.soundfontRoot.c_str(), options_.soundfontRoot.c_str());
  }
  // JACK is asked only when no ALSA sequencer answers, so one port at most is listed. Without a
  // soundfont that port takes id 0 instead of 1.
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
  // Set before the outcome is known, so an attempt that failed also makes the next one wait.
  if (openedBefore_) std::this_thread::sleep_for(kReopenPause);
  openedBefore_ = true;
  std::unique_ptr<MidiDevice> device;
  switch (kinds_[id]) {
    case Kind::Synth:
      device = FluidSynthDevice::open(soundfont_, options_.audioDrivers);
      break;
    case Kind::AlsaPort:
      device = AlsaPortDevice::open(options_.clientName.c_str());
      break;
    case Kind::JackPort:
      device = JackPortDevice::open(options_.clientName.c_str());
      break;
  }
  if (!device) {
    // Indexed by the value of Kind: keep both in the same order.
    static constexpr const char* kNames[] = {"the internal synthesiser", "the ALSA MIDI port", "the JACK MIDI port"};
    logFormat("outputs", "%s did not open", kNames[static_cast<int>(kinds_[id])]);
  }
  return device;
}

}  // namespace sonavine

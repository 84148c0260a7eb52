#include "engine/midi_output.h"

#include <algorithm>

#include "engine/composition_model.h"
#include "engine/recorder.h"
#include "engine/shell.h"

namespace sonavine {

namespace {

constexpr const char* kNoSynth = "There is not an internal synthetiser";
constexpr const char* kNoSound = "No internal synthe. No MIDI port.-> No sound !";
constexpr const char* kSynthUnavailable = "The internal sound card is not available.";
constexpr const char* kPortUnavailableFromInternal = "The MIDI port is not available !";
constexpr const char* kPortUnavailable = "The MIDI port is not available.";

// The service read and wrote volume in steps of 1/655 of its 16-bit range.
constexpr uint32_t kVolumeStep = 655;

void inform(Shell& shell, const char* text, MessageIcon icon) {
  shell.message(Message{text, kAppTitle, icon, MessageButtons::Ok, MessageOwner::ActiveWindow});
}

}  // namespace

MidiOutput::MidiOutput(CompositionModel& model, Shell& shell, OutputList& outputs, Recorder* recorder)
    : model_(model), shell_(shell), outputs_(outputs), recorder_(recorder) {}

// --- sending

void MidiOutput::sendMessage(std::span<const uint8_t> bytes, MidiMoment at) {
  if (!midiPortPresent && !synthPresent) return;
  // Present but not open yet (before start-up opened the remembered output):
  // nothing to hand the bytes to, dropped like a refused preparation.
  if (!device_ || lost_ || bytes.empty()) return;
  if (device_->send(bytes.data(), bytes.size(), at)) {
    countNote(bytes);
    return;
  }
  // A device that is gone is said once by reportLostOutput, not beeped at.
  if (device_->lost())
    lost_ = true;
  else
    shell_.beep();
}

void MidiOutput::countNote(std::span<const uint8_t> bytes) {
  if (bytes.size() < 3) return;
  const int kind = bytes[0] & 0xF0;
  uint8_t& n = sounding_[bytes[0] & 0x0F][bytes[1] & 0x7F];
  if (kind == 0x90 && bytes[2] > 0) {
    if (n < 255) ++n;
  } else if ((kind == 0x80 || kind == 0x90) && n > 0) {
    --n;
  }
}

void MidiOutput::reportLostOutput() {
  if (!outputLost()) return;
  device_.reset();
  inform(shell_, kPortUnavailableFromInternal, MessageIcon::Error);
}

void MidiOutput::noteOn(MidiMoment at, int channel, int note, int velocity) {
  channelMessage(at, 0x90, channel, note, velocity, 2, Recorded::Yes);
}

void MidiOutput::noteOff(MidiMoment at, int channel, int note) {
  channelMessage(at, 0x80, channel, note, 0, 2, Recorded::Yes);
}

void MidiOutput::noteOffThenOn(MidiMoment at, int channel, int offNote, int onNote, int velocity) {
  noteOff(at, channel, offNote);
  noteOn(at, channel, onNote, velocity);
}

void MidiOutput::controlChange(MidiMoment at, int controller, int channel, int value, Recorded recorded) {
  // Values live on a 0..32767 scale; MIDI carries their high byte.
  channelMessage(at, 0xB0, channel, std::clamp(controller, 0, kControllers - 1), std::clamp(value, 0, 32767) >> 8, 2,
                 recorded);
}

void MidiOutput::programChange(MidiMoment at, int channel, int program) {
  if (!model_.sendProgramChange) return;
  channelMessage(at, 0xC0, channel, program, 0, 1, Recorded::Yes);
}

// Every channel message is built here, and whatever a caller hands in, only a
// channel 0..15 and data bytes 0..127 leave: a byte above 0x7F would be read
// as the status of another message by every device and file reader.
void MidiOutput::channelMessage(MidiMoment at, uint8_t statusBase, int channel, int data1, int data2, int dataBytes,
                                Recorded recorded) {
  const int k = std::clamp(channel, 0, 15);
  const std::array<uint8_t, 3> message = {uint8_t(statusBase + k), uint8_t(std::clamp(data1, 0, 0x7F)),
                                          uint8_t(dataBytes > 1 ? std::clamp(data2, 0, 0x7F) : 0)};
  const std::span<const uint8_t> bytes = std::span(message).first(size_t(1 + dataBytes));
  // Without a device (a render to a file) nothing is sent: no checks to pass.
  if (device_) sendMessage(bytes, at);
  // The recorder takes the data bytes; it writes the status itself.
  if (recorded == Recorded::Yes && recorder_ && recorder_->recording)
    recorder_->recordChannelMessage(statusBase, k, bytes.data() + 1, dataBytes);
}

void MidiOutput::startMessage(MidiMoment at) {
  const uint8_t start = 0xFA;
  sendMessage({&start, 1}, at);
}

void MidiOutput::stopMessage(MidiMoment at) {
  const uint8_t stop = 0xFC;
  sendMessage({&stop, 1}, at);
}

void MidiOutput::clockMessage(MidiMoment at) {
  const uint8_t clock = 0xF8;
  sendMessage({&clock, 1}, at);
}

void MidiOutput::sendControllerDefaults(MidiMoment at, Recorded recorded) {
  for (int c = 0; c < kControllers; ++c) {
    const int16_t value = model_.controllerDefaults[c];
    if (value == -1) continue;
    for (int k = 0; k <= model_.lastResetChannel && k < kMidiChannels; ++k) controlChange(at, c, k, value, recorded);
  }
}

// --- discovery and switching

void MidiOutput::findOutputs() {
  midiPortPresent = false;
  synthPresent = false;
  const std::vector<OutputDescription> found = outputs_.describe();
  if (found.empty()) {
    inform(shell_, kNoSynth, MessageIcon::Information);
    return;
  }
  for (size_t id = 0; id < found.size(); ++id) {
    if (found[id].technology == OutputTechnology::MidiPort && !midiPortPresent) {
      midiPortId = uint16_t(id);
      midiPortPresent = true;
    } else if (found[id].technology == OutputTechnology::Synth && !synthPresent) {
      synthId = uint16_t(id);
      synthPresent = true;
    }
  }
  if (!midiPortPresent && !synthPresent) inform(shell_, kNoSound, MessageIcon::Error);
}

void MidiOutput::openRememberedOutput() {
  if (!midiPortPresent && !synthPresent) return;
  // Force the opposite choice so that the matching command acts. A stored
  // value other than 0 or 1 would leave both commands inert for good, so it
  // counts as the MIDI port.
  if (model_.outputChoice == 0) {
    model_.outputChoice = 1;
    selectInternalOutput();
  } else {
    model_.outputChoice = 0;
    selectMidiPort();
  }
}

bool MidiOutput::openDevice(bool present, uint16_t id) {
  // A device never found (or failed since) is not tried: its id would name
  // some other device.
  if (present) device_ = outputs_.open(id);
  if (device_) lost_ = false;
  sounding_ = {};
  return device_ != nullptr;
}

void MidiOutput::closeOutput() {
  device_.reset();
  sounding_ = {};
}

void MidiOutput::closeOutputSilenced() {
  for (int k = 0; k < kMidiChannels; ++k)
    for (int note = 0; note < 128; ++note)
      // The count goes down with every off sent.
      while (device_ && !lost_ && sounding_[k][note] > 0) {
        const uint8_t before = sounding_[k][note];
        channelMessage(kNow, 0x80, k, note, 0, 2, Recorded::No);
        if (sounding_[k][note] == before) break;  // refused: no use insisting
      }
  sendControllerDefaults(kNow, Recorded::No);
  closeOutput();
}

void MidiOutput::finishSwitch() {
  if (checkMenu) checkMenu(model_.outputChoice == 0, model_.outputChoice == 1);
  if (saveOutputChoice) saveOutputChoice(model_.outputChoice);
}

// Closes the open device and opens `wanted`, else `fallback`; a device that
// fails is forgotten and said so.
void MidiOutput::switchTo(const SwitchChoice& wanted, const SwitchChoice& fallback) {
  WaitCursor busy(shell_);
  closeOutput();
  if (openDevice(wanted.present, wanted.id)) {
    model_.outputChoice = wanted.choice;
  } else {
    wanted.present = false;
    inform(shell_, wanted.failure, wanted.icon);
    if (openDevice(fallback.present, fallback.id)) {
      model_.outputChoice = fallback.choice;
    } else {
      fallback.present = false;
      inform(shell_, fallback.failure, fallback.icon);
    }
  }
  finishSwitch();
}

void MidiOutput::selectInternalOutput() {
  if (model_.outputChoice != 1) return;
  switchTo({synthPresent, synthId, 0, kSynthUnavailable, MessageIcon::Information},
           {midiPortPresent, midiPortId, 1, kPortUnavailableFromInternal, MessageIcon::Error});
  refreshVolume();
}

void MidiOutput::selectMidiPort() {
  if (model_.outputChoice == 0)
    switchTo({midiPortPresent, midiPortId, 1, kPortUnavailable, MessageIcon::Error},
             {synthPresent, synthId, 0, kSynthUnavailable, MessageIcon::Information});
  refreshVolume();
}

// --- volume

void MidiOutput::refreshVolume() {
  if (synthPresent && model_.outputChoice == 0 && device_ && device_->supportsVolume()) {
    model_.volumePercent = uint16_t((device_->volume() & 0xFFFF) / kVolumeStep);
    if (setVolumeScroll) setVolumeScroll(100 - model_.volumePercent);
    volumeAvailable = true;
  } else {
    volumeAvailable = false;
  }
}

void MidiOutput::setVolume() {
  if (!volumeAvailable || !device_) return;
  const uint32_t side = (uint32_t(model_.volumePercent) * kVolumeStep) & 0xFFFF;
  device_->setVolume(side | (side << 16));
}

}  // namespace sonavine
